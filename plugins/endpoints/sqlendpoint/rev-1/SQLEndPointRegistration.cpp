// OdbcEndPoint.1: while the library loads, every log of the process is sent to sql.log in the maker's log
// folder of the user's local application data (when it opens) and log "SQL" is raised to level 5; then the end
// point registers.
// While the library unloads the end point is taken away again.
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/sqlendpoint/rev-1/SQLEndPoint.h"

namespace VX {

namespace {

constexpr int Revision = 1;
constexpr char BuildStamp[] = "2020/11/18 19:33:08";

// Nothing may escape a library load: each step keeps its status and the load carries on.
Str appDataLocation() {
  try {
    return Environment::getUserMachineAppDataLocation();
  } catch (...) {
    return Str();
  }
}

// Without an application-data folder, or when sql.log cannot be opened, the logs stay where they are and log
// "SQL" says why.
Status redirectLogs(Str const& appData) {
  try {
    Status moved = appData.empty()
                       ? Status::makeError(Str("No application-data folder for sql.log"))
                       : Logs::setStream(Str(), appData + "/" + Environment::CompanyName() + "/Logs", Str("sql"));
    if (!moved.ok()) Logs::send(Str("SQL"), Report(moved, Str("sqlendpoint"), __LINE__), 2).ignore();
    return moved;
  } catch (...) {
    return Status::makeError(Str("Unable to redirect the logs to sql.log"));
  }
}

Status raiseSqlLog() {
  try {
    return Logs::setLevel(Str("SQL"), 5);
  } catch (...) {
    return Status::makeError(Str("Unable to set the level of log SQL"));
  }
}

Str const AppDataLocation = appDataLocation();
Status const LogsRedirected = redirectLogs(AppDataLocation);
Status const SqlLogRaised = raiseSqlLog();

PluginRegistration<EndPoint, SQLEndPoint> registration("Odbc", Revision, BuildStamp);

}  // namespace

}  // namespace VX
