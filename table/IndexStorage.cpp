#include "table/IndexStorage.h"

#include <algorithm>
#include <utility>

namespace VX {

IndexBlock::IndexBlock(CellVector cells) noexcept : owned(std::move(cells)) {}

IndexBlock::IndexBlock(std::size_t count, std::vector<Ptr<IndexBlock>> keepers)
    : borrowedCount(count), keepers(std::move(keepers)) {
  // At least one cell, so that a block of plain copies is never taken for one that holds its cells.
  borrowed = static_cast<Cell*>(IndexBlocks::allocate((count ? count : 1) * sizeof(Cell)));
}

IndexBlock::IndexBlock(Cell const* base, Ptr<IndexOrder> order, std::vector<Ptr<IndexBlock>> keepers) noexcept
    : viewed(base), order(std::move(order)), keepers(std::move(keepers)) {}

IndexBlock::~IndexBlock() {
  // Plain copies are no shares: their memory goes without a cell's release, and the keepers go after.
  if (borrowed) IndexBlocks::release(borrowed, (borrowedCount ? borrowedCount : 1) * sizeof(Cell));
}

void IndexBlock::addHolders(Ptr<IndexBlock> const& self, std::vector<Ptr<IndexBlock>>& holders) const {
  auto add = [&holders](Ptr<IndexBlock> const& block) {
    if (std::find(holders.begin(), holders.end(), block) == holders.end()) holders.push_back(block);
  };
  if (holdsItsCells()) {
    add(self);
    return;
  }
  for (Ptr<IndexBlock> const& keeper : keepers) add(keeper);
}

Cell const& IndexSlot::later(std::size_t j) const noexcept {
  std::size_t at = j - 1 - first.count;
  for (IndexRun const& run : more) {
    if (at < run.count) return run[at];
    at -= run.count;
  }
  return key;  // not reached for j < length
}

}  // namespace VX
