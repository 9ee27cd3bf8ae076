#pragma once
// The driver's handles: environment, connection, statement and the statement's implicit descriptors.
#include "platform/odbc/Conversion.h"
#include "platform/odbc/Cursor.h"
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Server.h"
#include "platform/odbc/Translator.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VX::Odbc {

struct Connection;
struct Statement;

struct Environment {
  SQLINTEGER version = SQL_OV_ODBC3;
  Diagnostics diag;
  std::vector<Connection*> connections;
};

inline constexpr SQLUINTEGER DefaultBusyTimeout = 30;
// The most rows one fetch returns (SQL_ATTR_ROW_ARRAY_SIZE).
inline constexpr SQLULEN MaxRowArraySize = 65536;

struct Connection {
  explicit Connection(Environment* env) : env(env) {}
  Environment* env;
  Diagnostics diag;
  std::unique_ptr<Server> server;
  std::string dsn;
  std::string folder;
  bool autocommit = true;
  SQLUINTEGER loginTimeout = 0;
  // Seconds a statement waits for a database that another connection is writing (0: no limit).
  SQLUINTEGER connectionTimeout = DefaultBusyTimeout;
  bool readOnly = false;  // SQL_ATTR_ACCESS_MODE: transactions that only read take no write lock
  std::vector<Statement*> statements;

  // Cursors close when a transaction ends, as the driver reports (SQL_CB_CLOSE).
  void closeCursors();
  void endTransaction(bool commit);
};

// The implicit descriptors exist so that the driver manager can ask for them; their fields are not offered.
struct Descriptor {
  Statement* owner = nullptr;
  Diagnostics diag;
};

struct Binding {
  SQLSMALLINT type = 0;
  SQLPOINTER target = nullptr;
  SQLLEN length = 0;
  SQLLEN* indicator = nullptr;
};

// An input parameter as SQLBindParameter gives it: column-wise arrays, element k of the value at
// value + k * length bytes and its length or SQL_NULL_DATA at indicator[k].
struct ParameterBinding {
  SQLSMALLINT type = 0;  // SQL_C_WCHAR or SQL_C_CHAR
  SQLPOINTER value = nullptr;
  SQLLEN length = 0;
  SQLLEN* indicator = nullptr;
};

struct Statement {
  explicit Statement(Connection* dbc);
  Connection* dbc;
  Diagnostics diag;
  std::unique_ptr<Cursor> cursor;
  // The rowset of the last fetch (its first `fetched` rows) and the row SQLGetData reads, which SQLSetPos
  // moves within it.
  std::vector<Row> rowset;
  SQLULEN fetched = 0;
  SQLULEN current = 0;
  bool onRow = false;
  SQLULEN rowsRead = 0;
  SQLLEN rowCount = -1;
  std::optional<Plan> prepared;
  std::vector<Binding> bindings;
  std::vector<std::optional<ParameterBinding>> parameters;
  // Sets of parameters per execution, and where their outcome goes.
  SQLULEN paramsetSize = 1;
  SQLULEN* paramsProcessed = nullptr;
  SQLUSMALLINT* paramStatus = nullptr;
  SQLUSMALLINT* paramOperation = nullptr;
  SQLLEN* paramOffset = nullptr;
  // SQLGetData's place within the current column.
  SQLUSMALLINT dataColumn = 0;
  Chunk chunk;

  // Rows per fetch, and how bound columns lay them out: arrays per column, or rows of this many bytes.
  SQLULEN rowArraySize = 1;
  SQLULEN rowBindType = SQL_BIND_BY_COLUMN;
  SQLULEN* rowsFetched = nullptr;
  SQLUSMALLINT* rowStatus = nullptr;
  SQLLEN* bindOffset = nullptr;
  SQLULEN queryTimeout = 0;
  SQLULEN maxRows = 0;
  SQLULEN maxLength = 0;
  SQLULEN noScan = SQL_NOSCAN_OFF;
  SQLULEN retrieveData = SQL_RD_ON;
  SQLULEN metadataId = SQL_FALSE;
  Descriptor ard, apd, ird, ipd;

  void close();
  // A plan with parameter markers runs once over every set of bound parameters, all or nothing.
  SQLRETURN execute(Plan const& plan);
  SQLRETURN executeSets(Plan const& plan);
  // The next rowset into the bound columns.
  SQLRETURN fetch();
  // Makes row `number` (from 1) of the rowset the one SQLGetData reads.
  void position(SQLULEN number);
  SQLRETURN getData(SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER target, SQLLEN length, SQLLEN* indicator);
  ColumnInfo const& column(SQLUSMALLINT number) const;
};

// Runs an entry point's body: its handle's diagnostics are cleared first, and an error thrown inside becomes a
// diagnostic record and SQL_ERROR.
template <class F>
SQLRETURN guarded(Diagnostics& diag, F&& body) {
  diag.clear();
  SQLRETURN rc;
  try {
    rc = body();
  } catch (SqlError const& e) {
    diag.add(e.state, e.native, e.what());
    rc = SQL_ERROR;
  } catch (std::bad_alloc const&) {
    diag.add("HY001", 0, "Memory allocation error.");
    rc = SQL_ERROR;
  } catch (std::exception const& e) {
    diag.add("HY000", 0, e.what());
    rc = SQL_ERROR;
  }
  diag.returnCode = rc;
  return rc;
}

// The common frame of an entry point: a null handle is SQL_INVALID_HANDLE, otherwise the body runs guarded
// on that handle's diagnostics.
template <class H, class F>
SQLRETURN onHandle(SQLHANDLE handle, F&& body) {
  auto* target = static_cast<H*>(handle);
  if (!target) return SQL_INVALID_HANDLE;
  return guarded(target->diag, [&]() -> SQLRETURN { return body(target); });
}

// The handle's diagnostics, or null for an unknown handle type or a null handle.
Diagnostics* diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle);

}  // namespace VX::Odbc
