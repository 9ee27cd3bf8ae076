// vxreg: writes and reads the file-backed registry for set-up and tests. The system itself never creates keys;
// this tool does, so a test can lay out the registry it expects before its process starts.
#include "platform/registry/Registry.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

using namespace VX::Reg;

// The usage exit status, kept apart from the statuses 1, 2 and 5 that fail returns.
constexpr int UsageExit = 64;

void usage() {
  std::cerr << "usage: vxreg COMMAND ...\n"
               "  create HIVE KEY              create a key and its missing parents\n"
               "  set HIVE KEY NAME VALUE      set a string value, creating the key when missing\n"
               "  get HIVE KEY NAME            print a value followed by a newline\n"
               "  delete HIVE KEY NAME         delete a value\n"
               "  delete-key HIVE KEY          delete a key with everything below it\n"
               "  list HIVE [KEY]              print a key and everything below it in the hive's text form\n"
               "  reset                        remove the hive files of $VX_REGISTRY_DIR (refused without it)\n"
               "HIVE is machine, user or classes (or HKLM, HKCU, HKCR); KEY parts are separated by '\\';\n"
               "NAME '@' or '' is the key's default value.\n"
               "Exit status: 0 done, 2 no such key or value, 5 access denied, 1 other failure, 64 usage.\n";
}

// Accepts each hive's long name or its abbreviation in any case; on false, hive is left unchanged.
bool parseHive(std::string const& text, Hive& hive) {
  char const* c = text.c_str();
  if (!strcasecmp(c, "machine") || !strcasecmp(c, "HKLM"))
    hive = Hive::Machine;
  else if (!strcasecmp(c, "user") || !strcasecmp(c, "HKCU"))
    hive = Hive::User;
  else if (!strcasecmp(c, "classes") || !strcasecmp(c, "HKCR"))
    hive = Hive::Classes;
  else
    return false;
  return true;
}

// Both '@' and an empty argument become the empty name, which is the key's default value.
std::string valueName(std::string const& arg) { return arg == "@" ? std::string() : arg; }

// Prints the failing step, the numeric code and its name; NotFound and AccessDenied are returned
// as the exit status themselves, any other code becomes 1.
int fail(std::string const& what, int code) {
  std::cerr << "vxreg: " << what << ": " << code << " " << codeName(code);
  // A hive that cannot be read is named with its file and line, as the system names it.
  if (code == BadDatabase && !badHiveReason().empty()) std::cerr << " - The registry hive " << badHiveReason();
  std::cerr << "\n";
  return code == NotFound || code == AccessDenied ? code : 1;
}

// Appends key and everything below it to out in the hive's text form, depth-first in enumKeys
// order, stopping at the first error; a key is printed only when it has a path or values, so the
// empty root prints nothing while named keys without values still get a header.
int list(Key const& key, std::string& out) {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> children;
  int rc = enumValues(key, values);
  if (rc == Ok) rc = enumKeys(key, children);
  if (rc != Ok) return rc;
  if (!key.path().empty() || !values.empty()) {
    out += "[" + key.path() + "]\n";
    for (auto const& [name, data] : values)
      out += (name.empty() ? std::string("@") : VX::Reg::quoted(name)) + "=" + VX::Reg::quoted(data) + "\n";
    out += "\n";
  }
  for (std::string const& child : children) {
    Key sub;
    // Each child is opened relative to key, and its header shows its full path, as the list test
    // expects.
    if ((rc = openKey(key, child, Access::Read, sub)) != Ok || (rc = list(sub, out)) != Ok) return rc;
  }
  return Ok;
}

int reset() {
  char const* dir = std::getenv("VX_REGISTRY_DIR");
  // An empty value is refused like a missing one.
  if (!dir || !*dir) {
    std::cerr << "vxreg: reset needs VX_REGISTRY_DIR, so that it never touches a real registry\n";
    return 1;
  }
  for (Hive hive : {Hive::Machine, Hive::User, Hive::Classes}) {
    std::string file = hiveFile(hive);
    std::error_code ec;
    std::filesystem::remove_all(file, ec);  // a folder put in the hive's place by an earlier run goes too
    // The lock file is removed only after the hive went; absent files set no error in either call,
    // so a hive that was never made is not a failure.
    if (!ec) std::filesystem::remove(file + ".lock", ec);
    if (ec) {
      std::cerr << "vxreg: cannot remove " << file << ": " << ec.message() << "\n";
      return 1;
    }
  }
  return 0;
}

int run(int argc, char** argv) {
  // The comma operator prints the usage and returns 64.
  if (argc < 2) return usage(), UsageExit;
  std::string command = argv[1];
  int args = argc - 2;
  // reset takes no hive, so it is matched before the hive is parsed; reset with arguments ends as
  // a usage error.
  if (command == "reset" && args == 0) return reset();

  Hive hive;
  if (args < 1 || !parseHive(argv[2], hive)) return usage(), UsageExit;
  // Without a key argument, as in "list HIVE", the path is empty: the hive's root.
  std::string keyPath = args >= 2 ? argv[3] : "";
  int rc;
  Key key;
  if (command == "create" && args == 2) {
    if ((rc = createKey(hive, keyPath)) != Ok) return fail("cannot create key " + keyPath, rc);
  } else if (command == "set" && args == 4) {
    // set creates the key and its missing parents first, so a value can be set on a key that did
    // not exist.
    if ((rc = createKey(hive, keyPath)) != Ok) return fail("cannot create key " + keyPath, rc);
    if ((rc = openKey(hive, keyPath, Access::Write, key)) != Ok) return fail("cannot open key " + keyPath, rc);
    if ((rc = setValue(key, valueName(argv[4]), argv[5])) != Ok) return fail("cannot set " + std::string(argv[4]), rc);
  } else if (command == "get" && args == 3) {
    std::string value;
    if ((rc = openKey(hive, keyPath, Access::Read, key)) != Ok) return fail("cannot open key " + keyPath, rc);
    if ((rc = queryValue(key, valueName(argv[4]), value)) != Ok) return fail("cannot read " + std::string(argv[4]), rc);
    std::cout << value << "\n";
  } else if (command == "delete" && args == 3) {
    if ((rc = openKey(hive, keyPath, Access::Write, key)) != Ok) return fail("cannot open key " + keyPath, rc);
    if ((rc = deleteValue(key, valueName(argv[4]))) != Ok) return fail("cannot delete " + std::string(argv[4]), rc);
  } else if (command == "delete-key" && args == 2) {
    if ((rc = deleteKey(hive, keyPath)) != Ok) return fail("cannot delete key " + keyPath, rc);
  } else if (command == "list" && (args == 1 || args == 2)) {
    std::string out;
    if ((rc = openKey(hive, keyPath, Access::Read, key)) != Ok) return fail("cannot open key " + keyPath, rc);
    if ((rc = list(key, out)) != Ok) return fail("cannot list key " + keyPath, rc);
    std::cout << out;
  } else {
    return usage(), UsageExit;
  }
  std::cout.flush();
  // A failed write to stdout turns a done command into exit 1.
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
