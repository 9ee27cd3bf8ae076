#include "table/TableCopy.h"

#include <utility>
#include <vector>

#include "table/TableImplementation.h"
#include "table/TableThrow.h"
#include "table/TableWalk.h"

namespace VX {

namespace {

Ptr<Table> copyOnPath(Table const& table, TableWalk& path);

// The indices of source, each as long as it is, its nested tables copied, given to target.
void copyCells(TableImplementation const& source, Table& target, TableWalk& path) {
  std::vector<TableImplementation::Index> indices;
  indices.reserve(source.indices());
  for (std::size_t i = 0; i < source.indices(); ++i) {
    IndexView const cells = source.index(i);
    TableImplementation::Index copy;
    copy.reserve(cells.size());
    for (Cell const& cell : cells) {
      // A table cell of another maker may give no table: with nothing to copy below it, it is kept as it is.
      if (Cell::TableOf const nested = cell.tableOf())
        copy.emplace_back(copyOnPath(**nested, path));
      else
        copy.push_back(cell);  // cell values never change, so sharing is copying
    }
    indices.push_back(std::move(copy));
  }
  TableImplementation::fill(target, std::move(indices));
}

// Marks a storage as being copied for as long as the copy of it runs.
void enter(TableWalkStep& step, TableWalk const& path, TableImplementation const* storage) {
  if (!step.enter(storage))
    VX_TABLE_THROW(path.contains(storage) ? "Table contains itself and cannot be copied" : TableWalk::TooDeep);
}

Ptr<Table> copyOnPath(Table const& table, TableWalk& path) {
  TableImplementation const* const storage = table.storage();
  TableWalkStep step(path);
  enter(step, path, storage);
  Ptr<Table> copy = makePtr<Table>(table.name());
  if (storage) copyCells(*storage, *copy, path);
  Ptr<Table> const attributes = table.getAttributes();
  TableImplementation const* const held = attributes.isNull() ? nullptr : attributes->storage();
  if (held) {
    Ptr<Table> copied = makePtr<Table>(attributes->name());
    // Attributes without cells hold no table: they take no step down the walk.
    if (held->items() != 0) {
      TableWalkStep attributeStep(path);
      enter(attributeStep, path, held);
      copyCells(*held, *copied, path);
    }
    copy->setAttributes(copied);
  }
  return copy;
}

}  // namespace

Ptr<Table> deepCopy(Table const& table) {
  TableWalk path;
  return copyOnPath(table, path);
}

}  // namespace VX
