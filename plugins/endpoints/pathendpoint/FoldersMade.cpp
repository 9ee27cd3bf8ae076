#include "plugins/endpoints/pathendpoint/FoldersMade.h"

#include <algorithm>
#include <string>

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

std::vector<Str> FoldersMade::missing(Str const& path) {
  std::vector<Str> found;
  std::string text = path.str();
  while (!text.empty() && !Environment::checkExistence(Str(text))) {
    found.push_back(Str(text));
    std::size_t const separator = text.rfind(Environment::PathSeparator);
    if (separator == std::string::npos) break;
    text.erase(separator);
  }
  std::reverse(found.begin(), found.end());
  return found;
}

void FoldersMade::note(Str const& path) {
  std::vector<Str> more = missing(path);
  folders.insert(folders.end(), more.begin(), more.end());
}

}  // namespace VX
