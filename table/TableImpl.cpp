#include <algorithm>
#include <utility>
#include <vector>

#include "table/KeptToTheEnd.h"
#include "table/TableImplementation.h"

namespace VX {

namespace {

// The indices whose release an outer table release is draining on this thread; null when none runs.
thread_local std::vector<Ptr<TableImplementation::Index>>* releasing = nullptr;

}  // namespace

TableImplementation::TableImplementation() = default;
TableImplementation::TableImplementation(Str name) : tableName(std::move(name)) {}

// Releasing the nested tables from their holder's destructor would take a few calls per level, and a table
// nested a hundred thousand deep would overflow the stack. So a storage released while another release runs
// hands its indices to that outer release, and the outermost one drains them one by one; the stack stays flat
// at any depth and however the cells are shared.
TableImplementation::~TableImplementation() {
  if (releasing) {
    for (Ptr<Index>& held : cells)
      if (held) releasing->push_back(std::move(held));
    return;
  }
  std::vector<Ptr<Index>> drained;
  releasing = &drained;
  cells.clear();  // the nested storages that go with these indices hand theirs over
  while (!drained.empty()) {
    Ptr<Index> next = std::move(drained.back());
    drained.pop_back();
    next.release();
  }
  releasing = nullptr;
}

void TableImplementation::setName(Str name) { tableName = std::move(name); }

// The shared cells are made on first use and kept to the end of vx. A caller may leave anything in the
// scratch cell, made by a module that may be gone by then: it is released only when it is empty.
Cell const& TableImplementation::nposCell() noexcept {
  static Cell const* const cell = detail::keptToTheEnd(new Cell());
  return *cell;
}

Cell const& TableImplementation::outsideCell() noexcept {
  static Cell const* const cell = detail::keptToTheEnd(new Cell());
  return *cell;
}

Cell& TableImplementation::scratchCell() {
  static Cell* const cell = [] {
    Cell* made = new Cell();
    detail::releaseAtTheEnd(
        [](void const* kept) {
          Cell const* scratch = static_cast<Cell const*>(kept);
          if (scratch->isA() == EmptyCell) delete scratch;
        },
        made);
    return made;
  }();
  *cell = Cell();
  return *cell;
}

TableImplementation::Index const& TableImplementation::index(std::size_t i) const noexcept {
  static Index const* const none = detail::keptToTheEnd(new Index());
  return i < cells.size() && cells[i] ? *cells[i] : *none;
}

Cell const& TableImplementation::at(std::size_t index, std::size_t item) const noexcept {
  if (index == npos || item == npos) return nposCell();
  if (item >= length(index)) return outsideCell();
  return (*cells[index])[item];
}

TableImplementation::Index& TableImplementation::own(std::size_t index) {
  Ptr<Index>& held = cells[index];
  if (!held)
    held = makeJointPtr<Index>();
  else if (held.useCount() > 1)
    held = makeJointPtr<Index>(*held);
  return *held;
}

TableImplementation::Index& TableImplementation::grow(std::size_t index, std::size_t length) {
  if (index >= cells.size()) cells.resize(index + 1);
  Index& cellsOfIndex = own(index);
  if (length > cellsOfIndex.size()) {
    // resize grows the capacity geometrically, so item-by-item growth stays linear; the padding cells
    // all share the one empty value.
    cellsOfIndex.resize(length);
    if (length > width) width = length;
  }
  return cellsOfIndex;
}

Cell& TableImplementation::at(std::size_t index, std::size_t item) {
  if (index == npos) {
    index = cells.size();
    if (item == npos) item = 0;
  }
  if (item == npos) item = length(index);
  return grow(index, item + 1)[item];
}

Cell& TableImplementation::store(std::size_t index, std::size_t item, Cell const& value) {
  if (index == npos || item == npos) return scratchCell();
  if (item < length(index)) {
    // A copy made for a shared index leaves the shared one, and so value, as it was.
    Cell& cell = own(index)[item];
    cell = value;
    return cell;
  }
  // value may be a cell of the very index that is about to grow and move: hold it first.
  Cell const kept(value);
  Cell& cell = grow(index, item + 1)[item];
  cell = kept;
  return cell;
}

std::size_t TableImplementation::findIndex(Cell const& probe) const {
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (length(i) != 0 && (*cells[i])[0].compare(probe, false)) return i;
  return npos;
}

std::size_t TableImplementation::findIndex(Str const& key) const { return findIndex(Cell(key)); }

std::size_t TableImplementation::addIndex(Str const& key) { return addIndex(Cell(key)); }

std::size_t TableImplementation::addIndex(Cell const& key) { return appendIndex(Index(1, key)); }

std::size_t TableImplementation::appendIndex(Index index) {
  if (index.size() > width) width = index.size();
  cells.push_back(index.empty() ? Ptr<Index>() : makeJointPtr<Index>(std::move(index)));
  return cells.size() - 1;
}

std::size_t TableImplementation::shareIndex(TableImplementation const& source, std::size_t i, std::size_t at) {
  std::size_t const size = source.length(i);
  Ptr<Index> shared = size != 0 ? source.cells[i] : Ptr<Index>();
  if (at == npos) at = cells.size();
  if (at >= cells.size()) cells.resize(at + 1);
  std::size_t const replaced = length(at);
  cells[at] = std::move(shared);
  if (size > width) {
    width = size;
  } else if (replaced == width && size < replaced) {
    width = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) width = std::max(width, length(k));
  }
  return at;
}

Cell& TableImplementation::append(std::size_t index, Cell const& value) {
  if (index >= cells.size()) cells.resize(index + 1);
  Index& target = own(index);
  target.push_back(value);
  if (target.size() > width) width = target.size();
  return target.back();
}

void TableImplementation::reserve(std::size_t indices) { cells.reserve(indices); }

void TableImplementation::reserveItems(std::size_t index, std::size_t items) {
  if (index >= cells.size()) cells.resize(index + 1);
  own(index).reserve(items);
}

}  // namespace VX
