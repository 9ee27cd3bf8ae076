#pragma once
// The ranks of a sort key whose column holds only texts or only valid numbers. There the order of the
// cells is a strict weak one and equal cells are exactly the equivalent ones, so each distinct value is
// hashed once to a number, the few distinct values are ordered, and every row gets the rank of its
// value: sort then places small integers instead of comparing cells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/LargeBlocks.h"
#include "table/TableImplementation.h"

namespace VX {

// Arrays of one entry a row. Large ones come from the large blocks, which keep them mapped for the
// next table or sort of a similar size; used for a pass or two, they take ordinary pages.
template <class T>
using RowArray = std::vector<T, LargeBlockAllocator<T, LargeBlocks::Pages::Ordinary>>;

// Each data row's rank under the given index: rank[r] for r from 1 to rows - 1 (rank[0], the key row's,
// is 0), from 0 for the first value of the order (the smallest when ascending) to count - 1. False,
// leaving rank undefined, when the index is shorter than rows, holds a cell of another kind or an empty
// value, or holds two numbers a unit in the last place apart (equal, yet told apart by the order).
bool plainRanks(TableImplementation const& table, std::size_t index, std::size_t rows, bool ascending,
                RowArray<std::uint32_t>& rank, std::uint32_t& count);

}  // namespace VX
