#pragma once
// Walks over a column read cells a fixed distance ahead of the one in hand and ask for the objects they
// hold, so that reaching those objects, away from the cells, overlaps the work on the cells before them; walks
// in another order than memory's (a gather by rows) ask for what they reach next the same distance ahead.
// Internal to vx and its plug-ins.
#include <cstddef>

#include "table/Cell.h"
#include "table/CellString.h"

namespace VX {

// How far ahead of the cell in hand a walk asks for objects: far enough to cover a miss, near enough that
// what it asks for is still cached when its turn comes.
inline constexpr std::size_t FetchDistance = 16;

// Asks for the object the cell holds, nothing for a value held in the cell itself: both ends of it, as a
// text's object may straddle two cache lines.
inline void fetchObject(Cell const& cell) noexcept {
  if (CellImplementation const* object = cell.object()) {
    __builtin_prefetch(object);
    __builtin_prefetch(reinterpret_cast<char const*>(object) + sizeof(CellString) - 1);
  }
}

}  // namespace VX
