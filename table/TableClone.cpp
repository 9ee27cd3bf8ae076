#include "table/AlgebraRules.h"
#include "table/Table.h"
#include "table/TableThrow.h"

namespace VX {

namespace {

// Marks a storage as being copied for as long as the copy of it runs. Each cell gets a copy of its own, so a
// table that many cells share is copied again at each: beyond TableWalk::MaxVisits such copies the walk stops.
class OnPath {
public:
  OnPath(TableWalk& path, TableImplementation const* storage) : step(path) {
    if (!step.enter(storage))
      VX_TABLE_THROW(path.contains(storage) ? "Table contains itself and cannot be copied" : TableWalk::TooDeep);
    if (!path.visit(storage)) VX_TABLE_THROW(TableWalk::TooMany);
  }

private:
  TableWalkStep step;
};

}  // namespace

Ptr<Table> Table::clone() const {
  Path path;
  return cloneOnPath(path);
}

Ptr<Table> Table::cloneOnPath(Path& path) const {
  TableImplementation const& source = *data.operator->();
  OnPath guard(path, &source);
  Ptr<Table> copy = makePtr<Table>(source.name());
  cloneCells(source, *copy->data, path);
  if (!attributes.isNull()) {
    Ptr<TableImplementation> copied = makePtr<TableImplementation>(attributes->name());
    // Attributes without cells hold no table: they take no step down the walk.
    if (attributes->items() != 0) {
      OnPath attributeGuard(path, attributes.get());
      cloneCells(*attributes, *copied, path);
    }
    copy->attributes = copied;
  }
  return copy;
}

void Table::cloneCells(TableImplementation const& source, TableImplementation& target, Path& path) {
  // Every index of the copy is as wide as the widest of the source; with no cell at all, no index.
  std::size_t const width = source.items();
  if (width == 0) return;
  std::size_t const count = source.indices();
  // The copy makes every place the table spans: bounded by what the table holds (TablePlaces::padded).
  Status const fits = Algebra::padding(source, count, width, Algebra::held(source));
  if (!fits.ok()) VX_TABLE_THROW(fits.text);
  target.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TableImplementation::Index cells;
    cells.reserve(width);
    for (std::size_t j = 0; j < width; ++j) {
      Cell const& cell = source.at(i, j);
      // A table cell of another maker may give no table: with nothing to copy below it, it is kept as it is.
      if (Cell::TableOf const nested = cell.tableOf())
        cells.emplace_back((*nested)->cloneOnPath(path));
      else
        cells.push_back(cell);  // cell values never change, so sharing is copying
    }
    target.appendIndex(std::move(cells));
  }
}

}  // namespace VX
