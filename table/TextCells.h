#pragma once
// The cells that texts read as, for readers of stored tables. Columns often repeat a few values, and
// equal cells may share one implementation (implementations never change): a text seen lately gives
// the cell made for it then, so a repeated text makes no new cell. Texts met again keep their place
// against texts met once (a column of names beside a column of a few categories), so the categories
// stay shared. Plain numbers are read each time: their cells hold them without an object to share. A
// column whose texts are rarely met again (names, identifiers) is mostly not remembered at all: looking
// its texts up would cost a cache miss each and push out the texts worth sharing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "include/Export.h"
#include "table/Cell.h"

namespace VX {

class VX_EXPORT TextCells {
public:
  TextCells();

  // The cell Cell(Str(text)) makes, shared with earlier calls for the same text where one is remembered.
  // lane tells which column the text is read for (any number; the reader's index): each lane's texts are
  // remembered only while they are met again often enough. The reference lasts until the next call.
  Cell const& cell(std::string_view text, std::size_t lane = 0);

  // The cell Cell(Str(text)) makes, with a plain decimal number read straight into the number it names.
  static Cell read(std::string_view text);

private:
  // A plain decimal number (sign, digits, point, exponent) within range: true, with its value.
  static bool plainNumber(std::string_view text, double& value);
  // The exact form of a number, "## low high": true, with its value.
  static bool exactNumber(std::string_view text, AnalyticDouble& value);
  // A decimal int with an optional '-', read from p on; p moves past it. False when none is there or it
  // is out of range.
  static bool readInt(char const*& p, char const* end, int& value);

  // How often a lane's texts are found again. Looked-up texts are counted in windows; a window with few
  // found sets the lane to pass its texts by, bar one in a few, whose look-ups tell when it may stop.
  struct Lane {
    std::uint32_t tried = 0;
    std::uint32_t found = 0;
    std::uint32_t passed = 0;  // texts passed by since the last one looked up
    bool passingBy = false;
  };

  struct Recent {
    std::string text;
    Cell cell;
    std::size_t hash = 0;
    std::uint32_t hits = 0;  // met again since it came, less the misses that found it in the way
    bool used = false;
  };
  std::vector<Recent> recent;
  std::vector<Lane> lanes;
  // The cell handed out when no place keeps it: a number, a text its lane passes by, or one that found both
  // its places held by texts met more often.
  Cell unshared;
};

}  // namespace VX
