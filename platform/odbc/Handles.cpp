/*
 * Implements the behaviour of the connection and statement handles. A statement executes a plan
 * once, or once over arrays of parameter sets merged into a single execution. It fetches rowsets
 * into the application's bound column buffers, and serves SQLGetData from the current row of that
 * rowset. execute always closes the previous cursor first. fetch refills rowset and converts each
 * bound column, while position and getData read rowset[current] through a Chunk that restarts
 * whenever the row or column changes. diagnosticsOf finds the diagnostics of any handle by its
 * type.
 */
#include "platform/odbc/Handles.h"

#include "platform/odbc/Text.h"

#include <algorithm>
#include <string>

namespace VX::Odbc {

void Connection::closeCursors() {
  // Each statement of the connection loses its cursor and rowset before the server ends the
  // transaction.
  for (Statement* s : statements) s->close();
}

void Connection::endTransaction(bool commit) {
  // Without a server the connection is not open, and there is no transaction to end.
  if (!server) return;
  closeCursors();
  server->endTransaction(commit);
}

Statement::Statement(Connection* dbc) : dbc(dbc) { ard.owner = apd.owner = ird.owner = ipd.owner = this; }

void Statement::close() {
  // Destroying a StatementCursor releases its lease, which returns the statement to the cache.
  cursor.reset();
  rowset.clear();
  fetched = 0;
  current = 0;
  onRow = false;
  rowsRead = 0;
  dataColumn = 0;
  chunk.reset();
}

namespace {

template <class T>
T* offsetBy(T* pointer, SQLLEN* offset) {
  // A null pointer stays null, so callers' null checks still hold after the offset.
  if (!pointer || !offset) return pointer;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + *offset);
}

// Element `set` of a bound parameter, as a value of the statement: texts as quoted literals are, so that
// the column checks them alike.
Value parameterValue(ParameterBinding const& b, SQLULEN set, SQLLEN* offset) {
  SQLLEN const* indicator = offsetBy(b.indicator, offset);
  // With no indicator array, the value is taken as a null-terminated string.
  SQLLEN length = indicator ? indicator[set] : SQL_NTS;
  if (length == SQL_NULL_DATA) return Value();
  // Data-at-execution lengths, including SQL_LEN_DATA_AT_EXEC(n), lie at or below
  // SQL_LEN_DATA_AT_EXEC_OFFSET.
  if (length == SQL_DATA_AT_EXEC || length <= SQL_LEN_DATA_AT_EXEC_OFFSET)
    throw SqlError("HYC00", 0, "Optional feature not implemented: parameters sent at execution.");
  if (length < 0 && length != SQL_NTS) throw SqlError("HY090", 0, "Invalid string or buffer length.");
  auto* base = static_cast<char*>(offsetBy(b.value, offset));
  if (!base) throw SqlError("HY009", 0, "Invalid use of null pointer.");
  // Column-wise layout: set 3 with a buffer length of 40 starts 120 bytes in.
  char* element = base + static_cast<SQLLEN>(set) * b.length;
  if (b.type == SQL_C_WCHAR)
    return Value::ofText(
        narrow(reinterpret_cast<SQLWCHAR*>(element), length == SQL_NTS ? SQL_NTS : length / SQLLEN(sizeof(SQLWCHAR))));
  return Value::ofText(narrowBytes(reinterpret_cast<SQLCHAR*>(element), length));
}

}  // namespace

SQLRETURN Statement::execute(Plan const& plan) {
  close();
  rowCount = -1;
  // Checked after close, so the old cursor is dropped even when this throws.
  if (!dbc->server) throw SqlError("08003", 0, "Connection not open.");
  if (!plan.markers.empty()) return executeSets(plan);
  Outcome outcome = dbc->server->execute(plan);
  cursor = std::move(outcome.cursor);
  rowCount = outcome.rowCount;
  diag.rowCount = rowCount;
  // ODBC 3 answers a searched delete that matched nothing with SQL_NO_DATA.
  if (outcome.matchedNothing && dbc->env->version >= static_cast<SQLINTEGER>(SQL_OV_ODBC3)) return SQL_NO_DATA;
  return SQL_SUCCESS;
}

// The rows of every set go in as one insert, so a value that a column refuses leaves none of them stored.
SQLRETURN Statement::executeSets(Plan const& plan) {
  // Zeroed before validation, so a 07002 error still leaves 0 processed.
  if (paramsProcessed) *paramsProcessed = 0;
  size_t markers = plan.markers.size();
  for (size_t k = 0; k < markers; ++k)
    if (k >= parameters.size() || !parameters[k])
      throw SqlError("07002", 0, "COUNT field incorrect: parameter " + std::to_string(k + 1) + " is not bound.");
  // One copy of the plan's parameters per set that is used, with each set's marker positions
  // overwritten. Three parameters over four sets with one ignored give 9 values, and insertRows
  // becomes insertRows * 3.
  Plan rows = plan;
  rows.params.clear();
  rows.params.reserve(plan.params.size() * paramsetSize);
  rows.markers.clear();
  SQLULEN used = 0;
  for (SQLULEN set = 0; set < paramsetSize; ++set) {
    if (paramOperation && paramOperation[set] == SQL_PARAM_IGNORE) continue;
    ++used;
    size_t start = rows.params.size();
    rows.params.insert(rows.params.end(), plan.params.begin(), plan.params.end());
    for (size_t k = 0; k < markers; ++k)
      rows.params[start + plan.markers[k]] = parameterValue(*parameters[k], set, paramOffset);
  }
  rows.insertRows = plan.insertRows * used;
  auto report = [&](SQLUSMALLINT done) {
    if (paramsProcessed) *paramsProcessed = used;
    if (paramStatus)
      for (SQLULEN set = 0; set < paramsetSize; ++set)
        paramStatus[set] = paramOperation && paramOperation[set] == SQL_PARAM_IGNORE ? SQL_PARAM_UNUSED : done;
  };
  Outcome outcome;
  try {
    // When every set is ignored nothing runs, and an empty Outcome stands as the result.
    outcome = used ? dbc->server->execute(rows) : Outcome{};
  } catch (SqlError const&) {
    // The sets succeed or fail together: no set can be named as the one that failed.
    report(SQL_PARAM_DIAG_UNAVAILABLE);
    throw;
  }
  report(SQL_PARAM_SUCCESS);
  rowCount = used ? outcome.rowCount : 0;
  diag.rowCount = rowCount;
  return SQL_SUCCESS;
}

ColumnInfo const& Statement::column(SQLUSMALLINT number) const {
  if (!cursor) throw SqlError("07005", 0, "Prepared statement does not return rows.");
  // Column numbers start at 1; 0 and numbers past the last column are refused.
  if (number < 1 || number > cursor->columns().size()) throw SqlError("07009", 0, "Invalid descriptor index.");
  return cursor->columns()[number - 1];
}

SQLRETURN Statement::fetch() {
  if (!cursor) throw SqlError("24000", 0, "Invalid cursor state.");
  // State is reset before reading, so a fetch that fails or finds no rows leaves no stale position
  // for SQLGetData.
  dataColumn = 0;
  chunk.reset();
  onRow = false;
  fetched = 0;
  current = 0;
  if (rowsFetched) *rowsFetched = 0;
  // The rowset only grows. Its rows are reused, so assignColumn can keep their text storage.
  if (rowset.size() < rowArraySize) rowset.resize(rowArraySize);
  // maxRows caps rowsRead, which counts rows across all fetches since the last close; 0 means no
  // cap.
  while (fetched < rowArraySize && !(maxRows && rowsRead >= maxRows) && cursor->fetch(rowset[fetched])) {
    ++fetched;
    ++rowsRead;
  }
  for (SQLULEN k = fetched; rowStatus && k < rowArraySize; ++k) rowStatus[k] = SQL_ROW_NOROW;
  if (fetched == 0) return SQL_NO_DATA;
  onRow = true;
  if (rowsFetched) *rowsFetched = fetched;
  // Column by column, each binding's layout worked out once for its whole array.
  std::vector<bool> cut(fetched, false);  // the row has a value cut to its buffer
  bool const byColumn = rowBindType == SQL_BIND_BY_COLUMN;
  for (size_t i = 0; i < bindings.size() && i < cursor->columns().size(); ++i) {
    Binding const& b = bindings[i];
    // A column with neither a buffer nor an indicator is not bound and is skipped.
    if (!b.target && !b.indicator) continue;
    SQLSMALLINT type = b.type == SQL_C_DEFAULT ? defaultCType(cursor->columns()[i].type) : b.type;
    // Element k of a column's array: values of the C type's size (texts: the buffer length given), or
    // every field of a row `rowBindType` bytes after the row before's.
    SQLLEN const valueStep = byColumn ? elementBytes(type, b.length) : static_cast<SQLLEN>(rowBindType);
    SQLLEN const indicatorStep = byColumn ? SQLLEN(sizeof(SQLLEN)) : static_cast<SQLLEN>(rowBindType);
    auto* target = static_cast<char*>(offsetBy(b.target, bindOffset));
    auto* indicator = reinterpret_cast<char*>(offsetBy(b.indicator, bindOffset));
    for (SQLULEN k = 0; k < fetched; ++k) {
      // A fresh chunk for each element, so bound columns always convert from the start and never
      // touch SQLGetData's chunk.
      Chunk fresh;
      try {
        if (convert(rowset[k][i], type, target ? target + SQLLEN(k) * valueStep : nullptr, b.length,
                    indicator ? reinterpret_cast<SQLLEN*>(indicator + SQLLEN(k) * indicatorStep) : nullptr, fresh,
                    diag) == SQL_SUCCESS_WITH_INFO)
          cut[k] = true;
      } catch (SqlError const&) {
        // The row that failed is marked before the error leaves fetch; the rows before it were
        // already written.
        if (rowStatus) rowStatus[k] = SQL_ROW_ERROR;
        throw;
      }
    }
  }
  SQLRETURN rc = SQL_SUCCESS;
  // A row with any value cut to its buffer reports SQL_ROW_SUCCESS_WITH_INFO, and one such row
  // makes the whole fetch SQL_SUCCESS_WITH_INFO.
  for (SQLULEN k = 0; k < fetched; ++k) {
    if (rowStatus) rowStatus[k] = cut[k] ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS;
    if (cut[k]) rc = SQL_SUCCESS_WITH_INFO;
  }
  return rc;
}

void Statement::position(SQLULEN number) {
  if (!cursor || !onRow) throw SqlError("24000", 0, "Invalid cursor state.");
  if (number < 1 || number > fetched) throw SqlError("HY107", 0, "Row value out of range.");
  // Stored from 0, so SQLSetPos row 1 becomes rowset[0].
  current = number - 1;
  dataColumn = 0;
  chunk.reset();
}

SQLRETURN Statement::getData(SQLUSMALLINT number, SQLSMALLINT type, SQLPOINTER target, SQLLEN length,
                             SQLLEN* indicator) {
  if (!cursor || !onRow) throw SqlError("24000", 0, "Invalid cursor state.");
  ColumnInfo const& info = column(number);
  // Reading the same column again continues the chunk; switching to another column starts it over.
  if (number != dataColumn) {
    dataColumn = number;
    chunk.reset();
  }
  if (type == SQL_C_DEFAULT) type = defaultCType(info.type);
  // Checked after SQL_C_DEFAULT is resolved, so only an explicit SQL_ARD_TYPE is refused.
  if (type == SQL_ARD_TYPE) throw SqlError("HYC00", 0, "Optional feature not implemented: SQL_ARD_TYPE.");
  return convert(rowset[current][number - 1], type, target, length, indicator, chunk, diag);
}

Diagnostics* diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle) {
  // A null handle has no diagnostics, whatever its type.
  if (!handle) return nullptr;
  switch (type) {
    case SQL_HANDLE_ENV: return &static_cast<Environment*>(handle)->diag;
    case SQL_HANDLE_DBC: return &static_cast<Connection*>(handle)->diag;
    case SQL_HANDLE_STMT: return &static_cast<Statement*>(handle)->diag;
    case SQL_HANDLE_DESC: return &static_cast<Descriptor*>(handle)->diag;
    default: return nullptr;
  }
}

}  // namespace VX::Odbc
