#pragma once
// The storages on the way down a depth-first walk through nested tables. A table that contains itself, directly
// or deeper, meets its own storage again on the way down; every walk that follows nested tables keeps one, so
// that such a table ends the walk with a failure instead of running away. The identity of a table is its
// storage (Table::storage()).
//
// The walks recurse once per level, so the way down is also bounded: a table nested deeper than MaxDepth ends
// the walk with the failure TooDeep instead of overflowing the stack.
#include <cstddef>
#include <vector>

#include "include/Export.h"

namespace VX {

class Table;
class TableImplementation;

class VX_EXPORT TableWalk {
public:
  // The deepest way down a walk follows; TooDeep names it.
  static constexpr std::size_t MaxDepth = 1000;

  // False when the storage is already on the way down, or when the way down already holds MaxDepth storages;
  // otherwise it is added. refusal() then tells which.
  bool enter(TableImplementation const* storage);
  bool enter(Table const& table);
  // Takes the storage entered last off the way down.
  void leave() { path.pop_back(); }
  bool contains(TableImplementation const* storage) const;
  // The number of storages on the way down.
  std::size_t depth() const noexcept { return path.size(); }
  // The message of the last refused enter: Recurs or TooDeep (Recurs before any refusal).
  char const* refusal() const noexcept { return refused; }
  // The message of a walk stopped by a table that contains itself.
  static char const* const Recurs;
  // The message of a walk stopped by a table nested deeper than MaxDepth: "Tables nested deeper than 1000
  // levels".
  static char const* const TooDeep;

private:
  std::vector<TableImplementation const*> path;
  char const* refused = Recurs;
};

// Takes what it entered off the walk on scope exit, whatever ends the step.
class TableWalkStep {
public:
  explicit TableWalkStep(TableWalk& walk) : walk(walk) {}
  ~TableWalkStep() {
    for (; entered; --entered) walk.leave();
  }
  TableWalkStep(TableWalkStep const&) = delete;
  TableWalkStep& operator=(TableWalkStep const&) = delete;

  // As TableWalk::enter; what entered is left again when the step ends.
  template <class Storage>
  bool enter(Storage const& storage) {
    if (!walk.enter(storage)) return false;
    ++entered;
    return true;
  }
  char const* refusal() const noexcept { return walk.refusal(); }

private:
  TableWalk& walk;
  int entered = 0;
};

}  // namespace VX
