#pragma once
// Tables for the tests of walks over texts: one whose text objects lie in its order, and the same rows
// reordered, whose objects lie scattered, far more of them than the caches hold.
#include <cstdint>
#include <string>
#include <vector>

#include "table/Table.h"

namespace VX::testing {

// Index 0: a key that orders the rows at random; index 1: texts of every length and form (line breaks, lengths
// either side of a byte, the empty text), numbers, empties and errors, each made in row order, so that its
// object lies after the one of the row before, with objects made between them and dropped so that the
// column's objects span more than the caches hold.
inline Ptr<Table> textsInOrder(std::size_t rows) {
  Ptr<Table> table = makePtr<Table>(Str("Mixed"));
  table->at(std::size_t(0), 0) = Cell("Key");
  table->at(std::size_t(1), 0) = Cell("Value");
  std::vector<Cell> between;
  std::uint32_t seed = 7;
  for (std::size_t j = 1; j <= rows; ++j) {
    seed = seed * 1103515245u + 12345u;
    table->at(std::size_t(0), j) = Cell(double(seed >> 8));
    Cell value;
    switch (j % 9) {
      case 0: value = Cell(double(j)); break;
      case 1: value = Cell(); break;
      case 2: value = Cell(Status(Str("broken ") + std::to_string(j), Status::error, 5)); break;
      case 3: value = Cell(Str(std::string(254 + j % 3, char('a' + j % 26)))); break;
      case 4: value = Cell::ofText(Str("")); break;
      case 5: value = Cell(Str("line\n") + std::to_string(j)); break;
      default: value = Cell(Str("text ") + std::to_string(j)); break;
    }
    table->at(std::size_t(1), j) = value;
    for (int k = 0; k < 4; ++k) between.push_back(Cell(Str("between")));
  }
  return table;
}

// The same rows ordered by the key: cells side by side, their objects where they were made.
inline Ptr<Table> textsScattered(Ptr<Table> const& inOrder) {
  Ptr<Table> keys = makePtr<Table>(Str("Keys"));
  keys->at(std::size_t(0), 0) = Cell("Key");
  Ptr<Table> sorted;
  if (!inOrder->sort(keys, sorted, true).ok()) return Ptr<Table>();
  return sorted;
}

}  // namespace VX::testing
