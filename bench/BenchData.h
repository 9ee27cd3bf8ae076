#pragma once
// The benchmark table the programs here and their peers in bench/peer share: N rows (items) by 10
// indices of mixed texts and numbers, drawn from one fixed sequence so every side sees the same data.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX::bench {

constexpr std::size_t columns = 10;

// The generator both sides share: a 32-bit linear congruential sequence, top 24 bits.
struct Sequence {
  std::uint32_t seed = 12345;
  std::uint32_t next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  }
};

inline Str name(char const* prefix, std::uint64_t n) { return Str(prefix + std::to_string(n)); }

// Indices C0..C9 (the key row), then N rows.
inline Ptr<Table> build(std::size_t rows) {
  Sequence s;
  std::vector<TableImplementation::Index> cells(columns);
  for (std::size_t c = 0; c < columns; ++c) {
    cells[c].reserve(rows + 1);
    cells[c].emplace_back(name("C", c));
  }
  for (std::size_t r = 0; r < rows; ++r) {
    cells[0].emplace_back(double(r));
    cells[1].emplace_back(name("cat", s.next() % 100));
    cells[2].emplace_back(double(s.next() % 1000));
    cells[3].emplace_back(name("name", s.next() % rows));
    cells[4].emplace_back(double(s.next() % 100000) / 100.0);
    cells[5].emplace_back(name("grp", s.next() % 20));
    cells[6].emplace_back(double(s.next() % 50));
    cells[7].emplace_back(name("t", s.next() % 1000));
    cells[8].emplace_back(double(s.next() % 1000000) / 7.0);
    cells[9].emplace_back(name("x", r % 10));
  }
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("T"));
  for (auto& index : cells) storage->appendIndex(std::move(index));
  return makePtr<Table>(storage);
}

// A table of keys: index i holds the texts of the i-th list, its key first.
inline Ptr<Table> keys(std::initializer_list<std::initializer_list<char const*>> indices) {
  Ptr<Table> table = makePtr<Table>(Str("K"));
  std::size_t i = 0;
  for (auto const& index : indices) {
    std::size_t j = 0;
    for (char const* text : index) table->at(i, j++) = Cell(Str(text));
    ++i;
  }
  return table;
}

// The filter of the Filter operation: ten of C1's hundred categories.
inline Ptr<Table> categoryFilter() {
  return keys({{"C1", "cat3", "cat14", "cat25", "cat36", "cat47", "cat58", "cat69", "cat70", "cat81", "cat92"}});
}

// The keys of the SortTwoKeys operation: C5, then C2.
inline Ptr<Table> sortKeys() { return keys({{"C5", "C2"}}); }

}  // namespace VX::bench
