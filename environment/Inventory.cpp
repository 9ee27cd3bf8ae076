#include "environment/Inventory.h"

#include <vector>

#include "environment/Environment.h"
#include "environment/PluginChanges.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

namespace {

// Cleared when the inventory's destruction begins; a plain bool so it can still be read afterwards.
bool g_inventoryAlive = false;

void appendItem(Table& table, char const* key, Cell const& cell) { table.at(Str(key), npos) = cell; }

}  // namespace

// LibraryVendor

LibraryVendor::~LibraryVendor() = default;

Ptr<Library> LibraryVendor::create() { VX_THROW("Not implemented yet"); }

Ptr<Library> LibraryVendor::instance() {
  if (m_library.isNull()) VX_THROW("No library Available");
  return m_library;
}

Status LibraryVendor::setLibrary(Str const& name, int) {
  m_library = Environment::getLibrary(name);
  return Status();
}

// Inventory

// The inventory goes when the process ends or this library unloads. Loaded plug-ins are then left in place:
// they hold this library, so unloading the last of them would unmap this very code while it still runs; the
// process's end finishes them in their turn.
Inventory::~Inventory() {
  std::vector<Str> keys;
  Factory<Library>::internalList(keys).ignore();
  for (Str const& key : keys) {
    Ptr<IVendor> found = store() ? store()->find(key) : Ptr<IVendor>();
    Ptr<LibraryVendor> vendor = found.dynamicCast<LibraryVendor>();
    if (!vendor.isNull() && !vendor->m_library.isNull()) vendor->m_library->abandon();
  }
}

Inventory* Inventory::instance() {
  static SingletonHolder<Inventory> holder(g_inventoryAlive);
  return g_inventoryAlive ? &holder.object : nullptr;
}

template <>
VX_EXPORT Factory<Library>* Factory<Library>::singleton() {
  return Inventory::instance();
}

Ptr<Vendor<Library>> Inventory::notFound(Str const& name, int revision) {
  Ptr<LibraryVendor> vendor = makePtr<LibraryVendor>();
  Status status = vendor->setLibrary(name, revision);
  if (!status.ok()) throw Except(Report(status, __FILE__, __LINE__));
  vendor->name(name);
  vendor->revision(revision);
  return Ptr<Vendor<Library>>(vendor);
}

Status Inventory::set(Str const& type, int revision, Str const&, Ptr<Library> library) {
  Inventory* inventory = instance();
  if (!inventory || library.isNull()) return Status();
  library->type(type);
  // The module path has no revision part: <directory>/vx.so.
  library->location(Environment::instance().internalGetLocation(type, library->name(), revision, "Primary"), -1)
      .ignore();
  Ptr<LibraryVendor> vendor = makePtr<LibraryVendor>();
  vendor->m_library = library;
  return inventory->internalRegister(library->name(), revision, Ptr<Vendor<Library>>(vendor));
}

Ptr<Library> Inventory::create(Str const&, Str const& name, int revision) {
  Inventory* inventory = instance();
  return inventory ? inventory->internalCreateClass(name, revision) : Ptr<Library>();
}

Status Inventory::unload(Str const& name, int revision) {
  // A request to unload every library starts again from the plug-in files, even when none is loaded.
  if (name.empty()) PluginChanges::note();
  Inventory* inventory = instance();
  return inventory ? inventory->internalUnload(name, revision) : Status();
}

Status Inventory::list(Ptr<Table>& result) {
  Inventory* inventory = instance();
  if (!inventory) {
    result = makePtr<Table>(Str("Inventory"));
    return Status();
  }
  return inventory->internalList(result);
}

Status Inventory::internalUnload(Str const& name, int revision) {
  std::vector<Str> keys;  // a copy: entries go while the walk goes on
  Factory<Library>::internalList(keys).ignore();
  for (Str const& key : keys) {
    Str libraryName;
    int libraryRevision = -1;
    nameFromKey(key, libraryName, libraryRevision);
    Ptr<IVendor> found = store() ? store()->find(key) : Ptr<IVendor>();
    Ptr<Vendor<Library>> vendor = found.dynamicCast<Vendor<Library>>();
    if (vendor.isNull()) continue;
    bool matches = name.empty() || (name.compare(libraryName, true) == 0 && revision == libraryRevision);
    if (!matches) continue;
    Ptr<Library> library = vendor->instance();
    if (!library->isLoaded()) continue;  // the core libraries stay
    library->unload().ignore();
    if (store()) store()->erase(key);
  }
  return Status();
}

Status Inventory::internalList(Ptr<Table>& result) {
  Ptr<Table> table = makePtr<Table>(Str("Inventory"));
  std::vector<Str> keys;
  Factory<Library>::internalList(keys).ignore();
  for (Str const& key : keys) {
    Ptr<IVendor> found = store() ? store()->find(key) : Ptr<IVendor>();
    Ptr<Vendor<Library>> vendor = found.dynamicCast<Vendor<Library>>();
    if (vendor.isNull()) continue;
    Ptr<Library> library = vendor->instance();
    int release = -1, revision = -1, build = -1;
    Str interfaces, copyright, description, location, company;
    Status status =
        library->getVersionInfo(release, revision, build, interfaces, copyright, description, location, company);
    appendItem(*table, "Type", Cell(library->type()));
    appendItem(*table, "Name", Cell(library->name()));
    appendItem(*table, "Release", status.ok() ? Cell(static_cast<double>(release)) : Cell(status));
    appendItem(*table, "Revision", Cell(static_cast<double>(revision)));
    appendItem(*table, "Build", Cell(static_cast<double>(build)));
    appendItem(*table, "Build Date", Cell(library->compilationDate()));
    appendItem(*table, "Copyright", Cell(copyright));
    appendItem(*table, "Description", Cell(description));
    appendItem(*table, "Interfaces", Cell(interfaces));
    appendItem(*table, "Location", Cell(location));
    appendItem(*table, "Company", Cell(company));
  }
  result = table;
  return Status();
}

namespace {

// The core libraries are known from the start and never loaded by the environment. A static initialiser must
// not throw out of the library's load.
Status enterCore(char const* name) {
  try {
    return Inventory::set("Varnelt", -1, "BUILD_DATE", Environment::getLibrary(name));
  } catch (Except const& error) {
    return error.report;
  } catch (...) {
    return Status::makeError("Unable to enter core library");
  }
}

Status const coreVx = enterCore("vx");
Status const corePathEndPoint = enterCore("PathEndPoint");
Status const coreEnvironment = enterCore("Environment");
Status const coreStream = enterCore("Stream");
Status const coreLookup = enterCore("Lookup");

}  // namespace

}  // namespace VX
