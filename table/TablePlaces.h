#pragma once
// The places of a table: its indices times its width (its longest index). A copy pads every index to the width
// and stores each place, and the walks that read a table as a rectangle (a save's, a display's of the rectangle,
// the rectangle-shaped results) meet each, so what a table costs them is its places, not the cells it holds. A
// reader that takes the indices and items a file names can make a table of trillions of places from two lines
// (one naming a far index, one a far item); the rule here bounds what a read may make, once for every reader,
// and the writers that mirror their readers' bounds follow it, so that no file they write is refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Str.h"

namespace VX {

struct TablePlaces {
  // The places a read may make, all its tables together, for the cells it has read: Multiple times those cells,
  // and Floor at least. Floor is the most cells a stored form holds (2^26, the cell lines, elements or rows
  // a save writes at most), so every table a save writes whole fits, whatever its shape; beyond it a table
  // spans at most Multiple places a cell read, the multiple a save may spell out beyond what a table holds,
  // so that a table of a few long indices and many short ones, or half its cells empty, still loads.
  static constexpr std::size_t Floor = std::size_t(1) << 26;
  static constexpr std::size_t Multiple = 64;

  // indices times width, stopping at the largest std::size_t.
  static constexpr std::size_t of(std::size_t indices, std::size_t width) noexcept {
    std::size_t places = 0;
    return __builtin_mul_overflow(indices, width, &places) ? SIZE_MAX : places;
  }
  // The sum of two counts of places, stopping at the largest std::size_t.
  static constexpr std::size_t sum(std::size_t a, std::size_t b) noexcept {
    std::size_t places = 0;
    return __builtin_add_overflow(a, b, &places) ? SIZE_MAX : places;
  }
  // The most places a read of cells cells may make.
  static constexpr std::size_t bound(std::size_t cells) noexcept { return std::max(of(cells, Multiple), Floor); }
  // The most places any read may make: the bound of a read of Floor cells. A reader checks it as a table
  // grows, before it grows (a line naming a far item is refused before the item is made), and bound(cells)
  // once a table is whole, since a written file names the last index and item of a table first.
  static constexpr std::size_t Most = Floor * Multiple;

  // True when a read that has made read places in its whole tables may make a table of indices x width places
  // after reading cells cells: within bound(cells), or within Most while the table is still growing.
  static constexpr bool fits(std::size_t read, std::size_t indices, std::size_t width, std::size_t cells,
                             bool whole) noexcept {
    return sum(read, of(indices, width)) <= (whole ? bound(cells) : Most);
  }

  // Why a table of indices x width places is refused after cells cells: "spans P places (I indices, the longest
  // holding W items) for C cells: a read makes at most 64 places a cell, and 67108864 whatever it reads".
  static Str spans(std::size_t indices, std::size_t width, std::size_t cells) {
    return Str("spans ") + Str(std::to_string(of(indices, width))) + " places (" + Str(std::to_string(indices)) +
           " indices, the longest holding " + Str(std::to_string(width)) + " items) for " + Str(std::to_string(cells)) +
           " cells: a read makes at most " + Str(std::to_string(Multiple)) + " places a cell, and " +
           Str(std::to_string(Floor)) + " whatever it reads";
  }
  // The refusal a reader gives: "Table 'name' " and spans(indices, width, cells).
  static Str refusal(Str const& name, std::size_t indices, std::size_t width, std::size_t cells) {
    return Str("Table '") + name + "' " + spans(indices, width, cells);
  }
};

}  // namespace VX
