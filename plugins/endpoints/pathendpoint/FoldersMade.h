#pragma once
// The folders a save makes on its way to its files: while the record lives, those that folder creation makes
// on this thread (Environment::FoldersMadeHere). Unless the record is kept, they are removed when it ends,
// deepest first and each only while it is empty and no save holds it (as its table's edition lock), so a failed
// save leaves none of its own folders behind, and never removes one that was there before, one that another save
// made, one that another save has filled, or one another save holds while it has yet to fill it.
#include <utility>
#include <vector>

#include "base/Str.h"
#include "environment/Environment.h"

namespace VX {

class FoldersMade {
public:
  // Starts with the folders given (made before, outermost first).
  explicit FoldersMade(std::vector<Str> made = {}) : folders(std::move(made)), recording(folders) {}
  FoldersMade(FoldersMade const&) = delete;
  FoldersMade& operator=(FoldersMade const&) = delete;
  // Removes the folders noted unless kept. Never throws.
  ~FoldersMade();

  // The folders stay.
  void keep() noexcept { kept = true; }

private:
  std::vector<Str> folders;  // outermost first
  Environment::FoldersMadeHere recording;
  bool kept = false;
};

}  // namespace VX
