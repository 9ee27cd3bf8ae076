#pragma once
// Tables whose cells share nested tables: small to hold, but with a number of paths that doubles at each level.
#include <string>

#include "table/Table.h"

namespace VX::test {

// levels tables above a leaf: each holds the one below twice, at items 1 and 2 of its index "a"; the leaf
// holds leaf at item 1 of its index "v". A form that spells out every path writes 2^levels leaves.
inline Ptr<Table> doubling(int levels, Cell const& leaf) {
  Ptr<Table> table = makePtr<Table>(Str("L0"));
  table->at(Str("v"), 1) = leaf;
  for (int level = 1; level <= levels; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("L" + std::to_string(level)));
    outer->at(Str("a"), 1) = Cell(table);
    outer->at(Str("a"), 2) = Cell(table);
    table = outer;
  }
  return table;
}

// The same with the number leafValue in the leaf.
inline Ptr<Table> doubling(int levels, double leafValue = 1.0) { return doubling(levels, Cell(leafValue)); }

// Cells of doubling(levels): a leaf has 2 (key and number), every table above it 3 and the two below.
inline std::size_t doublingCells(int levels) { return 5 * (std::size_t(1) << levels) - 3; }

}  // namespace VX::test
