#pragma once
// Tables back to the worksheet: who is calling, handles derived from the caller, and tables laid out as arrays
// over the calling range or stored behind a handle.
#include <cstddef>
#include <cstdint>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "platform/xlkit/CellMatrix.h"
#include "platform/xlkit/XlfOper.h"
#include "table/Bounds.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"

// Who is calling. A worksheet cell: fromCell, its sheet's number (low 32 bits of the id, signed) as sheet, address
// row * 100000 + column of the calling range's top-left cell (both from 1), and the range's size. Any other caller
// (also one whose reference cannot be read): sheet "vba" and the next value of the caller counter (from 1) as
// address, so every such call gets an address of its own.
struct CallerDetails {
  bool fromCell = false;
  VX::Str sheet;
  std::int64_t address = 0;
  std::size_t columns = 0, rows = 0;
};
// Fills caller anew. A cell whose reference cannot be read answers "Unable to convert caller cell to reference"
// (caller then reads as a non-cell one); no caller reference at all from a cell answers "Caller Info not found"
// with caller left empty. Each non-cell caller advances the counter, so ask once per call.
VX_EXPORT VX::Status readCaller(CallerDetails& caller);
// readCaller into separate outputs.
VX_EXPORT VX::Status getCallerDetails(bool& fromCell, VX::Str& sheet, std::int64_t& address, std::size_t& columns,
                                      std::size_t& rows);
// out becomes the handle of name for the caller: name::[domain or sheet@address]::[TBL] and the time. A name
// that XLMoniker::checkName refuses leaves out as it was and answers that error.
VX_EXPORT VX::Status createResultsMoniker(VX::Str const& name, XLMoniker& out, VX::Str const& domain);
// A number as a number; any other cell as its text, a text that reads as a date in the form 05-Mar-2021.
VX_EXPORT VX::Status convertCellToXLOper(VX::Cell const& cell, xlw::XlfOper& out);

// How text cells show in an array: a text that reads as a date as that date (a table's values), or as it is (the
// names a listing shows: the genre "007" is no date).
enum class TextCells { ReadDates, AsGiven };

// Writes the cells of indices [firstIndex, endIndex) and items [firstItem, endItem) into out: natural puts each
// index in a row, else in a column. A nested table is stored under a handle numbered k * 100000 + g + base in
// domain and shown as that handle; an invalid number shows "#NAN"; a text that reads as a date and time shows
// its date unless texts are AsGiven. fill is not read.
VX_EXPORT VX::Status xlGridToRange(VX::Ptr<XLGridStore>& store, VX::Ptr<VX::Table const> const& table,
                                   xlw::CellMatrix& out, std::size_t firstIndex, std::size_t endIndex,
                                   std::size_t firstItem, std::size_t endItem, bool natural, VX::Str const& fill,
                                   VX::Str const& domain, std::int64_t base, TextCells texts = TextCells::ReadDates);
// The most worksheet values an array result holds: 2^24. A value costs some 48 bytes here and as much again as the
// host's array, so an array of 2^24 costs about as much as a table of 2^26 cells (TablePlaces::Floor).
inline constexpr std::size_t MaximumResultCells = VX::Bounds::ResultValues;
// The table as an array in out: exactly its size with fit, else at least the calling range's (rows by columns),
// the spare elements holding fill. With shown, rows by columns is the calling range, which shows no more: an array
// of more than MaximumResultCells values is cut to it, and only the cells it shows are read. With checkFits a range
// smaller than the table gives the warning "Table data exceeds range supplied" and leaves out alone; an empty table
// with fit gives the warning "Table contains no data". An array of more than MaximumResultCells values is refused
// before it is made, out left alone: "Table 'NAME' of I indices, the longest holding W items, would make an array of R
// x C values; an array result holds at most 16777216".
VX_EXPORT VX::Status xlGridToResults(VX::Ptr<VX::Table const> const& table, bool natural, xlw::XlfOper& out,
                                     std::size_t rows, std::size_t columns, bool fit, VX::Str const& fill,
                                     VX::Str const& domain, std::int64_t base, bool checkFits,
                                     TextCells texts = TextCells::ReadDates, bool shown = false);
// The values into the calling range when force is set, when the range has several cells, or when both it and the
// table are one-by-one; otherwise the table itself is stored under a handle made from name and the caller, and
// out shows the handle. An empty table pointer is the error "No results table specified".
VX_EXPORT VX::Status xlGridToResultsOrHandle(VX::Ptr<VX::Table> const& table, bool natural, xlw::XlfOper const& name,
                                             xlw::XlfOper& out, bool fit, VX::Str const& fill, bool force,
                                             TextCells texts = TextCells::ReadDates);
// The same on a deep copy, so the stored table is not the caller's.
VX_EXPORT VX::Status xlGridClonedToResultsOrHandle(VX::Ptr<VX::Table> const& table, bool natural,
                                                   xlw::XlfOper const& name, xlw::XlfOper& out, bool fit,
                                                   VX::Str const& fill, bool force,
                                                   TextCells texts = TextCells::ReadDates);
