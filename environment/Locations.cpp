// Where plug-ins are loaded from, the user's folders and name, and links inside paths.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Library.h"
#include "environment/PluginChanges.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

namespace {

// Enough for any sensible chain of links; a longer one is taken as a loop.
constexpr int MaxLinkExpansions = 32;

[[noreturn]] void fail(Str const& text, char const* file, int line) {
  throw Except(Report(Status::makeError(text), file, line));
}

// A criteria table "Filter" with one index: the key, then the value and the empty text.
Ptr<Table const> criteria(Str const& key, Cell const& value) {
  Ptr<Table> table = makePtr<Table>(Str("Filter"));
  table->at(key, 1) = value;
  table->at(key, 2) = Cell(Str(""));
  return Ptr<Table const>(table);
}

// A folder from the environment when it names one absolutely (XDG ignores relative values).
char const* absoluteVariable(char const* name) {
  char const* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

char const* nonEmptyVariable(char const* name) {
  char const* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The home folder of the password database, empty when there is none.
std::string passwordHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::string();
  return found->pw_dir;
}

// The folder that stands for a known folder: the XDG variable, else the home's default subfolder; when no home
// is set, the profile folder itself ($HOME, then the password database's home).
Str knownFolderLocation(char const* variable, char const* homeSubfolder) {
  if (char const* folder = absoluteVariable(variable)) return Str(folder);
  if (char const* home = nonEmptyVariable("HOME")) return Str(home) + "/" + homeSubfolder;
  std::string profile = passwordHome();
  if (!profile.empty()) return Str(profile);
  fail("Unable to find application data location", __FILE__, __LINE__);
}

}  // namespace

Environment::Environment() : suffix(VX_PLUGIN_SUFFIX) {
  Str configured;
  Str const builtIn(VX_DEFAULT_PLUGIN_DIR);
  Status status = readStateVariable(LocalMachine, Str("Software\\") + CompanyName() + "\\Plugins", "PluginDirectory",
                                    configured, builtIn);
  // Without a setting the build's folder applies, never one relative to the current directory.
  if (!status.ok() || configured.empty()) configured = builtIn;
  // The setting names the parent folder, with its separator at the end; the plug-ins live in Protocols.
  pluginLocation = configured + "Protocols";
}

Environment::Environment(Environment const& other) = default;
Environment& Environment::operator=(Environment const& other) = default;
Environment::~Environment() = default;

Environment& Environment::instance() {
  static Environment environment;
  return environment;
}

Str const& Environment::getPluginLocation() { return instance().pluginLocation; }

Status Environment::setLoadLibraryLocation(Ptr<Table const> const& table) {
  instance().loadLibraryLocation = table;
  PluginChanges::note();
  return Status();
}

Str Environment::getLoadLibraryLocation(Str const& type, Str const& name, int revision, Str const& role) {
  return instance().internalGetLocation(type, name, revision, role);
}

Str Environment::internalGetLocation(Str const& type, Str const& name, int revision, Str const&) const {
  if (loadLibraryLocation.isNull()) return pluginLocation;
  // Include-mode filters, one per criterion given: rows equal to the value come first, then rows blank there,
  // so the last criterion given decides the first row.
  Ptr<Table const> working = loadLibraryLocation;
  auto narrow = [&](char const* key, Cell const& value) {
    Ptr<Table> filtered;
    if (!working->filter(criteria(key, value), filtered, true, false).ok() || filtered.isNull()) return false;
    working = Ptr<Table const>(filtered);
    return true;
  };
  if (!type.empty() && !narrow("Type", Cell(type))) return pluginLocation;
  if (!name.empty() && !narrow("Name", Cell(name))) return pluginLocation;
  if (revision >= 0 && !narrow("Revision", Cell(static_cast<double>(revision)))) return pluginLocation;
  if (working->items() < 2) return pluginLocation;
  Str location;
  working->at(Str("Location"), 1).get(location, 0).ignore();
  // An empty location means the plug-in location, never the current directory.
  return location.empty() ? pluginLocation : location;
}

Ptr<Library> Environment::getLibrary(Str const& name) { return instance().library(name); }

Ptr<Library> Environment::library(Str const& name) const {
  Ptr<WinLibrary> library = makePtr<WinLibrary>();
  library->name(name);
  library->suffix(suffix);
  return Ptr<Library>(library);
}

Str Environment::getUserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry;
  passwd* found = nullptr;
  int code = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
  if (code == 0 && found && found->pw_name && *found->pw_name) return Str(found->pw_name);
  if (char const* user = nonEmptyVariable("USER")) return Str(user);
  if (code == 0) code = ENOENT;
  fail(Str("Unable to access user name : error code ") + Str::asString(code), __FILE__, __LINE__);
}

Str Environment::getUserAppDataLocation() { return knownFolderLocation("XDG_CONFIG_HOME", ".config"); }

Str Environment::getUserMachineAppDataLocation() { return knownFolderLocation("XDG_DATA_HOME", ".local/share"); }

Status Environment::expandedPath(Str const& path, Str& expanded) {
  static std::string const marker = ".lnk";
  Status status;
  std::string s = path.str();
  int expansions = 0;
  // The search starts again on each expanded text, so a target inside another link is expanded in turn.
  for (std::size_t at = s.find(marker); at != std::string::npos && status.ok(); at = s.find(marker)) {
    Str link(s.substr(0, at + marker.size()));
    if (++expansions > MaxLinkExpansions) {
      status << "Unresolved link at " << link << " with error " << ELOOP;
      break;
    }
    Str target;
    status = resolveLink(link, target);
    if (status.ok()) {
      expanded = target + Str(s.substr(at + marker.size()));
      s = expanded.str();
    }
  }
  expanded = Str(s);
  return status;
}

// A shell link is a symbolic link here; a relative target is taken from the link's folder.
Status Environment::resolveLink(Str const& link, Str& target) {
  Status status;
  std::string buffer(4096, '\0');
  ssize_t length = ::readlink(link.data(), buffer.data(), buffer.size());
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
    status << "Unresolved link at " << link << " with error " << (length < 0 ? errno : ENAMETOOLONG);
    return status;
  }
  buffer.resize(static_cast<std::size_t>(length));
  if (!buffer.empty() && buffer[0] != PathSeparator) {
    std::string const& text = link.str();
    std::size_t slash = text.rfind(PathSeparator);
    if (slash != std::string::npos) buffer = text.substr(0, slash + 1) + buffer;
  }
  target = Str(std::move(buffer));
  return status;
}

Status Environment::getDefaultStreamDetails(Str& protocol, Str& endPoint, int& protocolRevision,
                                            int& endPointRevision) {
  protocol = "PlainText";
  endPoint = "Folder";
  protocolRevision = 2;
  endPointRevision = 1;
  return Status();
}

}  // namespace VX
