/*
 * Drives the driver through the driver manager the way the tests' clients do. Session opens an
 * environment and a connection and connects. run and call then give each statement a fresh
 * statement handle, execute it, and either collect its diagnostics or read its column attributes
 * and rows into a Result, then free the handle. Rows come back through readBound or readChunked,
 * as Read chooses, and texts turns a Result into strings.
 */
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VX::OdbcTest {

// Reads records from 1 upward until SQLGetDiagRecW answers neither SQL_SUCCESS nor
// SQL_SUCCESS_WITH_INFO, which includes SQL_NO_DATA past the last record, so a handle with no
// records gives an empty vector.
std::vector<Diag> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diag> out;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[512] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message, 512, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    // When a message is cut, length is the whole message's length, not what fit: a
    // 100,000-character message reports 32766, so the count is held to the 511 characters the
    // buffer holds before its terminator.
    out.push_back({narrow(state, 5), native, narrow(message, std::min<size_t>(static_cast<size_t>(length), 511))});
  }
  return out;
}

std::string Result::message() const {
  std::string out;
  for (Diag const& d : errors) out += d.message + "\n";
  return out;
}

// Only the connect's return code is kept; the allocations and attributes go unchecked, and
// connectErrors_ is filled only when the connect fails.
Session::Session(std::string const& dataSource) {
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
  SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
  WText name = wide(dataSource);
  SQLRETURN rc = SQLConnectW(dbc_, name.data(), static_cast<SQLSMALLINT>(name.size()), nullptr, 0, nullptr, 0);
  connected_ = SQL_SUCCEEDED(rc);
  if (!connected_) connectErrors_ = diagnostics(SQL_HANDLE_DBC, dbc_);
}

// The connection is freed before the environment it was allocated from.
Session::~Session() {
  if (connected_) SQLDisconnect(dbc_);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

SQLRETURN Session::setAutocommit(bool on) {
  return SQLSetConnectAttrW(
      dbc_, SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
}

SQLRETURN Session::endTransaction(bool commit) {
  return SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
}

namespace {

// The statement's diagnostics as the sink reads them after a failed execution: 6 and 2000 characters.
std::vector<Diag> statementErrors(SQLHSTMT stmt) {
  std::vector<Diag> out;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[2000] = {};
    // With no length pointer, the length comes from scanning for the terminator; the loop ends at
    // the first call that does not answer exactly SQL_SUCCESS.
    if (SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, record, state, &native, message, 2000, nullptr) != SQL_SUCCESS) break;
    size_t length = 0;
    while (length < 2000 && message[length]) ++length;
    out.push_back({narrow(state, 5), native, narrow(message, length)});
  }
  return out;
}

// Binds every column before the first fetch, to its display size in characters plus a terminator;
// a size of 0 or above 500 becomes 500. For example, a display size of 20 gives 21 units and a
// buffer length of 42 bytes.
void readBound(SQLHSTMT stmt, SQLSMALLINT columns, Result& result) {
  struct Column {
    std::vector<SQLWCHAR> buffer;
    SQLLEN indicator = 0;
  };
  std::vector<Column> bound(static_cast<size_t>(columns));
  for (SQLSMALLINT c = 1; c <= columns; ++c) {
    SQLLEN size = result.displaySizes[static_cast<size_t>(c - 1)];
    if (size == 0 || size > 500) size = 500;
    Column& column = bound[static_cast<size_t>(c - 1)];
    column.buffer.assign(static_cast<size_t>(size + 1), 0);
    EXPECT_TRUE(SQL_SUCCEEDED(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_WCHAR, column.buffer.data(),
                                         2 * size + 2, &column.indicator)));
  }
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    EXPECT_TRUE(SQL_SUCCEEDED(rc)) << diagnostics(SQL_HANDLE_STMT, stmt).front().message;
    if (!SQL_SUCCEEDED(rc)) break;
    result.truncated = result.truncated || rc == SQL_SUCCESS_WITH_INFO;
    std::vector<Cell> row;
    for (Column& column : bound) {
      if (column.indicator == SQL_NULL_DATA) {
        row.emplace_back();
      } else {
        size_t length = 0;
        while (length + 1 < column.buffer.size() && column.buffer[length]) ++length;
        row.emplace_back(narrow(column.buffer.data(), length));
      }
      // Zeroing after each row keeps the next row's terminator scan from running into characters
      // this row left.
      std::fill(column.buffer.begin(), column.buffer.end(), 0);
    }
    result.rows.push_back(std::move(row));
  }
}

// Reads each column with repeated SQLGetData calls into chunk characters plus a terminator,
// appending pieces until a call answers SQL_SUCCESS or SQL_NO_DATA. With chunk 500, a value of
// 1,200 characters comes as 500, 500 and 200, and only the last call answers SQL_SUCCESS.
void readChunked(SQLHSTMT stmt, SQLSMALLINT columns, size_t chunk, Result& result) {
  std::vector<SQLWCHAR> buffer(chunk + 1);
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    EXPECT_TRUE(SQL_SUCCEEDED(rc));
    if (!SQL_SUCCEEDED(rc)) break;
    std::vector<Cell> row;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      std::string value;
      bool null = false;
      for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN got = SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_WCHAR, buffer.data(),
                                   static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator);
        if (got == SQL_NO_DATA) break;
        EXPECT_TRUE(SQL_SUCCEEDED(got));
        if (!SQL_SUCCEEDED(got)) break;
        if (indicator == SQL_NULL_DATA) {
          null = true;
          break;
        }
        size_t length = 0;
        while (length < chunk && buffer[length]) ++length;
        value += narrow(buffer.data(), length);
        if (got == SQL_SUCCESS) break;
      }
      row.push_back(null ? Cell() : Cell(value));
    }
    result.rows.push_back(std::move(row));
  }
}

}  // namespace

Result Session::run(std::string const& statement, Read read, size_t chunk) {
  WText text = wide(statement);
  return call([&](SQLHSTMT stmt) { return SQLExecDirectW(stmt, text.data(), SQL_NTS); }, read, chunk);
}

// If no statement can be allocated, errors holds the connection's diagnostics and rc is SQL_ERROR.
// Otherwise errors are read only for SQL_ERROR, and columns and rows only for a code SQL_SUCCEEDED
// accepts; any other code leaves just rc.
Result Session::call(std::function<SQLRETURN(SQLHSTMT)> const& execute, Read read, size_t chunk) {
  Result result;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
    result.rc = SQL_ERROR;
    result.errors = diagnostics(SQL_HANDLE_DBC, dbc_);
    return result;
  }
  result.rc = execute(stmt);
  if (result.rc == SQL_ERROR) {
    result.errors = statementErrors(stmt);
  } else if (SQL_SUCCEEDED(result.rc)) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    // A statement without result columns reports its affected rows instead, and rows stays empty.
    if (columns < 1) {
      SQLRowCount(stmt, &result.rowCount);
    } else {
      for (SQLSMALLINT c = 1; c <= columns; ++c) {
        SQLLEN size = 0;
        SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(c), SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &size);
        result.displaySizes.push_back(size);
        SQLLEN type = 0, nullable = 0;
        SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(c), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(c), SQL_DESC_NULLABLE, nullptr, 0, nullptr, &nullable);
        result.types.push_back(type);
        result.nullables.push_back(nullable);
        char name[8000] = {};
        SQLSMALLINT length = 0;
        // The buffer size is given in bytes and length comes back in bytes, so it is halved to
        // UTF-16 units: a one-character name gives 2, read as 1.
        SQLColAttributeW(stmt, static_cast<SQLUSMALLINT>(c), SQL_DESC_NAME, name, sizeof name, &length, nullptr);
        result.columns.push_back(
            narrow(reinterpret_cast<SQLWCHAR*>(name), static_cast<size_t>(length) / sizeof(SQLWCHAR)));
      }
      if (read == Read::Bound)
        readBound(stmt, columns, result);
      else
        readChunked(stmt, columns, chunk, result);
    }
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return result;
}

// EXPECT_TRUE rather than an assertion, so the failure is recorded and the Result still goes back
// to the caller.
Result Session::ok(std::string const& statement) {
  Result result = run(statement);
  EXPECT_TRUE(result.ok()) << statement << "\n" << result.message();
  return result;
}

std::vector<std::vector<std::string>> texts(Result const& result) {
  std::vector<std::vector<std::string>> out;
  for (auto const& row : result.rows) {
    std::vector<std::string> line;
    for (Cell const& cell : row) line.push_back(cell ? *cell : "<null>");
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace VX::OdbcTest
