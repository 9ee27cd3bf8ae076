#include "platform/odbc/Handles.h"

#include <algorithm>

namespace VX::Odbc {

void Connection::closeCursors() {
  for (Statement* s : statements) s->close();
}

void Connection::endTransaction(bool commit) {
  if (!server) return;
  closeCursors();
  server->endTransaction(commit);
}

Statement::Statement(Connection* dbc) : dbc(dbc) { ard.owner = apd.owner = ird.owner = ipd.owner = this; }

void Statement::close() {
  cursor.reset();
  row.clear();
  onRow = false;
  rowsRead = 0;
  dataColumn = 0;
  chunk.reset();
}

SQLRETURN Statement::execute(Plan const& plan) {
  close();
  rowCount = -1;
  if (!dbc->server) throw SqlError("08003", 0, "Connection not open.");
  Outcome outcome = dbc->server->execute(plan);
  cursor = std::move(outcome.cursor);
  rowCount = outcome.rowCount;
  diag.rowCount = rowCount;
  // ODBC 3 answers a searched delete that matched nothing with SQL_NO_DATA.
  if (outcome.matchedNothing && dbc->env->version >= static_cast<SQLINTEGER>(SQL_OV_ODBC3)) return SQL_NO_DATA;
  return SQL_SUCCESS;
}

ColumnInfo const& Statement::column(SQLUSMALLINT number) const {
  if (!cursor) throw SqlError("07005", 0, "Prepared statement does not return rows.");
  if (number < 1 || number > cursor->columns().size()) throw SqlError("07009", 0, "Invalid descriptor index.");
  return cursor->columns()[number - 1];
}

namespace {

template <class T>
T* offsetBy(T* pointer, SQLLEN* offset) {
  if (!pointer || !offset) return pointer;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(pointer) + *offset);
}

}  // namespace

SQLRETURN Statement::fetch() {
  if (!cursor) throw SqlError("24000", 0, "Invalid cursor state.");
  dataColumn = 0;
  chunk.reset();
  onRow = false;
  if (rowsFetched) *rowsFetched = 0;
  if ((maxRows && rowsRead >= maxRows) || !cursor->fetch(row)) {
    if (rowStatus) rowStatus[0] = SQL_ROW_NOROW;
    return SQL_NO_DATA;
  }
  onRow = true;
  ++rowsRead;
  if (rowsFetched) *rowsFetched = 1;
  SQLRETURN rc = SQL_SUCCESS;
  for (size_t i = 0; i < bindings.size() && i < row.size(); ++i) {
    Binding const& b = bindings[i];
    if (!b.target && !b.indicator) continue;
    Chunk fresh;
    SQLSMALLINT type = b.type == SQL_C_DEFAULT ? defaultCType(cursor->columns()[i].type) : b.type;
    try {
      if (convert(row[i], type, offsetBy(b.target, bindOffset), b.length, offsetBy(b.indicator, bindOffset), fresh,
                  diag) == SQL_SUCCESS_WITH_INFO)
        rc = SQL_SUCCESS_WITH_INFO;
    } catch (SqlError const&) {
      if (rowStatus) rowStatus[0] = SQL_ROW_ERROR;
      throw;
    }
  }
  if (rowStatus) rowStatus[0] = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO;
  return rc;
}

SQLRETURN Statement::getData(SQLUSMALLINT number, SQLSMALLINT type, SQLPOINTER target, SQLLEN length,
                             SQLLEN* indicator) {
  if (!cursor || !onRow) throw SqlError("24000", 0, "Invalid cursor state.");
  ColumnInfo const& info = column(number);
  if (number != dataColumn) {
    dataColumn = number;
    chunk.reset();
  }
  if (type == SQL_C_DEFAULT) type = defaultCType(info.type);
  if (type == SQL_ARD_TYPE) throw SqlError("HYC00", 0, "Optional feature not implemented: SQL_ARD_TYPE.");
  return convert(row[number - 1], type, target, length, indicator, chunk, diag);
}

Diagnostics* diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle) {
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
