#include <unordered_set>
#include <vector>

#include "table/Table.h"

namespace VX {

// Depth first, with a stack of its own so that a table nested any depth is checked without one call per level:
// meeting a storage that is still on the current path is a cycle. A storage met again elsewhere (the same nested
// table in several places) is fine and is not walked twice.
bool Table::check() const {
  if (data.isNull()) return true;
  struct Step {
    TableImplementation const* storage;
    std::size_t index;
    std::size_t item;
  };
  std::vector<Step> path{{data.get(), 0, 0}};
  std::unordered_set<TableImplementation const*> onPath{data.get()}, done;
  while (!path.empty()) {
    Step& step = path.back();
    TableImplementation const& storage = *step.storage;
    TableImplementation const* next = nullptr;
    while (!next && step.index < storage.indices()) {
      IndexView const cells = storage.index(step.index);
      if (step.item >= cells.size()) {
        ++step.index;
        step.item = 0;
        continue;
      }
      Cell const& cell = cells[step.item++];
      if (cell.isA() != TableCell) continue;
      Ptr<Table> nested;
      cell.get(nested).ignore();
      TableImplementation const* found = nested.isNull() ? nullptr : nested->data.get();
      if (!found || done.count(found)) continue;
      if (onPath.count(found)) return false;
      next = found;
    }
    if (next) {
      onPath.insert(next);
      path.push_back({next, 0, 0});  // step is not used again before it is back on top
      continue;
    }
    onPath.erase(step.storage);
    done.insert(step.storage);
    path.pop_back();
  }
  return true;
}

}  // namespace VX
