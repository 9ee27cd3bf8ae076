#include "table/Table.h"

namespace VX {

bool Table::check() const {
  if (data.isNull()) return true;
  Path path;
  std::unordered_set<TableImplementation const*> done;
  return checkStorage(*data, path, done);
}

// Depth first: meeting a storage that is still on the current path is a cycle. A storage met again
// elsewhere (the same nested table in several places) is fine and is not walked twice.
bool Table::checkStorage(TableImplementation const& storage, Path& path,
                         std::unordered_set<TableImplementation const*>& done) {
  if (path.contains(&storage)) return false;
  if (done.count(&storage)) return true;
  path.enter(&storage);
  for (std::size_t i = 0; i < storage.indices(); ++i) {
    for (Cell const& cell : storage.index(i)) {
      if (cell.isA() != TableCell) continue;
      Ptr<Table> nested;
      cell.get(nested).ignore();
      if (!nested->data.isNull() && !checkStorage(*nested->data, path, done)) return false;
    }
  }
  path.leave();
  done.insert(&storage);
  return true;
}

}  // namespace VX
