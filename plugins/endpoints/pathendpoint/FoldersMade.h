#pragma once
// The folders a save makes on its way to its files. They are noted before they are made, as those missing on
// the way to a folder; unless the record is kept, they are removed when it ends, deepest first and each only
// while it is empty, so a failed save leaves none of its own folders behind, and never removes one that was
// there before or one that another save has filled meanwhile.
#include <utility>
#include <vector>

#include "base/Str.h"

namespace VX {

class FoldersMade {
public:
  explicit FoldersMade(std::vector<Str> made = {}) : folders(std::move(made)) {}
  FoldersMade(FoldersMade const&) = delete;
  FoldersMade& operator=(FoldersMade const&) = delete;
  // Removes the folders noted unless kept. Never throws.
  ~FoldersMade();

  // The folders missing on the way to the path, outermost first: those a folder creation would make.
  static std::vector<Str> missing(Str const& path);
  // Notes the folders missing on the way to the path, before the caller makes them.
  void note(Str const& path);
  // The folders stay.
  void keep() noexcept { kept = true; }

private:
  std::vector<Str> folders;  // outermost first
  bool kept = false;
};

}  // namespace VX
