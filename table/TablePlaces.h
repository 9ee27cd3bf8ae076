#pragma once
// The places of a table: its indices times its width (its longest index). A padded result (a copy, a transpose, a
// template, the cell-wise algebra, a sort or a filter, a table shown as a rectangle) makes every index as wide as
// the widest and stores each place, so what it costs is the places of its table, not the cells the table holds: a
// table of one long index beside many keys holds little and spans much. Each call that pads checks its result
// against padded() before it makes it, so a result costs at most a fixed multiple of the values its tables hold,
// and a table that holds little is still stored, loaded and saved as it is, unpadded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Str.h"
#include "table/Bounds.h"

namespace VX {

struct TablePlaces {
  // The most places a stored form writes (Bounds::StoredCells): every table a save writes whole may be padded.
  static constexpr std::size_t Floor = Bounds::StoredCells;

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

  // The most places a result padded to its table's width may hold, for the cells of the tables it is made from
  // that hold a value (not empty: what a save weighs them by, an empty cell weighing nothing): PadMultiple places
  // a value, and Floor whatever they hold. A sheet of one long column beside a few hundred short ones pads to a
  // few hundred places a value; a table that holds a few values at far places (a small file naming a far index
  // and a far item) pads no further than Floor, so a small input never makes a large result. Floor lets every
  // table a stored form can write whole be copied or turned, whatever its shape (the table of a key at index 4095
  // and a cell at item 16383 pads to exactly Floor from two cells).
  static constexpr std::size_t PadMultiple = Bounds::PadMultiple;
  static constexpr std::size_t padded(std::size_t values) noexcept { return std::max(of(values, PadMultiple), Floor); }
  // True when a result of indices x width places may be made for tables holding values cells that hold a value.
  static constexpr bool padFits(std::size_t indices, std::size_t width, std::size_t values) noexcept {
    return of(indices, width) <= padded(values);
  }
  // Why a result of indices x width places is not made for the table name, its tables holding held cells: "Table
  // 'name' of I indices, the longest holding W items, would pad to P places for its C cells; a result pads to at
  // most 512 places a cell that holds a value, and to 67108864 places whatever its tables hold".
  static Str padRefusal(Str const& name, std::size_t indices, std::size_t width, std::size_t held) {
    return Str("Table '") + name + "' of " + Str(std::to_string(indices)) + " indices, the longest holding " +
           Str(std::to_string(width)) + " items, would pad to " + Str(std::to_string(of(indices, width))) +
           " places for its " + Str(std::to_string(held)) + " cells" + rule();
  }
  // Why a copy that pads every table it holds, at every cell that holds it, is not made for the table name, which
  // with the tables it holds would pad to places places in all for its values cells that hold a value, each
  // distinct table counted once: "Table 'name' would pad to P places in all, a table held by many cells copied at
  // each of them, beyond the B places its V cells that hold a value allow; a result pads to ..." as padRefusal.
  static Str copyRefusal(Str const& name, std::size_t places, std::size_t values) {
    return Str("Table '") + name + "' would pad to " + Str(std::to_string(places)) +
           " places in all, a table held by many cells copied at each of them, beyond the " +
           Str(std::to_string(padded(values))) + " places its " + Str(std::to_string(values)) +
           " cells that hold a value allow" + rule();
  }

private:
  // The bound both refusals state.
  static Str rule() {
    return Str("; a result pads to at most ") + Str(std::to_string(PadMultiple)) +
           " places a cell that holds a value, and to " + Str(std::to_string(Floor)) +
           " places whatever its tables hold";
  }
};

}  // namespace VX
