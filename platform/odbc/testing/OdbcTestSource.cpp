/*
 * Builds a throwaway data source for tests and runs statements through the driver manager against
 * it. The constructor makes a unique folder, writes an odbc.ini naming the built driver and a
 * databases subfolder, and points ODBCSYSINI and ODBCINI at them; the destructor deletes the
 * folder. run opens a new environment, connection and statement for each call. A Session holds
 * those handles, so they are released in reverse order even when a check throws.
 */
#include "platform/odbc/testing/OdbcTestSource.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/odbc/testing/WideText.h"

namespace VX {

namespace fs = std::filesystem;

namespace {

// Collects records 1, 2, … until SQLGetDiagRec stops returning SQL_SUCCESS, one "STATE message"
// line each. A message too long for the buffer comes back as SQL_SUCCESS_WITH_INFO, which also
// ends the loop.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string out;
  SQLCHAR state[6];
  SQLINTEGER native = 0;
  SQLCHAR message[1024];
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1;
       SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length) == SQL_SUCCESS; ++i) {
    out += reinterpret_cast<char const*>(state);
    out += ' ';
    out += reinterpret_cast<char const*>(message);
    out += '\n';
  }
  return out;
}

// The handles of one short connection, released in order whatever happens.
struct Session {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  bool connected = false;
  // The statement is freed before disconnecting, and the connection before the environment.
  // connected guards SQLDisconnect because dbc can be allocated while the connect failed.
  ~Session() {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (connected) SQLDisconnect(dbc);
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

// SQL_NO_DATA is not a failure here; a searched delete that matches no rows returns it.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string const& what) {
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA)
    throw std::runtime_error(what + " failed: " + diagnostics(type, handle));
}

}  // namespace

OdbcTestSource::OdbcTestSource(std::string dataSource) : dataSource_(std::move(dataSource)) {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  // An empty VX_TEST_SANDBOX counts as unset.
  fs::path base = sandbox && *sandbox ? fs::path(sandbox) : fs::temp_directory_path();
  fs::create_directories(base);
  std::string pattern = (base / "odbc-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer rather
  // than pattern's own storage.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  root_ = name.data();
  databases_ = root_ + "/databases";
  fs::create_directory(databases_);
  std::string ini = root_ + "/odbc.ini";
  {
    // The stream is scoped so the file is flushed and closed before the environment points at it;
    // the check after writing catches a failed open or write.
    std::ofstream out(ini);
    out << "[" << dataSource_ << "]\n"
        << "Driver = " << driverName() << "\n"
        << "Database = " << databases_ << "\n";
    if (!out) throw std::runtime_error("cannot write " + ini);
  }
  // Overwriting (1) makes the latest source the one the driver manager finds.
  setenv("ODBCSYSINI", VX_ODBC_SYSINI_DIR, 1);
  setenv("ODBCINI", ini.c_str(), 1);
}

OdbcTestSource::~OdbcTestSource() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string OdbcTestSource::driverName() { return VX_ODBC_DRIVER_NAME; }

void OdbcTestSource::run(std::string const& statement) const {
  Session s;
  check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &s.env), SQL_HANDLE_ENV, s.env, "SQLAllocHandle");
  // SQL_ATTR_ODBC_VERSION has to be set before a connection can be allocated on the environment.
  check(SQLSetEnvAttr(s.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
        s.env, "SQLSetEnvAttr");
  check(SQLAllocHandle(SQL_HANDLE_DBC, s.env, &s.dbc), SQL_HANDLE_ENV, s.env, "SQLAllocHandle");
  auto dsn = OdbcTest::wide(dataSource_);
  check(SQLConnectW(s.dbc, dsn.data(), SQL_NTS, nullptr, 0, nullptr, 0), SQL_HANDLE_DBC, s.dbc,
        "SQLConnect to " + dataSource_);
  // Set straight after connecting, so a later throw still disconnects in ~Session.
  s.connected = true;
  check(SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &s.stmt), SQL_HANDLE_DBC, s.dbc, "SQLAllocHandle");
  auto text = OdbcTest::wide(statement);
  check(SQLExecDirectW(s.stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, s.stmt, "'" + statement + "'");
}

void OdbcTestSource::createDatabase(std::string const& name) const {
  // Brackets the name and doubles each ']', so "a]b" becomes "[a]]b]".
  std::string bracketed = "[";
  for (char c : name) {
    bracketed += c;
    if (c == ']') bracketed += ']';
  }
  run("create database " + bracketed + "]");
}

}  // namespace VX
