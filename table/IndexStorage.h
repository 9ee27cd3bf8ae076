#pragma once
// How one index of a table is held: its key apart, and its other items in runs, each a stretch of a block
// of cells that several indices and tables may share. A shared block never changes: a table that changes an
// index first copies its items into a block of its own, and an index that has lent out a writable reference
// to one of its items is copied, not shared, while its items still lie where that reference points. So an
// algebra result takes another table's items without touching a cell (Select under a new key, Append as the
// runs of both sources), and no write on either side reaches the other.
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "include/Export.h"
#include "table/Cell.h"
#include "table/LargeBlocks.h"
#include "table/Ptr.h"

namespace VX {

// Cells side by side, from the large blocks' memory.
using CellVector = std::vector<Cell, LargeBlockAllocator<Cell>>;

// A block of cells, in one of two forms:
// - it holds its cells, each a counted share of its value;
// - it holds plain copies of cells that other blocks, its keepers, hold.
// A table reordered whole so touches no value's count, and releasing it touches none either; its cells lie
// side by side in its own order, so reading it costs what reading any table costs.
class VX_EXPORT IndexBlock {
public:
  explicit IndexBlock(CellVector cells) noexcept;
  // Room for count plain copies, each made by copyAt before the block is shared; the keepers hold the values
  // the copies refer to and must each hold their own cells.
  IndexBlock(std::size_t count, std::vector<Ptr<IndexBlock>> keepers);
  IndexBlock(IndexBlock const&) = delete;
  IndexBlock& operator=(IndexBlock const&) = delete;
  ~IndexBlock();

  // The first cell.
  Cell const* data() const noexcept { return borrowed ? borrowed->copies : owned.data(); }
  bool holdsItsCells() const noexcept { return !borrowed; }
  // The cells to change, of a block that holds its cells.
  CellVector& cells() noexcept { return owned; }
  // How many cells the block holds or copies.
  std::size_t size() const noexcept { return borrowed ? borrowed->count : owned.size(); }
  // The memory of a block of plain copies, size() cells, to fill by copyAt.
  Cell* copies() noexcept { return borrowed ? borrowed->copies : nullptr; }
  // Makes a plain copy at a place of copies(): the cell as it is, without a share of its value, which one of
  // the keepers holds.
  static void copyAt(Cell* place, Cell const& cell) noexcept { new (place) Cell(Cell::Uncounted(), cell); }
  // Adds to holders the blocks that hold the values of this block's cells (self, when it holds them), each
  // once.
  void addHolders(Ptr<IndexBlock> const& self, std::vector<Ptr<IndexBlock>>& holders) const;

private:
  // What a block that does not hold its cells has; apart, so that the usual block stays small.
  struct Borrowed {
    Cell* copies = nullptr;
    std::size_t count = 0;
    std::vector<Ptr<IndexBlock>> keepers;
  };

  CellVector owned;
  std::unique_ptr<Borrowed> borrowed;  // null for a block that holds its cells
};

// A stretch of a block: count cells side by side from a position.
struct IndexRun {
  Ptr<IndexBlock> block;
  Cell const* cells = nullptr;  // the first cell
  std::size_t count = 0;

  Cell const& operator[](std::size_t k) const noexcept { return cells[k]; }
  // The position in its block that the run starts from.
  std::size_t begin() const noexcept { return std::size_t(cells - block->data()); }
};

// One index: no cells at all (length 0), or its key and length - 1 items in runs.
struct VX_EXPORT IndexSlot {
  Cell key;
  std::size_t length = 0;
  IndexRun first;
  std::unique_ptr<std::vector<IndexRun>> more;  // the runs after the first (an Append result's); few
  // Where the slot's items lay when it last handed out a writable reference to one of them (null: never).
  // A reference held past the table's next growth has ended by contract, yet while the items still lie
  // there it reaches them: until the slot's block is replaced or moved, it is not to be shared. A copy of
  // the slot has lent nothing.
  Cell const* lentCells = nullptr;

  IndexSlot() noexcept = default;
  IndexSlot(IndexSlot const& other);
  IndexSlot(IndexSlot&&) noexcept = default;
  IndexSlot& operator=(IndexSlot const& other);
  IndexSlot& operator=(IndexSlot&&) noexcept = default;
  ~IndexSlot() = default;

  // Item j, 1 <= j < length, beyond the first run.
  Cell const& later(std::size_t j) const noexcept;

  // The item is about to be reachable through a writable reference; the slot's items are then the first
  // run's, in a block of the slot's own.
  Cell& lend(Cell& item) noexcept {
    lentCells = first.block->data();
    return item;
  }
  // True while a reference handed out by lend may still reach the slot's items: they lie where they lay.
  bool lent() const noexcept { return lentCells && first.block && first.block->data() == lentCells; }
};

// A read-only view of one index, item 0 its key; valid until its table changes that index.
class VX_EXPORT IndexView {
public:
  explicit IndexView(IndexSlot const& slot) noexcept : slot(&slot) {}

  std::size_t size() const noexcept { return slot->length; }
  bool empty() const noexcept { return slot->length == 0; }
  // Item j < size().
  Cell const& operator[](std::size_t j) const noexcept {
    if (j == 0) return slot->key;
    if (j <= slot->first.count) return slot->first[j - 1];
    return slot->later(j);
  }

  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Cell;
    using difference_type = std::ptrdiff_t;
    using pointer = Cell const*;
    using reference = Cell const&;

    const_iterator() noexcept = default;
    const_iterator(IndexSlot const* slot, std::size_t j) noexcept : slot(slot), j(j) {}
    Cell const& operator*() const noexcept { return IndexView(*slot)[j]; }
    Cell const* operator->() const noexcept { return &**this; }
    const_iterator& operator++() noexcept {
      ++j;
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++j;
      return before;
    }
    friend bool operator==(const_iterator const& a, const_iterator const& b) noexcept { return a.j == b.j; }

  private:
    IndexSlot const* slot = nullptr;
    std::size_t j = 0;
  };

  const_iterator begin() const noexcept { return const_iterator(slot, 0); }
  const_iterator end() const noexcept { return const_iterator(slot, slot->length); }

private:
  IndexSlot const* slot;
};

}  // namespace VX
