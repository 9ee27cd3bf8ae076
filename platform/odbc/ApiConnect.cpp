// Entry points for connecting, connection attributes and transactions.
#include "platform/odbc/Handles.h"
#include "platform/odbc/Text.h"

#include <odbcinst.h>

#include <charconv>
#include <cstring>
#include <map>

using namespace VX::Odbc;

namespace {

// The folder of the data source's databases, from its Database= entry in odbc.ini.
std::string folderOf(std::string const& dsn) {
  // A missing entry leaves the empty default, which open turns into 08001.
  char buffer[4096] = {};
  SQLGetPrivateProfileString(dsn.c_str(), "Database", "", buffer, sizeof buffer, "odbc.ini");
  return buffer;
}

// The data source's Timeout= entry in odbc.ini; empty when it has none.
std::string timeoutOf(std::string const& dsn) {
  char buffer[64] = {};
  SQLGetPrivateProfileString(dsn.c_str(), "Timeout", "", buffer, sizeof buffer, "odbc.ini");
  return buffer;
}

// A "Timeout" connection attribute: whole seconds.
void setTimeout(Connection* dbc, std::string const& text) {
  // Empty text leaves the connection timeout as it was.
  if (text.empty()) return;
  SQLUINTEGER seconds = 0;
  // The whole text must be digits within SQLUINTEGER's range: "30" sets 30 seconds, while "30s", "
  // 30", "-1" or an overflowing value raise HY024.
  auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size())
    throw SqlError("HY024", 0, "Invalid attribute value: Timeout=" + text + ".");
  dbc->connectionTimeout = seconds;
}

void open(Connection* dbc, std::string const& dsn, std::string folder, std::string const& timeout = {}) {
  // A handle that is already connected is refused with 08002 before anything changes.
  if (dbc->server) throw SqlError("08002", 0, "Connection name in use.");
  setTimeout(dbc, timeout.empty() ? timeoutOf(dsn) : timeout);
  if (folder.empty()) folder = folderOf(dsn);
  if (folder.empty()) throw SqlError("08001", 0, "The data source '" + dsn + "' names no database folder (Database=).");
  auto server = std::make_unique<Server>(folder);
  // Attributes set while disconnected are applied to the new server here.
  server->setAutocommit(dbc->autocommit);
  server->setBusyTimeout(dbc->connectionTimeout);
  server->setReadOnly(dbc->readOnly);
  // Stored only once the server exists; SQLDriverConnectW reads dsn and folder back for its output
  // string.
  dbc->server = std::move(server);
  dbc->dsn = dsn;
  dbc->folder = folder;
}

// key=value pairs separated by ";", a value optionally in braces ("}}" inside stands for "}").
std::map<std::string, std::string> attributes(std::string const& text) {
  std::map<std::string, std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    // Text with no further '=' ends parsing, so "DSN=a;junk" yields only dsn.
    if (eq == std::string::npos) break;
    std::string key = text.substr(i, eq - i);
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    std::string value;
    i = eq + 1;
    if (i < text.size() && text[i] == '{') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '}') {
          if (i + 1 < text.size() && text[i + 1] == '}') {
            value += '}';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      // Anything after the closing brace up to the next ';' is skipped.
      size_t semi = text.find(';', i);
      i = semi == std::string::npos ? text.size() : semi + 1;
    } else {
      size_t semi = text.find(';', i);
      value = text.substr(i, semi == std::string::npos ? std::string::npos : semi - i);
      i = semi == std::string::npos ? text.size() : semi + 1;
    }
    out[foldCase(key)] = value;
  }
  return out;
}

// Inverse of the brace rule in attributes: a value holding ';', '{', '}' or '=' is wrapped in
// braces with each '}' doubled, so x;}y becomes {x;}}y}; other values pass unchanged.
std::string braced(std::string const& value) {
  if (value.find_first_of(";{}=") == std::string::npos) return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

SQLRETURN putText(std::string const& text, SQLPOINTER value, SQLLEN bytes, SQLLEN* lengthOut, Diagnostics& diag) {
  // Text that does not fit the byte buffer adds a 01004 warning and returns SQL_SUCCESS_WITH_INFO.
  if (copyOutBytes(text, value, bytes, lengthOut)) return SQL_SUCCESS;
  diag.add("01004", 0, "String data, right truncated.");
  return SQL_SUCCESS_WITH_INFO;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLConnectW(SQLHDBC ConnectionHandle, SQLWCHAR* ServerName, SQLSMALLINT NameLength1,
                              SQLWCHAR* UserName, SQLSMALLINT NameLength2, SQLWCHAR* Authentication,
                              SQLSMALLINT NameLength3) {
  return onHandle<Connection>(ConnectionHandle, [&](Connection* dbc) -> SQLRETURN {
    // Only the server name is used; user name and authentication are not read, and folder and
    // timeout come from odbc.ini.
    open(dbc, narrow(ServerName, NameLength1), {});
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC ConnectionHandle, SQLHWND WindowHandle, SQLWCHAR* InConnectionString,
                                    SQLSMALLINT StringLength1, SQLWCHAR* OutConnectionString, SQLSMALLINT BufferLength,
                                    SQLSMALLINT* StringLength2Ptr, SQLUSMALLINT DriverCompletion) {
  return onHandle<Connection>(ConnectionHandle, [&](Connection* dbc) -> SQLRETURN {
    auto attrs = attributes(narrow(InConnectionString, StringLength1));
    // Keys missing from the string read as empty through operator[], which sends open to odbc.ini
    // for them.
    open(dbc, attrs["dsn"], attrs["database"], attrs["timeout"]);
    // The output is rebuilt from what open stored, not echoed: DSN=a with folder /d gives
    // "DSN=a;Database=/d;".
    std::string out = "DSN=" + braced(dbc->dsn) + ";Database=" + braced(dbc->folder) + ";";
    // With no output buffer nothing is reported as truncated.
    if (!copyOutSmall(out, OutConnectionString, BufferLength, StringLength2Ptr) && OutConnectionString) {
      dbc->diag.add("01004", 0, "String data, right truncated.");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle) {
  return onHandle<Connection>(ConnectionHandle, [&](Connection* dbc) -> SQLRETURN {
    // Cursors are closed while the server still exists, then the server is released.
    dbc->closeCursors();
    // Work not committed is rolled back as the databases close.
    dbc->server.reset();
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType) {
  // A null handle has no diagnostics to record into.
  if (!Handle) return SQL_INVALID_HANDLE;
  bool commit = CompletionType == SQL_COMMIT;
  if (HandleType == SQL_HANDLE_ENV) {
    auto* env = static_cast<Environment*>(Handle);
    // On an environment the completion type is not checked: anything but SQL_COMMIT rolls back
    // each connection.
    return guarded(env->diag, [&]() -> SQLRETURN {
      for (Connection* dbc : env->connections) dbc->endTransaction(commit);
      return SQL_SUCCESS;
    });
  }
  // Any other handle type fails without a diagnostic.
  if (HandleType != SQL_HANDLE_DBC) return SQL_ERROR;
  auto* dbc = static_cast<Connection*>(Handle);
  return guarded(dbc->diag, [&]() -> SQLRETURN {
    if (CompletionType != SQL_COMMIT && CompletionType != SQL_ROLLBACK)
      throw SqlError("HY012", 0, "Invalid transaction operation code.");
    dbc->endTransaction(commit);
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER StringLength) {
  return onHandle<Connection>(ConnectionHandle, [&](Connection* dbc) -> SQLRETURN {
    // Integer attributes arrive in the pointer itself, so the value is read from Value's bits;
    // StringLength is not read.
    auto value = static_cast<SQLUINTEGER>(reinterpret_cast<SQLULEN>(Value));
    switch (Attribute) {
      case SQL_ATTR_AUTOCOMMIT:
        // While connected, cursors are closed before the mode changes; the flag is stored either
        // way for the next open.
        if (dbc->server) {
          dbc->closeCursors();
          dbc->server->setAutocommit(value == SQL_AUTOCOMMIT_ON);
        }
        dbc->autocommit = value == SQL_AUTOCOMMIT_ON;
        return SQL_SUCCESS;
      // Only stored; open uses connectionTimeout, not this, as the busy timeout.
      case SQL_ATTR_LOGIN_TIMEOUT: dbc->loginTimeout = value; return SQL_SUCCESS;
      case SQL_ATTR_CONNECTION_TIMEOUT:
        dbc->connectionTimeout = value;
        if (dbc->server) dbc->server->setBusyTimeout(value);
        return SQL_SUCCESS;
      case SQL_ATTR_ACCESS_MODE:
        dbc->readOnly = value == SQL_MODE_READ_ONLY;
        if (dbc->server) dbc->server->setReadOnly(dbc->readOnly);
        return SQL_SUCCESS;
      case SQL_ATTR_QUIET_MODE:
      case SQL_ATTR_PACKET_SIZE:
      // Accepted and ignored, so reading SQL_ATTR_METADATA_ID back gives SQL_FALSE.
      case SQL_ATTR_METADATA_ID: return SQL_SUCCESS;
      case SQL_ATTR_TXN_ISOLATION:
        // Any level but serializable gets a 01S02 warning and the level stays serializable, as
        // SQLGetConnectAttrW reports.
        if (value != SQL_TXN_SERIALIZABLE) {
          dbc->diag.add("01S02", 0, "Option value changed: transactions are serializable.");
          return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
  });
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
  return onHandle<Connection>(ConnectionHandle, [&](Connection* dbc) -> SQLRETURN {
    SQLUINTEGER value = 0;
    switch (Attribute) {
      case SQL_ATTR_AUTOCOMMIT: value = dbc->autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF; break;
      case SQL_ATTR_LOGIN_TIMEOUT: value = dbc->loginTimeout; break;
      case SQL_ATTR_CONNECTION_TIMEOUT: value = dbc->connectionTimeout; break;
      case SQL_ATTR_ACCESS_MODE: value = dbc->readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE; break;
      case SQL_ATTR_TXN_ISOLATION: value = SQL_TXN_SERIALIZABLE; break;
      // A handle with no server reports itself dead.
      case SQL_ATTR_CONNECTION_DEAD: value = dbc->server ? SQL_CD_FALSE : SQL_CD_TRUE; break;
      case SQL_ATTR_AUTO_IPD: value = SQL_FALSE; break;
      case SQL_ATTR_METADATA_ID: value = SQL_FALSE; break;
      case SQL_ATTR_CURRENT_CATALOG: {
        SQLLEN full = 0;
        // The current catalog is always empty text, copied as bytes; its full length is narrowed
        // to SQLINTEGER for StringLength.
        SQLRETURN rc = putText("", Value, BufferLength, &full, dbc->diag);
        if (StringLength) *StringLength = static_cast<SQLINTEGER>(full);
        return rc;
      }
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
    if (Value) std::memcpy(Value, &value, sizeof value);
    if (StringLength) *StringLength = sizeof value;
    return SQL_SUCCESS;
  });
}
}
