#pragma once
// ODBC return codes and diagnostics as statuses, shared by the end point and its sink.
#include <cstddef>

#include "base/Status.h"
#include "base/Str.h"

namespace VX::Odbc {

// OK for success and success with information (and for "no data"); otherwise the message of every
// diagnostic record of the handle, each followed by "\n". The state code and the native number are left out.
// A failure that leaves no diagnostic text is still an error.
Status report(short returnCode, std::size_t handleType, void* handle);

// After a failed execution: the message of each record of the statement followed by "(SQLSTATE S, native
// error N)", records separated by "; "; OK when there is no record.
Status statementDiagnostics(void* statement);

}  // namespace VX::Odbc
