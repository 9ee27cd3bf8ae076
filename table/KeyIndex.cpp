#include "table/KeyIndex.h"

#include "table/AlgebraRules.h"
#include "table/Npos.h"

namespace VX {

KeyIndex::KeyIndex(TableImplementation const& table) : table(table) {}

KeyIndex::~KeyIndex() = default;

std::size_t KeyIndex::find(Cell const& probe) {
  if (!buckets) {
    if (table.indices() <= ScanLimit) return table.findIndex(probe);
    buckets = std::make_unique<CellBuckets>();
    buckets->reserve(table.indices());
    for (std::size_t i = 0; i < table.indices(); ++i)
      if (table.length(i)) buckets->add(table.at(i, 0), i);
  }
  // Entries whose key was written since stay in their old buckets; reading the key as it is now
  // keeps every answer exact.
  std::size_t best = npos;
  buckets->candidates(probe, false, [&](std::size_t i) {
    if (i >= best) return false;
    if (table.length(i) && table.at(i, 0).compare(probe, false)) {
      best = i;
      return false;
    }
    return true;
  });
  return best;
}

void KeyIndex::keyChanged(std::size_t index) {
  if (buckets && table.length(index)) buckets->add(table.at(index, 0), index);
}

}  // namespace VX
