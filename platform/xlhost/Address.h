#pragma once
// A1-style cell and range addresses within the host's sheet size.
#include "include/Export.h"
#include "platform/xlhost/Value.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace xlhost {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// The largest range a call may be entered in: its result is written cell by cell.
constexpr size_t kMaxCallingCells = size_t(1) << 24;
// The longest formula, its "=" included, in UTF-16 units as the host counts them; it bounds inline arrays too.
constexpr size_t kMaxFormulaLength = 8192;

// "B3" or "$B$3" -> row 2, column 1; false when the text is no cell of the sheet.
VX_EXPORT bool parseCell(std::string_view text, int& row, int& col);
// "A1:C3" or "B2" -> an area; the corners may come in any order.
VX_EXPORT bool parseArea(std::string_view text, Area& area);
// Whether the text is shaped as a cell or range address ("XFE1", "A1:A1048577") with a row past the sheet's
// last or a column past its last, so a caller can say so instead of calling it no address at all.
VX_EXPORT bool outsideSheet(std::string_view text);
// "'A1048577' is outside the sheet, whose last row is 1048576 and last column XFD".
VX_EXPORT std::string outsideSheetText(std::string_view text);
// Column 0 -> "A", 26 -> "AA".
VX_EXPORT std::string columnName(int col);
VX_EXPORT std::string cellName(int row, int col);
// "B2" for one cell, "A1:C3" otherwise.
VX_EXPORT std::string areaName(const Area& area);

} // namespace xlhost
