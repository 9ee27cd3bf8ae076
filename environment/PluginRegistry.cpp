#include <map>

#include "include/LibraryFactory.h"

namespace VX {

namespace {

// Cleared when the stores' destruction begins; a plain bool so it can still be read afterwards.
bool g_storesAlive = false;

}  // namespace

VendorStore* PluginRegistry::vendors(Str const& typeText) {
  static SingletonHolder<std::map<Str, VendorStore>> stores(g_storesAlive);
  if (!g_storesAlive) return nullptr;
  return &stores.object[typeText];
}

}  // namespace VX
