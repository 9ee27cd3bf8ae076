#include <unordered_map>

#include "table/AlgebraRules.h"
#include "table/Table.h"
#include "table/TablePlaces.h"
#include "table/TableThrow.h"

namespace VX {

namespace {

[[noreturn]] void refuseStep(TableWalk const& path, TableImplementation const* storage) {
  VX_TABLE_THROW(path.contains(storage) ? "Table contains itself and cannot be copied" : TableWalk::TooDeep);
}

// Marks a storage as being copied for as long as the copy of it runs. CloneWeight has already refused a table
// that contains itself, nests too deep or is met again too often; the way down is still kept, so that the copy
// itself never recurses without a bound.
class OnPath {
public:
  OnPath(TableWalk& path, TableImplementation const* storage) : step(path) {
    if (!step.enter(storage)) refuseStep(path, storage);
  }

private:
  TableWalkStep step;
};

}  // namespace

// A clone pads every table at every cell that holds it, so a table shared level after level is made once a path:
// ten levels each holding the one below twice make 1024 padded copies of the table at the bottom. What the copy
// will make is counted here from each distinct storage once (a storage met again adds what its first meeting
// counted), in the order the copy takes, and refused before any of it is made.
class Table::CloneWeight {
public:
  static void check(Table const& table) {
    CloneWeight weight;
    Made const made = weight.tableMade(table);
    // Storages met, less the distinct ones: what the copy's walk counts against MaxVisits.
    if (made.meetings - weight.storages.size() > TableWalk::MaxVisits) VX_TABLE_THROW(TableWalk::TooMany);
    if (!TablePlaces::padFits(made.places, 1, weight.values))
      VX_TABLE_THROW(TablePlaces::copyRefusal(table.name(), made.places, weight.values));
  }

private:
  // What copying a storage, and everything below it, makes: its places, and the storages the copy meets.
  struct Made {
    std::size_t places = 0;
    std::size_t meetings = 0;
    void add(Made const& other) noexcept {
      places = TablePlaces::sum(places, other.places);
      meetings = TablePlaces::sum(meetings, other.meetings);
    }
  };

  // As cloneOnPath walks a table: its storage, then its attributes below it when they hold a cell.
  Made tableMade(Table const& table) {
    Made made;
    TableWalkStep steps(path);
    if (TableImplementation const* const data = table.data.get()) {
      if (!steps.enter(data)) refuseStep(path, data);
      made = storageMade(*data);
    }
    if (TableImplementation const* const held = table.attributes.get(); held && held->items() != 0) {
      if (!steps.enter(held)) refuseStep(path, held);
      made.add(storageMade(*held));
    }
    return made;
  }

  // As cloneCells copies a storage: refused when its own padding passes its bound, then its nested tables.
  Made storageMade(TableImplementation const& storage) {
    if (auto const found = storages.find(&storage); found != storages.end()) return found->second;
    // While it is weighed the storage is on the path, so it is not met again before it is counted.
    Made made{0, 1};
    if (std::size_t const width = storage.items(); width != 0) {
      std::size_t const count = storage.indices();
      Status const fits = Algebra::padding(storage, count, width, Algebra::held(storage));
      if (!fits.ok()) VX_TABLE_THROW(fits.text);
      made.places = TablePlaces::of(count, width);
      for (std::size_t i = 0; i < count; ++i) {
        for (Cell const& cell : storage.index(i)) {
          if (cell.empty()) continue;
          ++values;
          if (Cell::TableOf const nested = cell.tableOf()) made.add(tableMade(**nested));
        }
      }
    }
    storages.emplace(&storage, made);
    return made;
  }

  TableWalk path;
  std::unordered_map<TableImplementation const*, Made> storages;  // each distinct storage met, with what it makes
  std::size_t values = 0;                                         // their cells that hold a value
};

Ptr<Table> Table::clone() const {
  CloneWeight::check(*this);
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
  // Every index of the copy is as wide as the widest of the source; with no cell at all, no index. The copy makes
  // every place the table spans, weighed with the rest before the copy began (CloneWeight).
  std::size_t const width = source.items();
  if (width == 0) return;
  std::size_t const count = source.indices();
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
