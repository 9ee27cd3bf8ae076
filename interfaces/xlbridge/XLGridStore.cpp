/*
 * Keeps worksheet tables in the named "xl" store that StoreFactory supplies, behind a single
 * factory-registered object. Every operation fetches that store afresh and treats its absence as
 * empty. Calls made while the add-in unloads therefore do nothing instead of failing.
 */
#include "interfaces/xlbridge/XLGridStore.h"

#include <utility>
#include <vector>

#include "dataservices/tabulary/StoreFactory.h"
#include "table/Except.h"

using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

VX_FACTORY_SINGLETON(XLGridStore, XLGridStore)

namespace {

Ptr<VX::TableStore> tables() { return StoreFactory::get("xl"); }

}  // namespace

XLGridStore::XLGridStore() = default;

XLGridStore::~XLGridStore() = default;

Ptr<XLGridStore> XLGridStore::get() {
  VX::Factory<XLGridStore>* registry = singleton();
  if (!registry || tables().isNull()) return Ptr<XLGridStore>();
  return registry->internalCreateClass("XL", -1);
}

Ptr<VX::Vendor<XLGridStore>> XLGridStore::notFound(Str const&, int) { return VX::makePtr<VX::Vendor<XLGridStore>>(); }

Status XLGridStore::add(XLMoniker const& handle, Ptr<Table> const& table) {
  if (table.isNull()) VX_THROW("Invalid pointer to table supplied");
  // Without a store the table is dropped and the result is still OK; the store's own status is
  // discarded.
  if (Ptr<VX::TableStore> store = tables()) store->add(handle.moniker(false), table).ignore();
  return Status();
}

Status XLGridStore::find(XLMoniker const& handle, Ptr<Table>& out) const {
  Str key = handle.moniker(false);
  Ptr<VX::TableStore> store = tables();
  if (store.isNull()) return Status() << key << " Not Found";
  return store->find(key, out);
}

Status XLGridStore::mark(XLMoniker const& from, XLMoniker const& to, bool copy) {
  Ptr<Table> table;
  Status status = find(from, table);
  if (!status.ok()) return status;
  Ptr<VX::TableStore> store = tables();
  Str fromKey = from.moniker(false);
  Str toKey = to.moniker(false);
  // The target is written before the source is removed, so the table keeps a stored share
  // throughout.
  store->add(toKey, table).ignore();
  // A move onto its own key keeps the table: removing it would lose the only entry.
  if (!copy && !(fromKey == toKey)) store->remove(fromKey).ignore();
  return status;
}

Status XLGridStore::clear(Str const& domain) {
  Ptr<VX::TableStore> store = tables();
  if (store.isNull()) return Status();
  std::vector<Str> doomed;
  // Keys are collected first and removed afterwards, since erasing inside this loop would
  // invalidate the iterator it walks. Each key is parsed with the empty qualifier, so no counter
  // number is drawn.
  for (auto const& entry : store->map())
    if (XLMoniker(entry.first, Str(), 0).domain() == domain) doomed.push_back(entry.first);
  for (Str const& key : doomed) store->remove(key).ignore();
  return Status();
}

Status XLGridStore::flush() {
  Ptr<VX::TableStore> store = tables();
  if (store.isNull()) return Status();
  VX::TableStore::Map released;
  released.swap(store->map());  // the store is empty before any table goes
  // The tables are released here, when released goes out of scope.
  return Status();
}

XLGridStoreClear::~XLGridStoreClear() {
  try {
    if (Ptr<XLGridStore> store = XLGridStore::get()) store->flush().ignore();
  } catch (...) {
    // Nothing may leave a destructor that runs while the add-in unloads.
  }
}
