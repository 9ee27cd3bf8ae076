// Entry points for statements: execution, result columns, fetching and statement attributes.
#include "platform/odbc/Handles.h"
#include "platform/odbc/Text.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace VX::Odbc;

namespace {

// Writes a string attribute for SQLColAttributeW. A false result from copyOutBytesSmall is taken
// as truncation, which adds 01004 to the statement's diagnostics and turns the result into
// SQL_SUCCESS_WITH_INFO.
SQLRETURN putText(Statement* stmt, std::string const& text, SQLPOINTER buffer, SQLSMALLINT bytes,
                  SQLSMALLINT* lengthOut) {
  if (copyOutBytesSmall(text, buffer, bytes, lengthOut)) return SQL_SUCCESS;
  stmt->diag.add("01004", 0, "String data, right truncated.");
  return SQL_SUCCESS_WITH_INFO;
}

// Only the three wide character SQL types count as text. This flag picks the literal quotes, octet
// length, radix and unsigned answers in SQLColAttributeW.
bool textual(SQLSMALLINT type) { return type == SQL_WVARCHAR || type == SQL_WCHAR || type == SQL_WLONGVARCHAR; }

}  // namespace

extern "C" {

// Runs a statement at once without keeping it: the prepared plan is dropped and any open cursor
// closed, then the wide text is narrowed with TextLength and translated. After this call,
// SQLExecute fails with HY010 until SQLPrepareW is called again, and SQLNumParams reports 0.
SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Resetting before translate means a translate that throws cannot leave an older prepared plan
    // in place.
    stmt->prepared.reset();
    stmt->close();
    Plan plan = translate(narrow(StatementText, TextLength));
    return stmt->execute(plan);
  });
}

// Translates and stores the plan without running it; SQLExecute runs it later, as often as asked.
// If translate throws, prepared stays empty because it was reset first.
SQLRETURN SQL_API SQLPrepareW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    stmt->prepared.reset();
    stmt->close();
    stmt->prepared = translate(narrow(StatementText, TextLength));
    return SQL_SUCCESS;
  });
}

// Runs the stored plan without removing it, so the same prepared statement can be executed again.
SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // This is reached before any SQLPrepareW, after a failed prepare, or after SQLExecDirectW
    // dropped the plan.
    if (!stmt->prepared) throw SqlError("HY010", 0, "Function sequence error: no statement is prepared.");
    return stmt->execute(*stmt->prepared);
  });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCount) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // The count is the number of markers in the prepared plan, and 0 when no plan is held.
    if (ParameterCount) *ParameterCount = stmt->prepared ? static_cast<SQLSMALLINT>(stmt->prepared->markers.size()) : 0;
    return SQL_SUCCESS;
  });
}

// Input parameters of text, as wide or narrow characters; the value's SQL type is the column's to check.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT InputOutputType,
                                   SQLSMALLINT ValueType, SQLSMALLINT ParameterType, SQLULEN ColumnSize,
                                   SQLSMALLINT DecimalDigits, SQLPOINTER ParameterValuePtr, SQLLEN BufferLength,
                                   SQLLEN* StrLen_or_IndPtr) {
  // Parameters are numbered from 1. Only input parameters of C type SQL_C_WCHAR or SQL_C_CHAR are
  // accepted, and each check throws before anything is stored.
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    (void)ParameterType;
    (void)ColumnSize;
    (void)DecimalDigits;
    if (ParameterNumber < 1) throw SqlError("07009", 0, "Invalid descriptor index.");
    if (InputOutputType != SQL_PARAM_INPUT) throw SqlError("HY105", 0, "Invalid parameter type.");
    if (ValueType != SQL_C_WCHAR && ValueType != SQL_C_CHAR)
      throw SqlError("HYC00", 0,
                     "Optional feature not implemented: parameters of C type " + std::to_string(ValueType) + ".");
    if (BufferLength < 0) throw SqlError("HY090", 0, "Invalid string or buffer length.");
    // A parameter needs at least a value pointer or a length/indicator pointer; either one alone
    // is accepted.
    if (!ParameterValuePtr && !StrLen_or_IndPtr) throw SqlError("HY009", 0, "Invalid use of null pointer.");
    // The list only grows, and rebinding a number overwrites its slot. For example, binding
    // parameter 3 first makes three slots, leaving slots 1 and 2 default-constructed.
    if (stmt->parameters.size() < ParameterNumber) stmt->parameters.resize(ParameterNumber);
    stmt->parameters[ParameterNumber - 1] =
        ParameterBinding{ValueType, ParameterValuePtr, BufferLength, StrLen_or_IndPtr};
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // With no open cursor the count is 0, as after a prepare or a close.
    if (ColumnCount) *ColumnCount = stmt->cursor ? static_cast<SQLSMALLINT>(stmt->cursor->columns().size()) : 0;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCount) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    if (RowCount) *RowCount = stmt->rowCount;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLWCHAR* ColumnName,
                                  SQLSMALLINT BufferLength, SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                  SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // The column is looked up before any output is written, so a failure there leaves every output
    // untouched.
    ColumnInfo const& c = stmt->column(ColumnNumber);
    if (DataType) *DataType = c.type;
    if (ColumnSize) *ColumnSize = c.size;
    if (DecimalDigits) *DecimalDigits = c.digits;
    if (Nullable) *Nullable = c.nullable;
    // The name is copied last, so type, size, digits and nullability are already set even when the
    // name comes back truncated.
    if (!copyOutSmall(c.name, ColumnName, BufferLength, NameLength)) {
      stmt->diag.add("01004", 0, "String data, right truncated.");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLUSMALLINT FieldIdentifier,
                                   SQLPOINTER CharacterAttribute, SQLSMALLINT BufferLength, SQLSMALLINT* StringLength,
                                   SQLLEN* NumericAttribute) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Numeric fields always succeed; a null NumericAttribute just skips the write.
    auto number = [&](SQLLEN v) {
      if (NumericAttribute) *NumericAttribute = v;
      return SQL_SUCCESS;
    };
    // The column count is answered before the column lookup, because ColumnNumber is not used for
    // this field. It is 0 when no cursor is open.
    if (FieldIdentifier == SQL_DESC_COUNT || FieldIdentifier == SQL_COLUMN_COUNT)
      return number(stmt->cursor ? static_cast<SQLLEN>(stmt->cursor->columns().size()) : 0);
    ColumnInfo const& c = stmt->column(ColumnNumber);
    bool text = textual(c.type);
    switch (FieldIdentifier) {
      case SQL_DESC_NAME:
      case SQL_COLUMN_NAME:
      case SQL_DESC_LABEL:
      case SQL_DESC_BASE_COLUMN_NAME: return putText(stmt, c.name, CharacterAttribute, BufferLength, StringLength);
      case SQL_DESC_TYPE_NAME:
      case SQL_DESC_LOCAL_TYPE_NAME: return putText(stmt, c.typeName, CharacterAttribute, BufferLength, StringLength);
      case SQL_DESC_TABLE_NAME:
      case SQL_DESC_BASE_TABLE_NAME: return putText(stmt, c.table, CharacterAttribute, BufferLength, StringLength);
      case SQL_DESC_CATALOG_NAME:
      // Catalog and schema names always come back as empty strings.
      case SQL_DESC_SCHEMA_NAME: return putText(stmt, "", CharacterAttribute, BufferLength, StringLength);
      case SQL_DESC_LITERAL_PREFIX:
      case SQL_DESC_LITERAL_SUFFIX:
        // Text columns are quoted with a single quote on both sides; other types report an empty
        // prefix and suffix.
        return putText(stmt, text ? "'" : "", CharacterAttribute, BufferLength, StringLength);
      case SQL_DESC_DISPLAY_SIZE: return number(c.displaySize);
      case SQL_DESC_TYPE:
      case SQL_DESC_CONCISE_TYPE: return number(c.type);
      case SQL_DESC_LENGTH:
      case SQL_COLUMN_LENGTH:
      case SQL_DESC_PRECISION:
      case SQL_COLUMN_PRECISION: return number(static_cast<SQLLEN>(c.size));
      case SQL_DESC_OCTET_LENGTH:
        // For text the size in characters is scaled by the width of SQLWCHAR; with a 2-byte
        // SQLWCHAR a size of 50 gives 100. Smallint gives 2, integer 4, and every other type 8.
        return number(static_cast<SQLLEN>(text                     ? c.size * sizeof(SQLWCHAR)
                                          : c.type == SQL_SMALLINT ? 2
                                          : c.type == SQL_INTEGER  ? 4
                                                                   : 8));
      case SQL_DESC_SCALE:
      case SQL_COLUMN_SCALE: return number(c.digits);
      case SQL_DESC_NULLABLE:
      case SQL_COLUMN_NULLABLE: return number(c.nullable);
      case SQL_DESC_UNSIGNED: return number(text ? SQL_TRUE : SQL_FALSE);
      // Text has no radix (0), SQL_DOUBLE reports binary precision (2), and every other type
      // reports decimal (10).
      case SQL_DESC_NUM_PREC_RADIX: return number(text ? 0 : c.type == SQL_DOUBLE ? 2 : 10);
      case SQL_DESC_AUTO_UNIQUE_VALUE:
      case SQL_DESC_CASE_SENSITIVE:
      case SQL_DESC_FIXED_PREC_SCALE: return number(SQL_FALSE);
      case SQL_DESC_SEARCHABLE: return number(SQL_PRED_SEARCHABLE);
      case SQL_DESC_UPDATABLE: return number(SQL_ATTR_READWRITE_UNKNOWN);
      // A column with an empty name reports SQL_UNNAMED.
      case SQL_DESC_UNNAMED: return number(c.name.empty() ? SQL_UNNAMED : SQL_NAMED);
      default: throw SqlError("HY091", 0, "Invalid descriptor field identifier.");
    }
  });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN* StrLen_or_Ind) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Column 0 is the bookmark column in ODBC, and it is refused because this cursor has no
    // bookmarks.
    if (ColumnNumber < 1) throw SqlError("07009", 0, "Invalid descriptor index: bookmarks are not offered.");
    if (BufferLength < 0) throw SqlError("HY090", 0, "Invalid string or buffer length.");
    // The list only grows, and rebinding a column overwrites its slot. TargetType is stored
    // unchecked; only the pointers and lengths are kept here.
    if (stmt->bindings.size() < ColumnNumber) stmt->bindings.resize(ColumnNumber);
    stmt->bindings[ColumnNumber - 1] = Binding{TargetType, TargetValue, BufferLength, StrLen_or_Ind};
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN { return stmt->fetch(); });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation, SQLLEN FetchOffset) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Only SQL_FETCH_NEXT is served, so FetchOffset, which that orientation does not use, is never
    // read.
    if (FetchOrientation != SQL_FETCH_NEXT)
      throw SqlError("HY106", 0, "Fetch type out of range: the cursor is forward only.");
    return stmt->fetch();
  });
}

// Positions the cursor on a row of the rowset, for SQLGetData; the cursor changes no data.
SQLRETURN SQL_API SQLSetPos(SQLHSTMT StatementHandle, SQLSETPOSIROW RowNumber, SQLUSMALLINT Operation,
                            SQLUSMALLINT LockType) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    (void)LockType;
    // Update, delete, refresh and the other operations are refused. LockType is ignored because
    // positioning locks nothing.
    if (Operation != SQL_POSITION)
      throw SqlError("HYC00", 0, "Optional feature not implemented: the cursor is read only.");
    stmt->position(RowNumber);
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT Col_or_Param_Num, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValuePtr, SQLLEN BufferLength, SQLLEN* StrLen_or_IndPtr) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    return stmt->getData(Col_or_Param_Num, TargetType, TargetValuePtr, BufferLength, StrLen_or_IndPtr);
  });
}

// Closes the current result and always reports SQL_NO_DATA, so a statement yields at most one
// result set. This matches SQL_MULT_RESULT_SETS being "N" in SQLGetInfoW.
SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    stmt->close();
    return SQL_NO_DATA;
  });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Closing without an open cursor is an error here, while SQLMoreResults closes without
    // checking.
    if (!stmt->cursor) throw SqlError("24000", 0, "Invalid cursor state.");
    stmt->close();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN { return SQL_SUCCESS; });
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                  SQLINTEGER StringLength) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Integer attributes arrive as the pointer value itself, so Value is reinterpreted as a
    // number. The pointer attributes below use Value as a pointer instead.
    auto value = reinterpret_cast<SQLULEN>(Value);
    // Accepts only the one value the driver supports; any other value is not stored and gives
    // 01S02 with SQL_SUCCESS_WITH_INFO. For example, asking for SQL_CURSOR_STATIC leaves
    // SQLGetStmtAttrW reporting SQL_CURSOR_FORWARD_ONLY.
    auto onlyValue = [&](SQLULEN accepted) {
      if (value == accepted) return SQL_SUCCESS;
      stmt->diag.add("01S02", 0, "Option value changed.");
      return SQL_SUCCESS_WITH_INFO;
    };
    switch (Attribute) {
      case SQL_ATTR_ROW_ARRAY_SIZE:
        if (value < 1) throw SqlError("HY024", 0, "Invalid attribute value.");
        // Every row of a rowset is held until the next fetch: a larger rowset is cut to what a fetch may hold.
        stmt->rowArraySize = std::min<SQLULEN>(value, MaxRowArraySize);
        // The check compares against the value after the cut, so 01S02 is reported only when the
        // request exceeded MaxRowArraySize and was stored as MaxRowArraySize.
        return onlyValue(stmt->rowArraySize);
      // The older rowset size is fixed at 1; any other value gets 01S02.
      case SQL_ROWSET_SIZE: return onlyValue(1);
      case SQL_ATTR_PARAMSET_SIZE:
        // A set size of 0 is rejected; any value from 1 up is stored as given.
        if (value < 1) throw SqlError("HY024", 0, "Invalid attribute value.");
        stmt->paramsetSize = value;
        return SQL_SUCCESS;
      // The row bind type is stored as given, without a range check.
      case SQL_ATTR_ROW_BIND_TYPE: stmt->rowBindType = value; return SQL_SUCCESS;
      case SQL_ATTR_PARAM_BIND_TYPE: return onlyValue(SQL_BIND_BY_COLUMN);
      case SQL_ATTR_CURSOR_TYPE: return onlyValue(SQL_CURSOR_FORWARD_ONLY);
      case SQL_ATTR_CONCURRENCY: return onlyValue(SQL_CONCUR_READ_ONLY);
      case SQL_ATTR_CURSOR_SCROLLABLE: return onlyValue(SQL_NONSCROLLABLE);
      case SQL_ATTR_CURSOR_SENSITIVITY: return onlyValue(SQL_UNSPECIFIED);
      case SQL_ATTR_USE_BOOKMARKS: return onlyValue(SQL_UB_OFF);
      case SQL_ATTR_ASYNC_ENABLE: return onlyValue(SQL_ASYNC_ENABLE_OFF);
      case SQL_ATTR_ENABLE_AUTO_IPD: return onlyValue(SQL_FALSE);
      // Only the application's pointer is stored here, and a null pointer is accepted.
      case SQL_ATTR_ROWS_FETCHED_PTR: stmt->rowsFetched = static_cast<SQLULEN*>(Value); return SQL_SUCCESS;
      case SQL_ATTR_ROW_STATUS_PTR: stmt->rowStatus = static_cast<SQLUSMALLINT*>(Value); return SQL_SUCCESS;
      case SQL_ATTR_ROW_BIND_OFFSET_PTR: stmt->bindOffset = static_cast<SQLLEN*>(Value); return SQL_SUCCESS;
      case SQL_ATTR_QUERY_TIMEOUT: stmt->queryTimeout = value; return SQL_SUCCESS;
      case SQL_ATTR_MAX_ROWS: stmt->maxRows = value; return SQL_SUCCESS;
      case SQL_ATTR_MAX_LENGTH: stmt->maxLength = value; return SQL_SUCCESS;
      case SQL_ATTR_NOSCAN: stmt->noScan = value; return SQL_SUCCESS;
      case SQL_ATTR_RETRIEVE_DATA: stmt->retrieveData = value; return SQL_SUCCESS;
      case SQL_ATTR_METADATA_ID: stmt->metadataId = value; return SQL_SUCCESS;
      case SQL_ATTR_PARAMS_PROCESSED_PTR: stmt->paramsProcessed = static_cast<SQLULEN*>(Value); return SQL_SUCCESS;
      case SQL_ATTR_PARAM_STATUS_PTR: stmt->paramStatus = static_cast<SQLUSMALLINT*>(Value); return SQL_SUCCESS;
      case SQL_ATTR_PARAM_OPERATION_PTR: stmt->paramOperation = static_cast<SQLUSMALLINT*>(Value); return SQL_SUCCESS;
      case SQL_ATTR_PARAM_BIND_OFFSET_PTR: stmt->paramOffset = static_cast<SQLLEN*>(Value); return SQL_SUCCESS;
      // This attribute is accepted but not stored, and SQLGetStmtAttrW has no case for it.
      case SQL_ATTR_ROW_OPERATION_PTR: return SQL_SUCCESS;
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
  });
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                  SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
  return onHandle<Statement>(StatementHandle, [&](Statement* stmt) -> SQLRETURN {
    // Writes sizeof of whatever type it receives, so the cast at each call sets the width: the
    // fixed answers are cast to SQLULEN to fill a SQLULEN. BufferLength is never consulted, and
    // StringLength is set even when Value is null.
    auto put = [&](auto v) {
      if (Value) std::memcpy(Value, &v, sizeof v);
      if (StringLength) *StringLength = sizeof v;
      return SQL_SUCCESS;
    };
    switch (Attribute) {
      // Descriptor handles are the addresses of descriptor members of the statement, so they
      // remain valid only while the statement exists.
      case SQL_ATTR_APP_ROW_DESC: return put(static_cast<SQLHDESC>(&stmt->ard));
      case SQL_ATTR_APP_PARAM_DESC: return put(static_cast<SQLHDESC>(&stmt->apd));
      case SQL_ATTR_IMP_ROW_DESC: return put(static_cast<SQLHDESC>(&stmt->ird));
      case SQL_ATTR_IMP_PARAM_DESC: return put(static_cast<SQLHDESC>(&stmt->ipd));
      case SQL_ATTR_ROW_ARRAY_SIZE: return put(stmt->rowArraySize);
      // The older rowset size always reads back as 1, matching the setter, which accepts only 1.
      case SQL_ROWSET_SIZE: return put(static_cast<SQLULEN>(1));
      case SQL_ATTR_PARAMSET_SIZE: return put(stmt->paramsetSize);
      case SQL_ATTR_PARAMS_PROCESSED_PTR: return put(stmt->paramsProcessed);
      case SQL_ATTR_PARAM_STATUS_PTR: return put(stmt->paramStatus);
      case SQL_ATTR_PARAM_OPERATION_PTR: return put(stmt->paramOperation);
      case SQL_ATTR_PARAM_BIND_OFFSET_PTR: return put(stmt->paramOffset);
      case SQL_ATTR_ROW_BIND_TYPE: return put(stmt->rowBindType);
      case SQL_ATTR_PARAM_BIND_TYPE: return put(static_cast<SQLULEN>(SQL_BIND_BY_COLUMN));
      case SQL_ATTR_CURSOR_TYPE: return put(static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY));
      case SQL_ATTR_CONCURRENCY: return put(static_cast<SQLULEN>(SQL_CONCUR_READ_ONLY));
      case SQL_ATTR_CURSOR_SCROLLABLE: return put(static_cast<SQLULEN>(SQL_NONSCROLLABLE));
      case SQL_ATTR_CURSOR_SENSITIVITY: return put(static_cast<SQLULEN>(SQL_UNSPECIFIED));
      case SQL_ATTR_USE_BOOKMARKS: return put(static_cast<SQLULEN>(SQL_UB_OFF));
      case SQL_ATTR_ASYNC_ENABLE: return put(static_cast<SQLULEN>(SQL_ASYNC_ENABLE_OFF));
      case SQL_ATTR_ENABLE_AUTO_IPD: return put(static_cast<SQLULEN>(SQL_FALSE));
      case SQL_ATTR_ROWS_FETCHED_PTR: return put(stmt->rowsFetched);
      case SQL_ATTR_ROW_STATUS_PTR: return put(stmt->rowStatus);
      case SQL_ATTR_ROW_BIND_OFFSET_PTR: return put(stmt->bindOffset);
      case SQL_ATTR_QUERY_TIMEOUT: return put(stmt->queryTimeout);
      case SQL_ATTR_MAX_ROWS: return put(stmt->maxRows);
      case SQL_ATTR_MAX_LENGTH: return put(stmt->maxLength);
      case SQL_ATTR_NOSCAN: return put(stmt->noScan);
      case SQL_ATTR_RETRIEVE_DATA: return put(stmt->retrieveData);
      case SQL_ATTR_METADATA_ID: return put(stmt->metadataId);
      case SQL_ATTR_ROW_NUMBER:
        // While positioned on a row, the number is rowsRead minus fetched plus current plus 1,
        // where current counts from 0 within the rowset. With rowsRead 30, fetched 10 and current
        // 2 it gives 23; with no current row it gives 0.
        return put(static_cast<SQLULEN>(stmt->onRow ? stmt->rowsRead - stmt->fetched + stmt->current + 1 : 0));
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
  });
}
}
