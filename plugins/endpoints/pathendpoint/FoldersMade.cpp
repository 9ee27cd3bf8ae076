#include "plugins/endpoints/pathendpoint/FoldersMade.h"

#include "environment/Environment.h"

namespace VX {

FoldersMade::~FoldersMade() {
  if (kept) return;
  // A folder that holds anything (another save's file, or one that was not this save's) stays, and so do
  // its parents; so do those left when memory runs out on the way.
  try {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
      Environment::removeDirectory(*folder).ignore();
  } catch (...) {
  }
}

}  // namespace VX
