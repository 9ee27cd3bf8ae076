/*
 * Keeps one process-wide StoreFactory in a static holder that is given the g_storesAlive flag, and
 * serves named table stores from it. Once that flag is false, registry() answers null and get()
 * returns an empty pointer.
 */
#include "dataservices/tabulary/StoreFactory.h"

namespace {

// Cleared when the registry's destruction begins; a plain bool so it can still be read afterwards.
bool g_storesAlive = false;

}  // namespace

StoreFactory::StoreFactory() = default;

StoreFactory::~StoreFactory() = default;

StoreFactory* StoreFactory::registry() {
  static VX::SingletonHolder<StoreFactory> holder(g_storesAlive);
  return g_storesAlive ? &holder.object : nullptr;
}

StoreFactory& StoreFactory::instance() { return *registry(); }

template <>
VX_EXPORT VX::Factory<VX::TableStore>* VX::Factory<VX::TableStore>::singleton() {
  // Base factory code reaches this same registry.
  return StoreFactory::registry();
}

VX::Ptr<VX::TableStore> StoreFactory::get(VX::Str const& name) {
  StoreFactory* factory = registry();
  return factory ? factory->internalCreateClass(name, -1) : VX::Ptr<VX::TableStore>();
}

VX::Ptr<VX::Vendor<VX::TableStore>> StoreFactory::notFound(VX::Str const&, int) {
  return VX::makePtr<VX::Vendor<VX::TableStore>>();
}
