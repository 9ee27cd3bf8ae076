#pragma once
// For tests of loading and unloading: where a built plug-in lies and whether the process has a file loaded.
#include <dlfcn.h>

#include <string>

#include "environment/Environment.h"

namespace VX::testing {

// The plug-in module `file` (without its suffix) in the environment's plug-in location.
inline std::string locatedPlugin(std::string const& file) {
  return std::string(Environment::getPluginLocation().str()) + "/" + file + "." + VX_PLUGIN_SUFFIX;
}

// Whether the process has the file loaded; asks without loading it.
inline bool isLoaded(std::string const& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);  // NOLOAD still took a reference
  return true;
}

}  // namespace VX::testing
