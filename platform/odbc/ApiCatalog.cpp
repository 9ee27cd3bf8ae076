// Entry points for the catalogue: SQLTables, SQLColumns and SQLGetTypeInfo, each wide and narrow.
#include "platform/odbc/Catalog.h"
#include "platform/odbc/Handles.h"
#include "platform/odbc/Text.h"

using namespace VX::Odbc;

namespace {

// Turns an optional string argument into a catalogue filter: a null pointer means no filter,
// SQL_NTS means null-terminated, and any other negative length raises HY090. Narrow text goes
// through narrowBytes and wide text through narrow.
template <class Char>
CatalogArgument argument(Char const* text, SQLSMALLINT length) {
  if (!text) return std::nullopt;
  if (length < 0 && length != SQL_NTS) throw SqlError("HY090", 0, "Invalid string or buffer length.");
  if constexpr (sizeof(Char) == 1)
    return narrowBytes(text, length);
  else
    return narrow(text, length);
}

// The statement's result set becomes the one `make` builds from the connection's server; the files it passed
// over come with it as warnings.
template <class F>
SQLRETURN answer(Statement* stmt, F&& make) {
  // The old prepared statement, cursor and row count are cleared first, so the catalogue result
  // replaces whatever the statement held.
  stmt->prepared.reset();
  stmt->close();
  stmt->rowCount = -1;
  // Checked after that reset, so a call on a closed connection also leaves the statement with no
  // cursor.
  if (!stmt->dbc->server) throw SqlError("08003", 0, "Connection not open.");
  PassedOver passedOver;
  stmt->cursor = make(*stmt->dbc->server, passedOver);
  // Each passed-over file becomes a 01000 warning on the statement; one or more turn the result
  // into SQL_SUCCESS_WITH_INFO.
  for (std::string const& file : passedOver) stmt->diag.add("01000", 0, file);
  return passedOver.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

// Shared body of SQLTables and SQLTablesW, instantiated once for SQLCHAR and once for SQLWCHAR; an
// HY090 from any argument is thrown before the statement is touched.
template <class Char>
SQLRETURN tables(SQLHSTMT handle, Char* catalog, SQLSMALLINT catalogLength, Char* schema, SQLSMALLINT schemaLength,
                 Char* table, SQLSMALLINT tableLength, Char* types, SQLSMALLINT typesLength) {
  return onHandle<Statement>(handle, [&](Statement* stmt) -> SQLRETURN {
    CatalogRequest request;
    request.catalog = argument(catalog, catalogLength);
    request.schema = argument(schema, schemaLength);
    request.table = argument(table, tableLength);
    request.types = argument(types, typesLength);
    // Carries the statement's metadataId, which under ODBC's rule makes the arguments identifiers
    // rather than search patterns.
    request.identifiers = stmt->metadataId == SQL_TRUE;
    return answer(stmt,
                  [&](Server& server, PassedOver& passedOver) { return catalogTables(server, request, passedOver); });
  });
}

// Same path as tables, with a column-name filter in place of the table types.
template <class Char>
SQLRETURN columns(SQLHSTMT handle, Char* catalog, SQLSMALLINT catalogLength, Char* schema, SQLSMALLINT schemaLength,
                  Char* table, SQLSMALLINT tableLength, Char* column, SQLSMALLINT columnLength) {
  return onHandle<Statement>(handle, [&](Statement* stmt) -> SQLRETURN {
    CatalogRequest request;
    request.catalog = argument(catalog, catalogLength);
    request.schema = argument(schema, schemaLength);
    request.table = argument(table, tableLength);
    request.column = argument(column, columnLength);
    request.identifiers = stmt->metadataId == SQL_TRUE;
    return answer(stmt,
                  [&](Server& server, PassedOver& passedOver) { return catalogColumns(server, request, passedOver); });
  });
}

// Type information needs neither the server nor the file list, yet still runs through answer, so
// the statement is reset and an open connection is required; with no passed-over files it returns
// SQL_SUCCESS.
SQLRETURN types(SQLHSTMT handle, SQLSMALLINT dataType) {
  return onHandle<Statement>(handle, [&](Statement* stmt) -> SQLRETURN {
    return answer(stmt, [&](Server&, PassedOver&) { return typeInfo(dataType); });
  });
}

}  // namespace

extern "C" {

// The wide and narrow entry points only forward; the character type picks the conversion inside
// argument.
SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                             SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                             SQLSMALLINT NameLength3, SQLWCHAR* TableType, SQLSMALLINT NameLength4) {
  return tables(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, TableType,
                NameLength4);
}

SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                            SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                            SQLCHAR* TableType, SQLSMALLINT NameLength4) {
  return tables(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, TableType,
                NameLength4);
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                              SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                              SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4) {
  return columns(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, ColumnName,
                 NameLength4);
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                             SQLCHAR* SchemaName, SQLSMALLINT NameLength2, SQLCHAR* TableName, SQLSMALLINT NameLength3,
                             SQLCHAR* ColumnName, SQLSMALLINT NameLength4) {
  return columns(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName, NameLength3, ColumnName,
                 NameLength4);
}

// Neither form takes strings, so both share one body.
SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType) {
  return types(StatementHandle, DataType);
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType) {
  return types(StatementHandle, DataType);
}
}
