#pragma once
// The driver as the SQL plug-ins drive it, through the real driver manager: the end point's connect sequence
// and the sink's statement sequence with its buffer sizes.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/testing/WideText.h"

namespace VX::OdbcTest {

struct Diag {
  std::string state;
  SQLINTEGER native = 0;
  std::string message;
};
// The records of a handle, read as the end point reads them (512-character messages).
std::vector<Diag> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

using Cell = std::optional<std::string>;  // nullopt: SQL NULL

struct Result {
  SQLRETURN rc = SQL_SUCCESS;        // of SQLExecDirectW
  std::vector<Diag> errors;          // the statement's diagnostics after a failed execution
  std::vector<std::string> columns;  // names from SQLColAttributeW(SQL_DESC_NAME)
  std::vector<SQLLEN> displaySizes;  // from SQLColAttributeW(SQL_DESC_DISPLAY_SIZE)
  std::vector<SQLLEN> types;         // from SQLColAttributeW(SQL_DESC_CONCISE_TYPE)
  std::vector<SQLLEN> nullables;     // from SQLColAttributeW(SQL_DESC_NULLABLE)
  std::vector<std::vector<Cell>> rows;
  SQLLEN rowCount = -1;    // SQLRowCount for statements without columns
  bool truncated = false;  // a fetch answered SQL_SUCCESS_WITH_INFO
  bool ok() const { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA; }
  std::string message() const;  // every error's message, one per line
};

// How values come back: bound buffers of the column's display size (at most 500 characters, as the sink
// binds them), or SQLGetData in chunks of `chunk` characters, each value whole.
enum class Read { Bound, Chunked };

class Session {
public:
  // The end point's connect: ODBC 3, a 5 second login time-out, SQLConnectW with no user and no password.
  explicit Session(std::string const& dataSource);
  ~Session();
  Session(Session const&) = delete;
  Session& operator=(Session const&) = delete;

  bool connected() const { return connected_; }
  std::vector<Diag> const& connectErrors() const { return connectErrors_; }

  Result run(std::string const& statement, Read read = Read::Chunked, size_t chunk = 500);
  // The same for a result set that `execute` makes on a fresh statement (a catalogue function, say).
  Result call(std::function<SQLRETURN(SQLHSTMT)> const& execute, Read read = Read::Chunked, size_t chunk = 500);
  // Like run, but fails the test when the statement fails.
  Result ok(std::string const& statement);

  SQLRETURN setAutocommit(bool on);
  SQLRETURN endTransaction(bool commit);
  SQLHDBC handle() const { return dbc_; }

private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  std::vector<Diag> connectErrors_;
};

// The rows of a result as texts, NULL as "<null>".
std::vector<std::vector<std::string>> texts(Result const& result);

}  // namespace VX::OdbcTest
