#include "plugins/endpoints/sqlendpoint/rev-1/OdbcReport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"

namespace VX::Odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide text is UTF-16");

namespace {
Str narrowed(SQLWCHAR const* text) { return Utf16::narrow(reinterpret_cast<char16_t const*>(text)); }
}  // namespace

Status report(short returnCode, std::size_t handleType, void* handle) {
  Status result;
  unsigned short code = static_cast<unsigned short>(returnCode);
  if (code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO) return result;
  bool anyText = false;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLWCHAR message[512] = {0};
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLGetDiagRecW(static_cast<SQLSMALLINT>(handleType), handle, record, state, &native, message, 512, &length);
    if (rc != SQL_NO_DATA && length > 0) {
      message[511] = 0;
      result << narrowed(message) << "\n";
      anyText = true;
    }
    if (rc != SQL_SUCCESS) break;
  }
  // Without a record a failed call would pass for success.
  if (!anyText && returnCode != SQL_NO_DATA)
    result << "ODBC call failed with return code " << static_cast<int>(returnCode);
  return result;
}

Status statementDiagnostics(void* statement) {
  Status result;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLWCHAR message[2000] = {0};
    SQLRETURN rc = SQLGetDiagRecW(SQL_HANDLE_STMT, statement, record, state, &native, message, 2000, nullptr);
    // A message longer than the buffer arrives cut, with information; keep what arrived.
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    state[5] = 0;
    message[1999] = 0;
    // The driver's text, then its state and native code apart from it.
    if (record > 1) result << "; ";
    result << narrowed(message) << " (SQLSTATE " << narrowed(state) << ", native error " << static_cast<int>(native)
           << ")";
  }
  return result;
}

}  // namespace VX::Odbc
