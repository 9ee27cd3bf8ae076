#include <map>

#include "environment/PluginScope.h"
#include "include/LibraryFactory.h"

namespace VX {

namespace {

// Cleared when the stores' destruction begins; a plain bool so it can still be read afterwards.
bool g_storesAlive = false;

std::map<Str, VendorStore>* allStores() {
  static SingletonHolder<std::map<Str, VendorStore>> stores(g_storesAlive);
  return g_storesAlive ? &stores.object : nullptr;
}

}  // namespace

VendorStore* PluginRegistry::vendors(Str const& typeText) {
  std::map<Str, VendorStore>* stores = allStores();
  return stores ? &(*stores)[typeText] : nullptr;
}

std::map<Str, VendorStore>* PluginScope::stores() { return allStores(); }

}  // namespace VX
