#pragma once
// A count of the changes to what the plug-ins offer: a plug-in library loaded or unloaded, the loader's locations
// set, or a request to unload plug-ins (the add-in's Flush makes one even when none is loaded). What a process keeps
// about its plug-ins stays good while the count is where it was when that was made.
#include <cstdint>

#include "include/Export.h"

namespace VX {

class VX_EXPORT PluginChanges {
public:
  static std::uint64_t count();
  // Moves the count on.
  static void note();
};

}  // namespace VX
