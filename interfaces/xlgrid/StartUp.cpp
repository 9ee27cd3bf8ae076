// What the add-in sets up while its file loads, in this order, before the host calls any entry point; the
// objects go, in reverse order, when the file unloads. The catalogue's records are made in Catalogue.cpp.
#include <cfenv>
#include <cstdint>

#include "base/Status.h"
#include "base/Str.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "interfaces/xlbridge/XLGridStore.h"

namespace {

using VX::Environment;
using VX::Logs;
using VX::Status;
using VX::Str;

// Empties the add-in's table store when the file unloads, so every stored table is released while the code that
// made it is still there.
XLGridStoreClear const storeClear;

// The add-in's calculations would like to round toward zero, but on this platform that mode also changes how
// every number is printed and read back, which would corrupt saved tables: the request is taken as refused and
// the thread keeps rounding to nearest. The outcome of reading the mode is kept, as it always was, and never used.
std::int32_t readFloatingPointMode() {
  std::fenv_t mode;
  std::fegetenv(&mode);
  return std::fegetenv(&mode);
}

std::int32_t const floatingPointOutcome = readFloatingPointMode();

// The user's local application-data folder; empty when there is none, and then the logs stay where they are.
Str logBaseLocation() {
  try {
    return Environment::getUserMachineAppDataLocation();
  } catch (...) {
    return Str();
  }
}

Str const logBase = logBaseLocation();

// Every log, present and future, appends to xlGrid.log under the maker's folder. A folder or file that cannot be
// made or written leaves the logs on their default stream.
Status redirectLogs() {
  try {
    if (logBase.empty()) return Status();
    Str const directory =
        Str(logBase).append(Environment::PathSeparator).append(Environment::CompanyName()).append("/Logs");
    return Logs::setStream("", directory, "xlGrid");
  } catch (...) {
    return Status();
  }
}

Status const streamOutcome = redirectLogs();

// The add-in's own log, made now with the stream above, one level more talkative than the default.
Status raiseLogLevel() {
  try {
    return Logs::setLevel("XL", 5);
  } catch (...) {
    return Status();
  }
}

Status const levelOutcome = raiseLogLevel();

}  // namespace
