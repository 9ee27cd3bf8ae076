// Entry points for handles, environment attributes and diagnostics.
#include "platform/odbc/Handles.h"
#include "platform/odbc/Text.h"

#include <algorithm>
#include <cstring>

using namespace VX::Odbc;

namespace {

// Erase-remove: drops every occurrence of item and keeps the rest in order; an absent item changes
// nothing.
template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Creates a handle under its parent and links it into the parent's list, which release and
// SQLEndTran walk. The output is set to SQL_NULL_HANDLE first, so each failure past the null check
// leaves it there.
SQLRETURN allocate(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
  if (!output) return SQL_ERROR;
  *output = SQL_NULL_HANDLE;
  switch (type) {
    // An environment has no parent diagnostics to report into, so a failed nothrow allocation is
    // just SQL_ERROR.
    case SQL_HANDLE_ENV: *output = new (std::nothrow) Environment(); return *output ? SQL_SUCCESS : SQL_ERROR;
    case SQL_HANDLE_DBC: {
      auto* env = static_cast<Environment*>(input);
      if (!env) return SQL_INVALID_HANDLE;
      return guarded(env->diag, [&]() -> SQLRETURN {
        auto* dbc = new Connection(env);
        // Linking lets SQLEndTran reach the connection and lets freeing the environment refuse
        // while it exists; the output is set only after the link succeeds.
        env->connections.push_back(dbc);
        *output = dbc;
        return SQL_SUCCESS;
      });
    }
    case SQL_HANDLE_STMT: {
      auto* dbc = static_cast<Connection*>(input);
      if (!dbc) return SQL_INVALID_HANDLE;
      return guarded(dbc->diag, [&]() -> SQLRETURN {
        // Statements need an open connection, else 08003.
        if (!dbc->server) throw SqlError("08003", 0, "Connection not open.");
        auto* stmt = new Statement(dbc);
        dbc->statements.push_back(stmt);
        *output = stmt;
        return SQL_SUCCESS;
      });
    }
    case SQL_HANDLE_DESC: {
      auto* dbc = static_cast<Connection*>(input);
      if (!dbc) return SQL_INVALID_HANDLE;
      return guarded(dbc->diag, [&]() -> SQLRETURN {
        // Explicit descriptors are refused with HYC00 once the parent handle is known.
        throw SqlError("HYC00", 0, "Optional feature not implemented: explicit descriptors.");
      });
    }
    default: return SQL_ERROR;
  }
}

// Frees a handle after unlinking it from its parent. An environment with connections or a
// connection still open is refused with HY010; its diagnostics are cleared first so that error is
// the only record.
SQLRETURN release(SQLSMALLINT type, SQLHANDLE handle) {
  if (!handle) return SQL_INVALID_HANDLE;
  switch (type) {
    case SQL_HANDLE_ENV: {
      auto* env = static_cast<Environment*>(handle);
      if (!env->connections.empty()) {
        env->diag.clear();
        env->diag.add("HY010", 0, "Function sequence error: connections are still allocated.");
        return SQL_ERROR;
      }
      delete env;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
      auto* dbc = static_cast<Connection*>(handle);
      if (dbc->server) {
        dbc->diag.clear();
        dbc->diag.add("HY010", 0, "Function sequence error: the connection is still open.");
        return SQL_ERROR;
      }
      // Unlinked before deletion so the environment's list never keeps a freed connection.
      removeFrom(dbc->env->connections, dbc);
      // A connection's statements go with it; they are not unlinked one by one since their list is
      // deleted too.
      for (Statement* s : dbc->statements) delete s;
      delete dbc;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
      auto* stmt = static_cast<Statement*>(handle);
      removeFrom(stmt->dbc->statements, stmt);
      delete stmt;
      return SQL_SUCCESS;
    }
    default: return SQL_ERROR;
  }
}

// Class and subclass origin as ODBC defines them: ODBC's own states, else the SQL standard's.
char const* origin(std::string const& state, bool subclass) {
  // IM states are ODBC's for class and subclass; otherwise the class is always the standard's and
  // only listed subclasses are ODBC's, e.g. 42S02 gives ISO 9075 and ODBC 3.0, HY010 gives ISO
  // 9075 for both.
  if (state.compare(0, 2, "IM") == 0) return "ODBC 3.0";
  if (!subclass) return "ISO 9075";
  static char const* const odbcStates[] = {"01S00", "01S01", "01S02", "01S06", "01S07", "07S01", "08S01", "21S01",
                                           "21S02", "25S01", "25S02", "25S03", "42S01", "42S02", "42S11", "42S12",
                                           "42S21", "42S22", "HY095", "HY097", "HY098", "HY099", "HY100", "HY101",
                                           "HY105", "HY107", "HY109", "HY110", "HY111", "HYT00", "HYT01"};
  for (char const* s : odbcStates)
    if (state == s) return "ODBC 3.0";
  return "ISO 9075";
}

// Truncation returns SQL_SUCCESS_WITH_INFO without adding a diagnostic record, so the records
// being read stay as they are.
SQLRETURN textField(std::string const& text, SQLPOINTER info, SQLSMALLINT length, SQLSMALLINT* lengthOut) {
  return copyOutBytesSmall(text, info, length, lengthOut) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

template <class T>
SQLRETURN numberField(T value, SQLPOINTER info) {
  if (info) std::memcpy(info, &value, sizeof value);
  return SQL_SUCCESS;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE* OutputHandle) {
  return allocate(HandleType, InputHandle, OutputHandle);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle) { return release(HandleType, Handle); }

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option) {
  auto* stmt = static_cast<Statement*>(StatementHandle);
  if (!stmt) return SQL_INVALID_HANDLE;
  // Dropping deletes the statement and its diagnostics, so it runs outside guarded, which reports
  // into them.
  if (Option == SQL_DROP) return release(SQL_HANDLE_STMT, stmt);
  return guarded(stmt->diag, [&]() -> SQLRETURN {
    switch (Option) {
      // Each option clears only its own part: closing keeps bindings and parameters.
      case SQL_CLOSE: stmt->close(); break;
      case SQL_UNBIND: stmt->bindings.clear(); break;
      case SQL_RESET_PARAMS: stmt->parameters.clear(); break;
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER StringLength) {
  return onHandle<Environment>(EnvironmentHandle, [&](Environment* env) -> SQLRETURN {
    // Integer attributes arrive in the pointer itself; the ODBC version is stored as given and
    // read back by SQLGetEnvAttr.
    auto value = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(Value));
    switch (Attribute) {
      case SQL_ATTR_ODBC_VERSION: env->version = value; return SQL_SUCCESS;
      case SQL_ATTR_OUTPUT_NTS:
        // Output strings are always null-terminated, so only SQL_TRUE is accepted.
        if (value != SQL_TRUE) throw SqlError("HYC00", 0, "Optional feature not implemented.");
        return SQL_SUCCESS;
      case SQL_ATTR_CONNECTION_POOLING:
      // Pooling settings are accepted and ignored; SQLGetEnvAttr reports pooling off and strict
      // matching.
      case SQL_ATTR_CP_MATCH: return SQL_SUCCESS;
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
  });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                SQLINTEGER BufferLength, SQLINTEGER* StringLength) {
  return onHandle<Environment>(EnvironmentHandle, [&](Environment* env) -> SQLRETURN {
    SQLINTEGER value = 0;
    switch (Attribute) {
      case SQL_ATTR_ODBC_VERSION: value = env->version; break;
      case SQL_ATTR_OUTPUT_NTS: value = SQL_TRUE; break;
      case SQL_ATTR_CONNECTION_POOLING: value = SQL_CP_OFF; break;
      case SQL_ATTR_CP_MATCH: value = SQL_CP_STRICT_MATCH; break;
      default: throw SqlError("HY092", 0, "Invalid attribute/option identifier.");
    }
    if (Value) std::memcpy(Value, &value, sizeof value);
    if (StringLength) *StringLength = sizeof value;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLWCHAR* Sqlstate,
                                 SQLINTEGER* NativeError, SQLWCHAR* MessageText, SQLSMALLINT BufferLength,
                                 SQLSMALLINT* TextLength) {
  // No diagnostics for the handle type and handle means an invalid handle.
  Diagnostics* diag = diagnosticsOf(HandleType, Handle);
  if (!diag) return SQL_INVALID_HANDLE;
  // Records count from 1; a number past the last, such as 3 with two records, is SQL_NO_DATA
  // rather than an error.
  if (RecNumber < 1 || BufferLength < 0) return SQL_ERROR;
  if (static_cast<size_t>(RecNumber) > diag->records.size()) return SQL_NO_DATA;
  DiagRecord const& r = diag->records[static_cast<size_t>(RecNumber - 1)];
  // Five state characters plus a terminator, hence the fixed 6.
  if (Sqlstate) copyOut(r.state, Sqlstate, 6, nullptr);
  if (NativeError) *NativeError = r.native;
  // A message that does not fit returns SQL_SUCCESS_WITH_INFO without a new record.
  return copyOutSmall(r.message, MessageText, BufferLength, TextLength) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber,
                                   SQLSMALLINT DiagIdentifier, SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                   SQLSMALLINT* StringLength) {
  Diagnostics* diag = diagnosticsOf(HandleType, Handle);
  if (!diag) return SQL_INVALID_HANDLE;
  // Header fields come first and ignore RecNumber; only the record fields below need a valid
  // record number.
  switch (DiagIdentifier) {
    case SQL_DIAG_NUMBER: return numberField(static_cast<SQLINTEGER>(diag->records.size()), DiagInfo);
    case SQL_DIAG_RETURNCODE: return numberField(diag->returnCode, DiagInfo);
    case SQL_DIAG_ROW_COUNT:
      // Row counts belong to statement handles; others get SQL_ERROR.
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      return numberField(diag->rowCount, DiagInfo);
    case SQL_DIAG_CURSOR_ROW_COUNT:
      if (HandleType != SQL_HANDLE_STMT) return SQL_ERROR;
      // The cursor row count is always reported as 0.
      return numberField(static_cast<SQLLEN>(0), DiagInfo);
    case SQL_DIAG_DYNAMIC_FUNCTION: return textField("", DiagInfo, BufferLength, StringLength);
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
      return numberField(static_cast<SQLINTEGER>(SQL_DIAG_UNKNOWN_STATEMENT), DiagInfo);
    default: break;
  }
  if (RecNumber < 1) return SQL_ERROR;
  if (static_cast<size_t>(RecNumber) > diag->records.size()) return SQL_NO_DATA;
  DiagRecord const& r = diag->records[static_cast<size_t>(RecNumber - 1)];
  switch (DiagIdentifier) {
    case SQL_DIAG_SQLSTATE: return textField(r.state, DiagInfo, BufferLength, StringLength);
    case SQL_DIAG_NATIVE: return numberField(r.native, DiagInfo);
    case SQL_DIAG_MESSAGE_TEXT: return textField(r.message, DiagInfo, BufferLength, StringLength);
    case SQL_DIAG_CLASS_ORIGIN: return textField(origin(r.state, false), DiagInfo, BufferLength, StringLength);
    case SQL_DIAG_SUBCLASS_ORIGIN: return textField(origin(r.state, true), DiagInfo, BufferLength, StringLength);
    case SQL_DIAG_CONNECTION_NAME: return textField("", DiagInfo, BufferLength, StringLength);
    case SQL_DIAG_SERVER_NAME: {
      // The server name is the connection's DSN, reached through the statement for statement
      // handles; other handle types get empty text.
      std::string server;
      if (HandleType == SQL_HANDLE_DBC)
        server = static_cast<Connection*>(Handle)->dsn;
      else if (HandleType == SQL_HANDLE_STMT)
        server = static_cast<Statement*>(Handle)->dbc->dsn;
      return textField(server, DiagInfo, BufferLength, StringLength);
    }
    // Column and row numbers are always reported unknown.
    case SQL_DIAG_COLUMN_NUMBER: return numberField(static_cast<SQLINTEGER>(SQL_COLUMN_NUMBER_UNKNOWN), DiagInfo);
    case SQL_DIAG_ROW_NUMBER: return numberField(static_cast<SQLLEN>(SQL_ROW_NUMBER_UNKNOWN), DiagInfo);
    default: return SQL_ERROR;
  }
}
}
