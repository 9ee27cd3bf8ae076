#include "table/IndexStorage.h"

#include <algorithm>
#include <utility>

namespace VX {

IndexBlock::IndexBlock(CellVector cells) noexcept : owned(std::move(cells)) {}

IndexBlock::IndexBlock(std::size_t count, std::vector<Ptr<IndexBlock>> keepers) : borrowed(new Borrowed) {
  // At least one cell, so that the memory is never null; filled in order at once, it takes ordinary pages.
  borrowed->copies =
      static_cast<Cell*>(LargeBlocks::allocate((count ? count : 1) * sizeof(Cell), LargeBlocks::Pages::Ordinary));
  borrowed->count = count;
  borrowed->keepers = std::move(keepers);
}

IndexBlock::~IndexBlock() {
  // Plain copies are no shares: their memory goes without a cell's release, and the keepers go after.
  if (borrowed && borrowed->copies)
    LargeBlocks::release(borrowed->copies, (borrowed->count ? borrowed->count : 1) * sizeof(Cell),
                         LargeBlocks::Pages::Ordinary);
}

void IndexBlock::addHolders(Ptr<IndexBlock> const& self, std::vector<Ptr<IndexBlock>>& holders) const {
  auto add = [&holders](Ptr<IndexBlock> const& block) {
    if (std::find(holders.begin(), holders.end(), block) == holders.end()) holders.push_back(block);
  };
  if (holdsItsCells()) {
    add(self);
    return;
  }
  for (Ptr<IndexBlock> const& keeper : borrowed->keepers) add(keeper);
}

IndexSlot::IndexSlot(IndexSlot const& other)
    : key(other.key),
      length(other.length),
      first(other.first),
      more(other.more ? std::make_unique<std::vector<IndexRun>>(*other.more) : nullptr) {}

IndexSlot& IndexSlot::operator=(IndexSlot const& other) {
  if (this != &other) *this = IndexSlot(other);
  return *this;
}

Cell const& IndexSlot::later(std::size_t j) const noexcept {
  std::size_t at = j - 1 - first.count;
  for (IndexRun const& run : *more) {
    if (at < run.count) return run[at];
    at -= run.count;
  }
  return key;  // not reached for j < length
}

}  // namespace VX
