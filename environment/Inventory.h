#pragma once
// The inventory: every library the environment knows of, the core libraries from the start and each plug-in
// library the loader has asked for, keyed by library name and revision.
#include "base/Status.h"
#include "base/Str.h"
#include "environment/Library.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Ptr.h"

VX_FACTORY_SINGLETON_DECLARE(VX::Library)

namespace VX {

class Table;

// Holds one library object; it makes nothing.
class VX_EXPORT LibraryVendor : public Vendor<Library> {
public:
  ~LibraryVendor() override;
  // Throws "Not implemented yet".
  Ptr<Library> create() override;
  // The held library; throws "No library Available" when there is none.
  Ptr<Library> instance() override;
  // A new, unloaded library of that name from the environment.
  virtual Status setLibrary(Str const& name, int revision);

private:
  friend class Inventory;
  Ptr<Library> m_library;
};

class VX_EXPORT Inventory : public Factory<Library> {
public:
  // Leaves the loaded libraries in the process (see Inventory.cpp).
  ~Inventory() override;

  // Enters a known library without loading it; the date is not used.
  static Status set(Str const& type, int revision, Str const& date, Ptr<Library> library);
  // The library of name and revision, entered (unloaded) when missing. The first argument is not read.
  // clear(name, revision), inherited, removes an entry (every entry for an empty name) and unloads nothing.
  static Ptr<Library> create(Str const&, Str const& name, int revision);
  // Unloads and forgets each loaded library matching name (ignoring case) and revision; an empty name matches
  // every library and always counts as a change to the plug-ins (PluginChanges). Always OK.
  static Status unload(Str const& name, int revision);
  // The table "Inventory", one item per library in key order under Type, Name, Release, Revision, Build,
  // Build Date, Copyright, Description, Interfaces, Location and Company.
  static Status list(Ptr<Table>& result);

private:
  friend class PluginRegistry;
  friend class Factory<Library>;

  // The registry, or null once its destruction has begun.
  static Inventory* instance();
  Ptr<Vendor<Library>> notFound(Str const& name, int revision) override;
  Status internalUnload(Str const& name, int revision);
  Status internalList(Ptr<Table>& result);
  using Factory<Library>::internalList;
};

}  // namespace VX
