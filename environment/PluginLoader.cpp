// What the plug-in factories ask of the loader and the inventory. Until the loader exists a miss fails as a
// plain factory miss does, a registration records nothing beyond its vendor, and there is no file listing.
#include "LibraryFactory.h"

namespace VX {

Ptr<IVendor> PluginRegistry::load(Str const& typeText, Str const& name, int revision) {
  VX_THROW(Str("Entry not found for ") + name + ":revision " + Str::asString(revision) + " in Factory<" + typeText +
           ">");
}

void PluginRegistry::registered(Str const&, Str const&, int, Str const&) {}

Status PluginRegistry::enumerate(Str const&, Str const&, Str const&, Ptr<Table>&) {
  return Status("Plug-in listing not available", Status::error, -1);
}

}  // namespace VX
