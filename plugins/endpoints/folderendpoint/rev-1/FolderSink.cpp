/*
 * Names a file sink folder/name.suffix, joined with the environment's separator; an empty suffix
 * still leaves the trailing dot.
 */
#include "plugins/endpoints/folderendpoint/rev-1/FolderSink.h"

#include <string>

#include "environment/Environment.h"

namespace VX {

FolderSink::FolderSink(Str const& folder, Str const& name, Str const& suffix) {
  Str path(folder);
  path.append(Environment::PathSeparator).append(name).append('.').append(suffix);
  setName(path);
}

FolderSink::~FolderSink() = default;

}  // namespace VX
