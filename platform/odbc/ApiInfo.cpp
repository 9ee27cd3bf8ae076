// SQLGetInfoW: what the driver and its server can do, as clients ask for it while they connect.
#include "platform/odbc/Handles.h"
#include "platform/odbc/Lexer.h"
#include "platform/odbc/Text.h"

#include <sqlite3.h>

#include <cstring>
#include <variant>

using namespace VX::Odbc;

namespace {

using Info = std::variant<std::string, SQLUSMALLINT, SQLUINTEGER>;

// Looks up one SQLGetInfoW info type and stores the answer in out as one of three shapes, and
// SQLGetInfoW writes each shape differently. The lambda chosen per case decides that shape: text
// for character items, small for 16-bit items, word for 32-bit items and bit masks. A new case
// must use the width that ODBC defines for its type. Any type not listed returns false, which
// SQLGetInfoW turns into HY096.
bool lookup(Connection const* dbc, SQLUSMALLINT type, Info& out) {
  auto text = [&](std::string s) { out = std::move(s); };
  // The cast to SQLUSMALLINT keeps only the low 16 bits, so only values up to 65535 pass through
  // unchanged.
  auto small = [&](unsigned v) { out = static_cast<SQLUSMALLINT>(v); };
  auto word = [&](SQLUINTEGER v) { out = v; };
  switch (type) {
    // Names and versions.
    case SQL_DRIVER_NAME: text("libVxSqliteOdbc.so"); break;
    case SQL_DRIVER_VER: text("01.00.0000"); break;
    case SQL_DRIVER_ODBC_VER: text("03.80"); break;
    case SQL_DBMS_NAME: text("SQLite"); break;
    // The version comes from the SQLite library linked at run time, not from a fixed text, so it
    // changes with that library.
    case SQL_DBMS_VER: text(sqlite3_libversion()); break;
    case SQL_DATA_SOURCE_NAME:
    // Both names report the connection's dsn, and dbc is dereferenced here, so this case needs the
    // non-null Connection that onHandle passes in.
    case SQL_SERVER_NAME: text(dbc->dsn); break;
    case SQL_DATABASE_NAME:
    case SQL_USER_NAME:
    case SQL_COLLATION_SEQ:
    case SQL_SPECIAL_CHARACTERS:
    // These items report an empty string, which is copied out as a zero-length value rather than
    // treated as an error.
    case SQL_KEYWORDS: text(""); break;
    case SQL_IDENTIFIER_QUOTE_CHAR: text("\""); break;
    case SQL_CATALOG_NAME_SEPARATOR: text("."); break;
    case SQL_CATALOG_TERM: text("database"); break;
    case SQL_SCHEMA_TERM: text("schema"); break;
    case SQL_TABLE_TERM: text("table"); break;
    case SQL_PROCEDURE_TERM: text("stored procedure"); break;
    // The backslash is the character clients put before % or _ in catalog pattern arguments to
    // match those characters literally.
    case SQL_SEARCH_PATTERN_ESCAPE: text("\\"); break;
    case SQL_XOPEN_CLI_YEAR: text("1995"); break;
    // Yes and no.
    case SQL_ACCESSIBLE_TABLES:
    case SQL_ACCESSIBLE_PROCEDURES:
    case SQL_PROCEDURES:
    case SQL_CATALOG_NAME:
    case SQL_COLUMN_ALIAS:
    case SQL_EXPRESSIONS_IN_ORDERBY:
    case SQL_MULTIPLE_ACTIVE_TXN:
    // Yes and no answers are one-character strings, so they take the text path in SQLGetInfoW and
    // can be truncated like any other string.
    case SQL_MAX_ROW_SIZE_INCLUDES_LONG: text("Y"); break;
    case SQL_DATA_SOURCE_READ_ONLY:
    case SQL_MULT_RESULT_SETS:
    case SQL_NEED_LONG_DATA_LEN:
    case SQL_ORDER_BY_COLUMNS_IN_SELECT:
    case SQL_OUTER_JOINS:
    case SQL_ROW_UPDATES:
    case SQL_LIKE_ESCAPE_CLAUSE:
    case SQL_INTEGRITY:
    case SQL_DESCRIBE_PARAMETER: text("N"); break;
    // Small numbers.
    case SQL_MAX_DRIVER_CONNECTIONS:
    case SQL_MAX_CONCURRENT_ACTIVITIES:
    case SQL_ACTIVE_ENVIRONMENTS:
    case SQL_MAX_COLUMNS_IN_GROUP_BY:
    case SQL_MAX_COLUMNS_IN_INDEX:
    case SQL_MAX_COLUMNS_IN_ORDER_BY:
    case SQL_MAX_COLUMNS_IN_SELECT:
    case SQL_MAX_COLUMNS_IN_TABLE:
    case SQL_MAX_TABLES_IN_SELECT:
    // For these SQL_MAX_* and count items, 0 means no fixed limit is reported.
    case SQL_MAX_USER_NAME_LEN: small(0); break;
    case SQL_MAX_COLUMN_NAME_LEN:
    case SQL_MAX_TABLE_NAME_LEN:
    case SQL_MAX_SCHEMA_NAME_LEN:
    case SQL_MAX_CATALOG_NAME_LEN:
    case SQL_MAX_CURSOR_NAME_LEN:
    case SQL_MAX_PROCEDURE_NAME_LEN:
    // MaxNameLength is also the column size that catalogColumn gives name columns, so these limits
    // agree with the sizes in catalog results.
    case SQL_MAX_IDENTIFIER_LEN: small(MaxNameLength); break;
    case SQL_TXN_CAPABLE: small(SQL_TC_ALL); break;
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR: small(SQL_CB_CLOSE); break;
    case SQL_IDENTIFIER_CASE:
    case SQL_QUOTED_IDENTIFIER_CASE: small(SQL_IC_MIXED); break;
    case SQL_CONCAT_NULL_BEHAVIOR: small(SQL_CB_NON_NULL); break;
    case SQL_NULL_COLLATION: small(SQL_NC_LOW); break;
    case SQL_CORRELATION_NAME: small(SQL_CN_ANY); break;
    case SQL_NON_NULLABLE_COLUMNS: small(SQL_NNC_NON_NULL); break;
    case SQL_CATALOG_LOCATION: small(SQL_CL_START); break;
    case SQL_GROUP_BY: small(SQL_GB_NOT_SUPPORTED); break;
    case SQL_FILE_USAGE: small(SQL_FILE_NOT_SUPPORTED); break;
    case SQL_ODBC_API_CONFORMANCE: small(SQL_OAC_LEVEL1); break;
    case SQL_ODBC_SQL_CONFORMANCE: small(SQL_OSC_MINIMUM); break;
    // Bit masks and larger numbers.
    case SQL_GETDATA_EXTENSIONS: word(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND); break;
    case SQL_DEFAULT_TXN_ISOLATION:
    // Serializable is reported both as the default level and as the only level offered.
    case SQL_TXN_ISOLATION_OPTION: word(SQL_TXN_SERIALIZABLE); break;
    // Forward only matches SQLFetchScroll, which rejects every orientation except SQL_FETCH_NEXT.
    case SQL_SCROLL_OPTIONS: word(SQL_SO_FORWARD_ONLY); break;
    // Positioning only matches SQLSetPos, which accepts no operation but SQL_POSITION.
    case SQL_POS_OPERATIONS: word(SQL_POS_POSITION); break;
    // No asynchronous mode matches SQLSetStmtAttrW, which keeps SQL_ATTR_ASYNC_ENABLE off.
    case SQL_ASYNC_MODE: word(SQL_AM_NONE); break;
    case SQL_ODBC_INTERFACE_CONFORMANCE: word(SQL_OIC_CORE); break;
    case SQL_SQL_CONFORMANCE: word(SQL_SC_SQL92_ENTRY); break;
    case SQL_CURSOR_SENSITIVITY: word(SQL_UNSPECIFIED); break;
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1: word(SQL_CA1_NEXT); break;
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2: word(SQL_CA2_READ_ONLY_CONCURRENCY); break;
    case SQL_PARAM_ARRAY_ROW_COUNTS: word(SQL_PARC_NO_BATCH); break;
    case SQL_PARAM_ARRAY_SELECTS: word(SQL_PAS_NO_SELECT); break;
    case SQL_CONVERT_FUNCTIONS: word(SQL_FN_CVT_CAST); break;
    case SQL_AGGREGATE_FUNCTIONS: word(SQL_AF_COUNT | SQL_AF_MAX | SQL_AF_MIN); break;
    case SQL_CATALOG_USAGE: word(SQL_CU_DML_STATEMENTS | SQL_CU_PROCEDURE_INVOCATION | SQL_CU_TABLE_DEFINITION); break;
    case SQL_CREATE_TABLE: word(SQL_CT_CREATE_TABLE | SQL_CT_COLUMN_COLLATION); break;
    case SQL_DROP_TABLE: word(SQL_DT_DROP_TABLE); break;
    case SQL_INSERT_STATEMENT: word(SQL_IS_INSERT_LITERALS); break;
    case SQL_MAX_ASYNC_CONCURRENT_STATEMENTS:
    case SQL_BATCH_SUPPORT:
    case SQL_BATCH_ROW_COUNT:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES2:
    case SQL_KEYSET_CURSOR_ATTRIBUTES1:
    case SQL_KEYSET_CURSOR_ATTRIBUTES2:
    case SQL_STATIC_CURSOR_ATTRIBUTES1:
    case SQL_STATIC_CURSOR_ATTRIBUTES2:
    case SQL_STRING_FUNCTIONS:
    case SQL_NUMERIC_FUNCTIONS:
    case SQL_SYSTEM_FUNCTIONS:
    case SQL_TIMEDATE_FUNCTIONS:
    case SQL_TIMEDATE_ADD_INTERVALS:
    case SQL_TIMEDATE_DIFF_INTERVALS:
    case SQL_SCHEMA_USAGE:
    case SQL_OJ_CAPABILITIES:
    case SQL_STATIC_SENSITIVITY:
    case SQL_LOCK_TYPES:
    case SQL_BOOKMARK_PERSISTENCE:
    case SQL_UNION:
    case SQL_SUBQUERIES:
    case SQL_ALTER_TABLE:
    case SQL_DDL_INDEX:
    case SQL_DATETIME_LITERALS:
    case SQL_INFO_SCHEMA_VIEWS:
    case SQL_MAX_ROW_SIZE:
    case SQL_MAX_STATEMENT_LEN:
    case SQL_MAX_CHAR_LITERAL_LEN:
    case SQL_MAX_BINARY_LITERAL_LEN:
    case SQL_MAX_INDEX_SIZE:
    case SQL_SQL92_PREDICATES:
    case SQL_SQL92_RELATIONAL_JOIN_OPERATORS:
    case SQL_SQL92_VALUE_EXPRESSIONS:
    case SQL_SQL92_STRING_FUNCTIONS:
    case SQL_SQL92_NUMERIC_VALUE_FUNCTIONS:
    case SQL_SQL92_DATETIME_FUNCTIONS:
    case SQL_SQL92_ROW_VALUE_CONSTRUCTOR:
    case SQL_SQL92_GRANT:
    case SQL_SQL92_REVOKE:
    case SQL_SQL92_FOREIGN_KEY_DELETE_RULE:
    case SQL_SQL92_FOREIGN_KEY_UPDATE_RULE:
    case SQL_CONVERT_BIGINT:
    case SQL_CONVERT_BINARY:
    case SQL_CONVERT_BIT:
    case SQL_CONVERT_CHAR:
    case SQL_CONVERT_DATE:
    case SQL_CONVERT_DECIMAL:
    case SQL_CONVERT_DOUBLE:
    case SQL_CONVERT_FLOAT:
    case SQL_CONVERT_INTEGER:
    case SQL_CONVERT_LONGVARCHAR:
    case SQL_CONVERT_NUMERIC:
    case SQL_CONVERT_REAL:
    case SQL_CONVERT_SMALLINT:
    case SQL_CONVERT_TIME:
    case SQL_CONVERT_TIMESTAMP:
    case SQL_CONVERT_TINYINT:
    case SQL_CONVERT_VARBINARY:
    case SQL_CONVERT_VARCHAR:
    case SQL_CONVERT_LONGVARBINARY:
    case SQL_CONVERT_WCHAR:
    case SQL_CONVERT_WVARCHAR:
    // All these items report an empty mask or a zero, so clients see none of these features or
    // conversions.
    case SQL_CONVERT_WLONGVARCHAR: word(0); break;
    default: return false;
  }
  return true;
}

}  // namespace

// Resolves the info type with lookup, then writes the value according to the shape lookup chose.
// Strings go through copyOutBytesSmall with BufferLength; numbers are written raw at their own
// width.
extern "C" SQLRETURN SQL_API SQLGetInfoW(SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValue,
                                         SQLSMALLINT BufferLength, SQLSMALLINT* StringLength) {
  return onHandle<Connection>(ConnectionHandle, [&](Connection* dbc) -> SQLRETURN {
    Info info;
    // The thrown SqlError leaves the lambda, so nothing is written to InfoValue or StringLength
    // for an unknown type.
    if (!lookup(dbc, InfoType, info))
      throw SqlError("HY096", 0, "Information type out of range: " + std::to_string(InfoType) + ".");
    if (auto const* text = std::get_if<std::string>(&info)) {
      // A false result is taken as truncation. The partial string stays with the caller, and the
      // call reports 01004 on the connection's diagnostics with SQL_SUCCESS_WITH_INFO instead of
      // failing.
      if (!copyOutBytesSmall(*text, InfoValue, BufferLength, StringLength)) {
        dbc->diag.add("01004", 0, "String data, right truncated.");
        return SQL_SUCCESS_WITH_INFO;
      }
    } else if (auto const* small = std::get_if<SQLUSMALLINT>(&info)) {
      // BufferLength is not consulted for numbers. A null InfoValue skips the write, but
      // StringLength is still set: 2 for a small value, 4 for a word.
      if (InfoValue) std::memcpy(InfoValue, small, sizeof *small);
      if (StringLength) *StringLength = sizeof *small;
    } else {
      // The unchecked get is sound here because the variant has three alternatives and the two
      // branches above have ruled out the other two.
      auto const& word = std::get<SQLUINTEGER>(info);
      if (InfoValue) std::memcpy(InfoValue, &word, sizeof word);
      if (StringLength) *StringLength = sizeof word;
    }
    return SQL_SUCCESS;
  });
}
