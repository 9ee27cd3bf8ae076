#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "table/FetchAhead.h"
#include "table/KeptToTheEnd.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX {

namespace {

// What an outer table release is draining on this thread: the blocks and keys of the storages released while it
// runs. Null when none runs.
struct Draining {
  std::vector<Ptr<IndexBlock>> blocks;
  std::vector<Cell> keys;
};
thread_local Draining* releasing = nullptr;

void handOver(IndexSlot& slot, Draining& to) {
  if (slot.key.object()) to.keys.push_back(std::move(slot.key));
  if (slot.first.block) to.blocks.push_back(std::move(slot.first.block));
  if (slot.more)
    for (IndexRun& run : *slot.more) to.blocks.push_back(std::move(run.block));
}

void setRun(IndexRun& run, Ptr<IndexBlock> block, std::size_t begin, std::size_t count) {
  run.block = std::move(block);
  run.count = count;
  run.cells = run.block ? run.block->data() + begin : nullptr;
}

// Points the run, the one of its block that holds its cells, at the block's cells from begin to the end,
// after they grew or moved.
void refit(IndexRun& run, std::size_t begin) {
  CellVector& items = run.block->cells();
  run.cells = items.data() + begin;
  run.count = items.size() - begin;
}

void appendRun(CellVector& to, IndexRun const& run) { to.insert(to.end(), run.cells, run.cells + run.count); }

IndexSlot const& noSlot() {
  static IndexSlot const* const none = detail::keptToTheEnd(new IndexSlot());
  return *none;
}

IndexSlot const& slotOf(std::vector<IndexSlot> const& slots, std::size_t i) {
  return i < slots.size() ? slots[i] : noSlot();
}

// Past this many runs an index is copied into one block rather than read through a longer list.
constexpr std::size_t maxRuns = 8;

// Gathers of at least this many items that keep at least a sixteenth of the cells of the blocks holding their
// values copy the source's cells without counting a share of each, keeping those blocks instead; a small
// result so never holds much more than itself, however many results lie between it and the blocks.
constexpr std::size_t borrowFrom = 64, borrowShare = 16;

}  // namespace

TableImplementation::TableImplementation() = default;
TableImplementation::TableImplementation(Str name) : tableName(std::move(name)) {}

// Releasing the nested tables from their holder's destructor would take a few calls per level, and a table
// nested a hundred thousand deep would overflow the stack. So a storage released while another release runs
// hands its blocks and keys to that outer release, and the outermost one drains them one by one; the stack
// stays flat at any depth and however the cells are shared.
TableImplementation::~TableImplementation() {
  if (releasing) {
    for (IndexSlot& slot : cells) handOver(slot, *releasing);
    return;
  }
  Draining drained;
  releasing = &drained;
  cells.clear();  // the nested storages that go with these indices hand theirs over
  while (!drained.blocks.empty() || !drained.keys.empty()) {
    if (!drained.blocks.empty()) {
      Ptr<IndexBlock> next = std::move(drained.blocks.back());
      drained.blocks.pop_back();
      next.release();
    } else {
      Cell next = std::move(drained.keys.back());
      drained.keys.pop_back();
    }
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

IndexView TableImplementation::index(std::size_t i) const noexcept { return IndexView(slotOf(cells, i)); }

Cell const& TableImplementation::at(std::size_t index, std::size_t item) const noexcept {
  if (index == npos || item == npos) return nposCell();
  if (item >= length(index)) return outsideCell();
  return IndexView(cells[index])[item];
}

CellVector& TableImplementation::own(IndexSlot& slot) {
  IndexRun& run = slot.first;
  if (run.block && !slot.more && run.block.useCount() == 1 && run.block->holdsItsCells() &&
      run.begin() + run.count == run.block->cells().size())
    return run.block->cells();
  CellVector items;
  items.reserve(slot.length > 1 ? slot.length - 1 : 0);
  if (run.count) appendRun(items, run);
  if (slot.more)
    for (IndexRun const& later : *slot.more) appendRun(items, later);
  slot.more.reset();
  setRun(run, makeJointPtr<IndexBlock>(std::move(items)), 0, slot.length > 1 ? slot.length - 1 : 0);
  return run.block->cells();
}

Cell* TableImplementation::slotCells(IndexSlot& slot) noexcept {
  return const_cast<Cell*>(slot.first.cells);  // the slot's own block, by grow
}

IndexSlot& TableImplementation::grow(std::size_t index, std::size_t length) {
  if (index >= cells.size()) cells.resize(index + 1);
  IndexSlot& slot = cells[index];
  CellVector& items = own(slot);
  std::size_t const begin = slot.first.begin();
  if (length > slot.length) {
    // resize grows the capacity geometrically, so item-by-item growth stays linear; the new cells are
    // empty, which costs nothing to make.
    if (length > 1) items.resize(begin + length - 1);
    slot.length = length;
    widen(length);
  }
  refit(slot.first, begin);
  return slot;
}

IndexSlot& TableImplementation::keyed(std::size_t index) {
  if (index >= cells.size()) cells.resize(index + 1);
  IndexSlot& slot = cells[index];
  if (slot.length == 0) {
    slot.length = 1;
    widen(1);
  }
  return slot;
}

Cell& TableImplementation::at(std::size_t index, std::size_t item) {
  if (index == npos) {
    index = cells.size();
    if (item == npos) item = 0;
  }
  if (item == npos) item = length(index);
  if (item == 0) return keyed(index).key;  // the index's own, never shared: it changes in place
  IndexSlot& slot = grow(index, item + 1);
  return slot.lend(slotCells(slot)[item - 1]);
}

// value is the caller's own copy: it may have been a cell of the very index that is about to be copied or grow
// and move.
void TableImplementation::store(std::size_t index, std::size_t item, Cell value) {
  if (index == npos || item == npos) return;
  if (item == 0) {
    keyed(index).key = std::move(value);
    return;
  }
  slotCells(grow(index, item + 1))[item - 1] = std::move(value);
}

std::size_t TableImplementation::findIndex(Cell const& probe) const {
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].length != 0 && cells[i].key.compare(probe, false)) return i;
  return npos;
}

std::size_t TableImplementation::findIndex(Str const& key) const { return findIndex(Cell(key)); }

std::size_t TableImplementation::addIndex(Str const& key) { return addIndex(Cell(key)); }

std::size_t TableImplementation::addIndex(Cell const& key) {
  IndexSlot& slot = cells.emplace_back();
  slot.key = key;
  slot.length = 1;
  widen(1);
  return cells.size() - 1;
}

std::size_t TableImplementation::appendIndex(Index index) {
  IndexSlot& slot = cells.emplace_back();
  std::size_t const size = index.size();
  if (size == 0) return cells.size() - 1;
  slot.key = std::move(index[0]);
  slot.length = size;
  widen(size);
  if (size > 1) setRun(slot.first, makeJointPtr<IndexBlock>(std::move(index)), 1, size - 1);
  return cells.size() - 1;
}

void TableImplementation::appendIndices(Index all, std::size_t perIndex) {
  if (perIndex == 0) return;
  std::size_t const count = all.size() / perIndex;
  cells.reserve(cells.size() + count);
  Ptr<IndexBlock> block = perIndex > 1 ? makeJointPtr<IndexBlock>(std::move(all)) : Ptr<IndexBlock>();
  Cell const* from = block ? block->data() : all.data();
  for (std::size_t k = 0; k < count; ++k) {
    IndexSlot& slot = cells.emplace_back();
    slot.key = from[k * perIndex];
    slot.length = perIndex;
    if (block) setRun(slot.first, block, k * perIndex + 1, perIndex - 1);
  }
  widen(count ? perIndex : 0);
}

IndexSlot TableImplementation::shareOf(TableImplementation const& source, std::size_t i) {
  IndexSlot const& from = slotOf(source.cells, i);
  if (!from.lent()) return from;
  IndexSlot copy;
  copy.key = from.key;
  copy.length = from.length;
  if (std::size_t const items = from.length > 1 ? from.length - 1 : 0) {
    CellVector held;
    held.reserve(items);
    if (from.first.count) appendRun(held, from.first);
    if (from.more)
      for (IndexRun const& run : *from.more) appendRun(held, run);
    setRun(copy.first, makeJointPtr<IndexBlock>(std::move(held)), 0, items);
  }
  return copy;
}

std::size_t TableImplementation::shareIndex(TableImplementation const& source, std::size_t i, std::size_t at) {
  // A copy first: source may be this table, whose slots move when it grows.
  IndexSlot shared = shareOf(source, i);
  if (at == npos) at = cells.size();
  if (at >= cells.size()) cells.resize(at + 1);
  std::size_t const size = shared.length;
  std::size_t const replaced = cells[at].length;
  cells[at] = std::move(shared);
  if (size > width)
    width = size;
  else if (replaced == width && size < replaced)
    recomputeWidth();
  return at;
}

std::size_t TableImplementation::shareItems(TableImplementation const& source, std::size_t i, Cell const& key) {
  IndexSlot shared = shareOf(source, i);
  shared.key = key;
  if (shared.length == 0) shared.length = 1;
  widen(shared.length);
  cells.push_back(std::move(shared));
  return cells.size() - 1;
}

void TableImplementation::appendItems(std::size_t index, TableImplementation const& source, std::size_t i,
                                      std::size_t count) {
  if (count == 0) return;
  // Copies of the source's runs first: source may be this table, even this index.
  IndexSlot const from = shareOf(source, i);
  if (index >= cells.size()) cells.resize(index + 1);
  IndexSlot& slot = cells[index];
  if (slot.length == 0) slot.length = 1;

  std::vector<IndexRun> runs;
  std::size_t taken = 0;
  auto take = [&](IndexRun const& run) {
    std::size_t const n = std::min(run.count, count - taken);
    if (n == 0) return;
    IndexRun& part = runs.emplace_back();
    setRun(part, run.block, run.begin(), n);
    taken += n;
  };
  take(from.first);
  if (from.more)
    for (IndexRun const& run : *from.more) take(run);
  std::size_t const runCount =
      (slot.first.block ? 1 : 0) + (slot.more ? slot.more->size() : 0) + runs.size() + (taken < count);
  if (runCount > maxRuns) {
    CellVector& items = own(slot);
    std::size_t const begin = slot.first.begin();
    items.reserve(items.size() + count);
    for (IndexRun const& run : runs) appendRun(items, run);
    items.resize(items.size() + (count - taken));
    slot.length += count;
    refit(slot.first, begin);
    widen(slot.length);
    return;
  }
  if (taken < count) {
    // The items past the source's end: a block of empty cells, which costs no count.
    IndexRun& padding = runs.emplace_back();
    setRun(padding, makeJointPtr<IndexBlock>(CellVector(count - taken)), 0, count - taken);
  }
  for (IndexRun& run : runs) {
    if (!slot.first.block || slot.first.count == 0)
      slot.first = std::move(run);
    else
      (slot.more ? *slot.more : *(slot.more = std::make_unique<std::vector<IndexRun>>())).push_back(std::move(run));
  }
  slot.length += count;
  widen(slot.length);
}

void TableImplementation::gatherRows(TableImplementation const& source, std::span<std::size_t const> rows) {
  // Plain copies of the keys, which change in place, or of this table's own cells, which move as it grows,
  // would outlive their values.
  assert(&source != this);
  assert(rows.empty() || (rows[0] == 0 && std::find(rows.begin() + 1, rows.end(), 0) == rows.end()));
  std::size_t const count = source.indices();
  reserve(indices() + count);
  for (std::size_t i = 0; i < count; ++i) {
    if (rows.empty()) {
      appendIndex(Index());
      continue;
    }
    IndexSlot const& from = slotOf(source.cells, i);
    IndexView const view(from);
    std::size_t const items = from.length;
    Cell const none;
    auto cellAt = [&](std::size_t r) -> Cell const& { return r < items ? view[r] : none; };
    std::size_t const gathered = rows.size() - 1;
    Cell key = cellAt(rows[0]);

    // An index that has lent a reference may still change in place: its cells are copied, never read there.
    bool borrow = gathered >= borrowFrom && !from.lent();
    // The blocks that hold the values of the index's cells: what plain copies of them would keep.
    std::vector<Ptr<IndexBlock>> keepers;
    if (borrow) {
      if (from.first.block) from.first.block->addHolders(from.first.block, keepers);
      if (from.more)
        for (IndexRun const& run : *from.more) run.block->addHolders(run.block, keepers);
      std::size_t kept = 0;
      for (Ptr<IndexBlock> const& keeper : keepers) kept += keeper->size();
      borrow = gathered * borrowShare >= kept;
    }
    if (!borrow) {
      Index copies;
      copies.reserve(rows.size());
      for (std::size_t r : rows) copies.push_back(cellAt(r));
      appendIndex(std::move(copies));
      continue;
    }

    // Gathered side by side now: a reordered table then reads as fast as any other, where reading the source's
    // cells in the rows' order would cost a miss for each cell at every later read.
    Ptr<IndexBlock> block = makeJointPtr<IndexBlock>(gathered, std::move(keepers));
    Cell* const copies = block->copies();
    // itemAt(r) is cellAt(r) for r > 0, which every row after the first is.
    auto copyRows = [&](auto itemAt) {
      for (std::size_t k = 0; k < gathered; ++k) {
        // Cells asked for ahead of the one gathered, so that the misses of a reordering overlap.
        if (k + FetchDistance < gathered) __builtin_prefetch(&itemAt(rows[k + 1 + FetchDistance]));
        IndexBlock::copyAt(copies + k, itemAt(rows[k + 1]));
      }
    };
    if (!from.more) {
      assert(items <= 1 || from.first.count == items - 1);
      // Items 1 to items - 1 lie side by side in the first run: read them there, not through the view.
      Cell const* const run = from.first.cells;
      copyRows([&](std::size_t r) -> Cell const& { return r < items ? run[r - 1] : none; });
    } else {
      copyRows(cellAt);
    }
    IndexSlot& slot = cells.emplace_back();
    slot.key = std::move(key);
    slot.length = rows.size();
    widen(slot.length);
    setRun(slot.first, std::move(block), 0, gathered);
  }
}

// value is the caller's own copy, as store's.
void TableImplementation::append(std::size_t index, Cell value) {
  bool const first = length(index) == 0;
  IndexSlot& slot = keyed(index);
  if (first) {
    slot.key = std::move(value);
    return;
  }
  CellVector& items = own(slot);
  std::size_t const begin = slot.first.begin();
  items.push_back(std::move(value));
  ++slot.length;
  refit(slot.first, begin);
  widen(slot.length);
}

void TableImplementation::fill(Table& table, std::vector<Index> indices) {
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(table.name());
  storage->reserve(indices.size());
  for (Index& index : indices) storage->appendIndex(std::move(index));
  Table filled(storage);
  filled.setAttributes(table.getAttributes());
  table = filled;
}

void TableImplementation::reserve(std::size_t indices) { cells.reserve(indices); }

void TableImplementation::reserveItems(std::size_t index, std::size_t items) {
  if (index >= cells.size()) cells.resize(index + 1);
  IndexSlot& slot = cells[index];
  CellVector& held = own(slot);
  std::size_t const begin = slot.first.begin();
  held.reserve(begin + (items > 1 ? items - 1 : 0));
  refit(slot.first, begin);
}

void TableImplementation::recomputeWidth() noexcept {
  width = 0;
  for (IndexSlot const& slot : cells) width = std::max(width, slot.length);
}

}  // namespace VX
