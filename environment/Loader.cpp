// The plug-in loader behind a factory miss, the build stamp of a registration, and the listing of plug-in files.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Inventory.h"
#include "environment/Library.h"
#include "environment/Logs.h"
#include "environment/PluginChanges.h"
#include "environment/PluginScope.h"
#include "include/LibraryFactory.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace VX {

namespace {

// Names reach the loader from data files and worksheet arguments; only plain names may become a file name.
bool plainName(Str const& name) {
  if (name.empty()) return false;
  for (char c : name.str()) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

// A listing of plug-in files and vendors as it was answered, and what it was made from.
struct Listing {
  std::uint64_t changes = 0;
  Str directory;
  std::vector<Str> vendors;
  Ptr<Table> table;
};

std::map<Str, Listing>& listings() {
  static std::map<Str, Listing> kept;
  return kept;
}

std::mutex& listingsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Sends the failure to log "VX" at level 2 and throws it.
[[noreturn]] void refuse(Str const& text, char const* file, int line) {
  Status status;
  status.set(text, Status::error, -1);
  Report report(status, file, line);
  Logs::send("VX", report, 2).ignore();
  throw Except(report);
}

}  // namespace

Ptr<IVendor> PluginRegistry::load(Str const& typeText, Str const& name, int revision) {
  Str kind = shortKindName(typeText);
  Str libraryName = name + kind;
  if (!plainName(name))
    refuse(
        Str("Failed to load library : ") + libraryName + " - a library name holds only letters, digits and underscores",
        __FILE__, __LINE__);

  Ptr<Library> library = Inventory::create(Str(), libraryName, revision);
  if (library.isNull()) refuse(Str("Failed to load library : ") + libraryName, __FILE__, __LINE__);
  // An entry of another type is a core library the inventory knows from the start (PathEndPoint for end point
  // "Path"): a request must neither load a file into it nor drop it when the load fails.
  if (!library->type().empty() && library->type() != kind)
    refuse(Str("Failed to load library : ") + libraryName + " - a core library is not loaded as a plug-in", __FILE__,
           __LINE__);

  Status status;
  try {
    Str directory = Environment::instance().internalGetLocation(kind, libraryName, revision, "Primary");
    status = library->load(directory, revision);
  } catch (Except const& error) {
    status = error.report;
    // The next request starts again with a new library object. Only this entry goes: the failed library holds
    // no module, and an unload by name (which ignores case) would also unload a loaded plug-in whose name differs
    // from this one only in case, while objects made by its code live on.
    Inventory::clear(libraryName, revision);
  }

  if (status.ok()) {
    int release = -1, fileRevision = -1, build = -1;
    Str interfaces, copyright, description, location, company;
    library->getVersionInfo(release, fileRevision, build, interfaces, copyright, description, location, company)
        .ignore();
    library->revision(fileRevision);
  }

  Ptr<IVendor> vendor;
  if (status.ok()) {
    // The plug-in's registration object ran while the file loaded.
    VendorStore* store = vendors(typeText);
    if (store) vendor = store->find(registrationKey(name, revision));
    if (vendor.isNull()) {
      library->unload().ignore();
      status << "Library " << libraryName
             << " loaded but not registered. Check Library name matches dll name. Unloading ... ";
    }
  }
  if (!status.ok())
    refuse(Str("Failed to load library : ") + libraryName + " - " + status.message(false), __FILE__, __LINE__);

  library->type(kind);
  return vendor;
}

Status PluginRegistry::admit(Str const& typeText, Str const& key) noexcept {
  // Runs inside a plug-in's static set-up: nothing may escape from here.
  try {
    PluginScope::Current const scope = PluginScope::current();
    VendorStore* store = vendors(typeText);
    if (!scope.active || scope.unloading || !store || !store->contains(key)) return Status();
    Status refused;
    refused.set(Str("Library ") + scope.path + " registers " + shortKindName(typeText) + " " + key +
                    ", which another library registered first: refused",
                Status::error, -1);
    Logs::send("VX", Report(refused, __FILE__, __LINE__), 2).ignore();
    return refused;
  } catch (...) {
    return Status::makeError(Str("Registration refused"));
  }
}

bool PluginRegistry::releases(Str const& typeText, Str const& key) noexcept {
  try {
    PluginScope::Current const scope = PluginScope::current();
    if (!scope.active || !scope.unloading) return true;
    VendorStore* store = vendors(typeText);
    return store && store->contains(key) && store->owner(key) == scope.owner;
  } catch (...) {
    return false;
  }
}

void PluginRegistry::registered(Str const& typeText, Str const& name, int revision, Str const& buildDate) {
  // Runs inside a plug-in's static set-up: nothing may escape from here.
  try {
    PluginScope::Current const scope = PluginScope::current();
    VendorStore* store = vendors(typeText);
    Str const key = registrationKey(name, revision);
    if (scope.active && !scope.unloading && store && store->contains(key)) store->own(key, scope.owner);
    Ptr<Library> library = Inventory::create(Str(), name + shortKindName(typeText), revision);
    if (!library.isNull()) library->compilationDate(buildDate);
  } catch (...) {
  }
}

Status PluginRegistry::enumerate(Str const& typeText, Str const& kind, Str const& filePattern, Ptr<Table>& result) {
  Environment const& environment = Environment::instance();
  Str directory = environment.internalGetLocation(kind, filePattern, -1, "Primary");
  std::vector<Str> keys;
  if (VendorStore* store = vendors(typeText)) store->keys(keys);

  // A listing is read once per process: again only when the plug-ins changed or the vendors registered differ.
  std::lock_guard<std::mutex> lock(listingsMutex());
  Listing& kept = listings()[typeText + "\n" + kind + "\n" + filePattern];
  std::uint64_t const changes = PluginChanges::count();
  if (!kept.table.isNull() && kept.changes == changes && kept.directory == directory && kept.vendors == keys) {
    result = deepCopy(*kept.table);
    return Status();
  }
  kept.table.reset();

  Str pattern = filePattern.empty() ? Str("*") + shortKindName(typeText) : filePattern;
  std::vector<Str> files;
  Status status =
      Environment::listDirectoryContents(files, directory, pattern, environment.suffix, false, false, false, false);
  if (!status.ok()) return status;
  Ptr<Table> listing;
  status = Environment::listFiles(files, directory, listing);
  if (!status.ok()) return status;

  // One File/Version pair per registered vendor; a key without revision has no version.
  Ptr<Table> registered = makePtr<Table>();
  for (Str const& key : keys) {
    std::string const& text = key.str();
    std::size_t slash = text.find('/');
    Str file = Str(text.substr(0, slash)) + kind;
    Cell version = slash == std::string::npos ? Cell(Str()) : Cell(Str(text.substr(slash + 1)));
    registered->at(Str("File"), npos) = Cell(file);
    registered->at(Str("Version"), npos) = version;
  }
  // Files first, then the vendors; a vendor whose row equals a file's is listed once.
  Ptr<Table> appended;
  status = listing->append(Ptr<Table const>(registered), appended, true, true);
  result = appended;
  if (status.ok() && !appended.isNull()) kept = Listing{changes, directory, std::move(keys), deepCopy(*appended)};
  return status;
}

}  // namespace VX
