#include "plugins/endpoints/pathendpoint/FoldersMade.h"

#include "environment/Environment.h"
#include "plugins/endpoints/pathendpoint/EditionLock.h"

namespace VX {

FoldersMade::~FoldersMade() {
  if (kept) return;
  // A folder that holds anything (another save's file, or one that was not this save's) stays, and so do
  // its parents; so do those left when memory runs out on the way. So does one another save holds: a save that
  // took the edition lock on a folder this one made goes on in it, and its lock would order nothing once the
  // folder were gone.
  try {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
      EditionLock free;
      if (free.tryTake(*folder) && free.holds(*folder)) Environment::removeDirectory(*folder).ignore();
    }
  } catch (...) {
  }
}

}  // namespace VX
