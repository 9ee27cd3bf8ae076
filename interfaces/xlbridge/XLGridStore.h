#pragma once
// The add-in's table store: every table a worksheet function hands out by handle, kept in the named store "xl"
// under the handle without its time. Tables are shared, never copied.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "table/Ptr.h"
#include "table/Table.h"

class XLGridStore;

namespace VX {
template <>
struct FactoryKind<XLGridStore> {
  static constexpr char const* typeText = "class XLGridStore";
};
}  // namespace VX

VX_FACTORY_SINGLETON_DECLARE(XLGridStore)

class VX_EXPORT XLGridStore : public VX::Factory<XLGridStore> {
public:
  XLGridStore();
  XLGridStore(XLGridStore const&) = delete;
  XLGridStore& operator=(XLGridStore const&) = delete;
  ~XLGridStore() override;

  // The one store object every caller shares; empty once the registry or the "xl" store is gone (process exit).
  static VX::Ptr<XLGridStore> get();

  // Stores the table itself under handle.moniker(false), replacing what stood there. An empty pointer throws
  // Except "Invalid pointer to table supplied".
  VX::Status add(XLMoniker const& handle, VX::Ptr<VX::Table> const& table);
  // OK with out sharing the stored table, or the error key + " Not Found" with out unchanged.
  VX::Status find(XLMoniker const& handle, VX::Ptr<VX::Table>& out) const;
  // Stores the table found under from also under to (replacing) and, unless copy is set, drops it from from.
  // The result is the find's: an absent from stores nothing.
  VX::Status mark(XLMoniker const& from, XLMoniker const& to, bool copy);
  // Drops every entry whose key, read as a handle, has this domain: an empty domain takes the keys with the
  // empty qualifier and those whose qualifier does not parse. Always OK.
  VX::Status clear(VX::Str const& domain);
  // Drops every entry, each table released by the module that made it. Always OK.
  VX::Status flush();

protected:
  // Any name: a new default vendor, whose one store object is then shared.
  VX::Ptr<VX::Vendor<XLGridStore>> notFound(VX::Str const& name, int revision) override;
};

// Empties the add-in's store when it is destroyed (the add-in keeps a static one, so unloading empties the
// store); does nothing once the registries are gone.
class VX_EXPORT XLGridStoreClear {
public:
  XLGridStoreClear() = default;
  XLGridStoreClear(XLGridStoreClear const&) = delete;
  XLGridStoreClear& operator=(XLGridStoreClear const&) = delete;
  ~XLGridStoreClear();
};
