// Machine and user settings kept as string values in the registry store.
#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "platform/registry/Registry.h"
#include "table/Except.h"

namespace VX {

namespace {

Reg::Hive hiveRoot(Environment::HiveType hive) {
  switch (hive) {
    case Environment::LocalMachine: return Reg::Hive::Machine;
    case Environment::CurrentUser: return Reg::Hive::User;
    case Environment::ClassesRoot: return Reg::Hive::Classes;
  }
  Status status;
  status.set(Str("Hive Type '") + Str::asString(static_cast<int>(hive)) + "'not found", Status::error, -1);
  throw Except(Report(status, __FILE__, __LINE__));
}

// The registry's separator: key paths keep "\" on every platform.
Str keyAndName(Str const& key, Str const& name) { return key + "\\" + name; }

// Write diagnostics go to log "XS"; Logs ignores them once it is being torn down.
void logWrite(Str const& text) {
  Status status;
  status.set(text, Status::OK, -1);
  Logs::send("XS", Report(status, __FILE__, __LINE__), 5).ignore();
}

// A hive that cannot be read is named with its file and line, in the message and in the log.
Str hiveProblem(int code) {
  if (code != Reg::BadDatabase || Reg::badHiveReason().empty()) return Str();
  Str text = Str("The registry hive ") + Str(Reg::badHiveReason());
  Status status;
  status.set(text, Status::error, code);
  Logs::send("XS", Report(status, __FILE__, __LINE__), 1).ignore();
  return Str(" - ") + text;
}

}  // namespace

Status Environment::readStateVariable(HiveType hive, Str const& key, Str const& name, Str& value,
                                      Str const& defaultValue) {
  Status status;
  Reg::Hive root = hiveRoot(hive);
  Reg::Key opened;
  int code = Reg::openKey(root, key.str(), Reg::Access::Read, opened);
  if (code == Reg::Ok) {
    // A setting is read whole, whatever its length; a missing value reads as the default.
    std::string text;
    code = Reg::queryValue(opened, name.str(), text);
    if (code == Reg::BadDatabase) {
      status << "Unable to read key " << keyAndName(key, name) << " in registry" << hiveProblem(code);
      return status;
    }
    value = code == Reg::Ok ? Str(std::move(text)) : defaultValue;
    return status;
  }
  Str const problem = hiveProblem(code);
  if (hive == LocalMachine) {
    status = readStateVariable(CurrentUser, key, name, value, defaultValue);
    if (!status.ok() && !problem.empty() && status.text.str().find(problem.str()) == std::string::npos)
      status.text.append(problem);
    return status;
  }
  status << "Unable to find key " << keyAndName(key, name) << " in registry" << problem;
  return status;
}

Status Environment::readStateVariable(Str const& key, Str const& name, Str& value, Str const& defaultValue) {
  return readStateVariable(LocalMachine, key, name, value, defaultValue);
}

Status Environment::readStateVariable(Str const&, Str const&, int&, int) {
  return Status::makeError("Not Implemented");
}

Status Environment::setStateVariable(HiveType hive, Str const& key, Str const& name, Str const& value, bool view32) {
  Status status;
  Reg::Hive root = hiveRoot(hive);
  Reg::Key opened;
  int code = Reg::openKey(root, key.str(), Reg::Access::Write, opened);
  if (code != Reg::Ok) {
    status << "Unable to access key " << keyAndName(key, name) << " in registry" << hiveProblem(code);
  } else {
    logWrite(Str("Adding '") + value + "' to key " + name + " in " + key);
    code = Reg::setValue(opened, name.str(), value.str());
    logWrite(Str("Returned ") + Str::asString(code));
    if (code != Reg::Ok) status << "Key " << keyAndName(key, name) << " not set in registry" << hiveProblem(code);
  }
  // The machine's failure is the one reported when the user's key cannot be written either.
  if (!status.ok() && hive == LocalMachine && setStateVariable(CurrentUser, key, name, value, view32).ok())
    status.clear();
  return status;
}

Status Environment::removeStateVariable(HiveType hive, Str const& key, Str const& name, bool) {
  Status status;
  Reg::Hive root = hiveRoot(hive);
  Reg::Key opened;
  int code = Reg::openKey(root, key.str(), Reg::Access::Write, opened);
  if (code != Reg::Ok) {
    status << "Unable to access key " << keyAndName(key, name) << " in registry - return code " << code
           << hiveProblem(code);
    return status;
  }
  code = Reg::deleteValue(opened, name.str());
  if (code != Reg::Ok) status << "Key " << keyAndName(key, name) << " not removed from registry - return code " << code;
  return status;
}

}  // namespace VX
