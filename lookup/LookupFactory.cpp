/*
 * Keeps one process-wide lookup registry and fronts it with static calls: each fetches the
 * registry through instance() and forwards to the base factory's internal register, deregister,
 * create or list step. When instance() yields null, registering and deregistering return a default
 * Status, create returns an empty pointer, and list returns a table holding only its placeholder.
 */
#include "lookup/LookupFactory.h"

#include <stdexcept>
#include <vector>

namespace LK {

using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

namespace {

// Cleared when the registry's destruction begins; a plain bool so it can still be read afterwards.
bool g_lookupAlive = false;

}  // namespace

LookupFactory::LookupFactory() = default;

LookupFactory::~LookupFactory() = default;

LookupFactory* LookupFactory::instance() {
  static VX::SingletonHolder<LookupFactory> holder(g_lookupAlive);
  return g_lookupAlive ? &holder.object : nullptr;
}

Status LookupFactory::registerVendor(Str const& name, int revision, Ptr<VX::Vendor<Table>> vendor) {
  // Checked before instance(), so an empty vendor throws a standard exception, not VX::Except,
  // even when the registry is gone.
  if (vendor.isNull()) throw std::runtime_error("Empty Pointer");
  LookupFactory* factory = instance();
  return factory ? factory->internalRegister(name, revision, vendor) : Status();
}

Status LookupFactory::deRegisterVendor(Str const& name, int revision) {
  LookupFactory* factory = instance();
  return factory ? factory->internalDeRegister(name, revision) : Status();
}

Ptr<Table> LookupFactory::create(Str const& name, Str const&) {
  LookupFactory* factory = instance();
  return factory ? factory->internalCreateObject(name, -1) : Ptr<Table>();
}

Ptr<Table> LookupFactory::list() {
  Ptr<Table> types = VX::makePtr<Table>(Str("Lookup Tables"));
  Str const index("Types");
  types->at(index, 0);  // the index is there even when nothing is registered
  std::vector<Str> keys;
  if (LookupFactory* factory = instance()) factory->internalList(keys).ignore();
  for (Str const& key : keys) types->at(index, VX::npos) = VX::Cell(key);
  return types;
}

}  // namespace LK
