/*
 * Reads who is calling from the host, derives result handles from that caller, and writes tables
 * back either as a worksheet array or as a stored table behind a handle. readCaller is the one
 * source of caller data: getCallerDetails and createResultsMoniker wrap it, and resultsOrHandle
 * uses it to choose the output. The array path runs through xlGridToResults, which sizes and
 * bounds the array, then xlGridToRange, which fills it cell by cell and stores each nested table
 * under a handle built from the caller's address. The only shared state is the caller counter,
 * which each readCaller from a non-cell caller advances.
 */
#include "interfaces/xlbridge/XLResults.h"

#include <algorithm>
#include <string>

#include "date/Date.h"
#include "date/Timestamp.h"
#include "platform/xlkit/XlfExcel.h"
#include "table/TableCopy.h"
#include "table/TablePlaces.h"

using VX::Cell;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

namespace {

// Handed out from 1, so no caller ever gets address 0; never reset. Plain: calls come one at a time.
std::int64_t g_callerCounter = 1;

// Row weight in every address built here: (row + 1) * 100000 + column + 1 for a caller, item *
// 100000 + index + base for a nested table's handle.
constexpr std::int64_t kRowFactor = 100000;

// A text cell's element: the text, or the date part of a text that reads as a date (and time).
xlw::CellValue textElement(Str const& text) {
  // Parsed as a timestamp, so a text with a time part also counts; only its date part reaches the
  // worksheet, as dd:mmm:yyyy.
  VX::Timestamp stamp(text, Str());
  if (stamp.isValid()) return xlw::CellValue(stamp.getDate("dd:mmm:yyyy").str());
  return xlw::CellValue(text.str());
}

}  // namespace

// Resets caller first, so nothing from an earlier call survives. When a cell caller gives no
// reference, fromCell stays set while sheet and address stay empty and the counter is not used.
Status readCaller(CallerDetails& caller) {
  caller = CallerDetails();
  xlw::XlfExcel& excel = xlw::XlfExcel::Instance();
  caller.fromCell = excel.IsCalledFromCell();
  Status status;
  if (caller.fromCell) {
    xlw::XlfOper reached = excel.Caller();
    if (reached.IsError()) return Status::makeError("Caller Info not found");
    int code = 0;
    xlw::XlfRef reference = reached.AsRef(&code);
    if (code == 0) {
      // End minus begin on each axis, floored at 0 so a reversed reference cannot wrap the
      // unsigned size.
      caller.columns = std::size_t(std::max(0, reference.GetColEnd() - reference.GetColBegin()));
      caller.rows = std::size_t(std::max(0, reference.GetRowEnd() - reference.GetRowBegin()));
      caller.sheet = Str::asString(reference.GetSheetNumber());
      // Begin row 2 and begin column 1 give (2 + 1) * 100000 + 1 + 1 = 300002.
      caller.address = (std::int64_t(reference.GetRowBegin()) + 1) * kRowFactor + reference.GetColBegin() + 1;
      return status;
    }
    status = Status::makeError("Unable to convert caller cell to reference");
    // Treated as a non-cell caller from here, so it gets sheet vba and a counter address while the
    // error is still returned.
    caller.fromCell = false;
  }
  caller.sheet = "vba";
  caller.address = g_callerCounter++;
  return status;
}

Status getCallerDetails(bool& fromCell, Str& sheet, std::int64_t& address, std::size_t& columns, std::size_t& rows) {
  CallerDetails caller;
  Status status = readCaller(caller);
  fromCell = caller.fromCell;
  sheet = caller.sheet;
  address = caller.address;
  columns = caller.columns;
  rows = caller.rows;
  return status;
}

// The name is checked before the caller is read, so a refused name does not advance the counter.
Status createResultsMoniker(Str const& name, XLMoniker& out, Str const& domain) {
  Status status = XLMoniker::checkName(name);
  if (!status.ok()) return status;
  CallerDetails caller;
  readCaller(caller).ignore();  // a caller that cannot be read still gets a handle
  // A domain replaces only the sheet; the caller's address stays, so handles from different cells
  // in one domain still differ.
  if (!domain.empty()) caller.sheet = domain;
  out.create(XLMoniker(name, caller.sheet, caller.address).moniker(true));
  return Status();
}

Status convertCellToXLOper(Cell const& cell, xlw::XlfOper& out) {
  double number = 0;
  if (cell.get(number).ok()) {
    out.Set(number);
    return Status();
  }
  Str text;
  Status status = cell.get(text, 0);
  if (!status.ok()) return status;
  // Parsed as a date only, unlike textElement, which parses a timestamp.
  VX::Date date(text, Str());
  if (date.isValid()) text = date.getDate("dd:mmm:yyyy");
  out.Set(text.str());
  return status;
}

// Errors do not stop the loops: an unreadable nested table sets result and leaves its element as
// it was, and the last such error is returned after every other cell is written.
Status xlGridToRange(Ptr<XLGridStore>& store, Ptr<Table const> const& table, xlw::CellMatrix& out,
                     std::size_t firstIndex, std::size_t endIndex, std::size_t firstItem, std::size_t endItem,
                     bool natural, Str const&, Str const& domain, std::int64_t base, TextCells texts) {
  Status result;
  for (std::size_t g = firstIndex; g < endIndex; ++g) {
    for (std::size_t k = firstItem; k < endItem; ++k) {
      xlw::CellValue& element = natural ? out(g - firstIndex, k - firstItem) : out(k - firstItem, g - firstIndex);
      Cell const& cell = table->at(g, k);
      switch (cell.isA()) {
        case VX::TableCell: {
          Ptr<Table> nested;
          Status status = cell.get(nested);
          if (!status.ok() || nested.isNull()) {
            result = status.ok() ? Status::makeError("Nested table not readable") : status;
            break;
          }
          // Item 2, index 3 and base 300002 give 2 * 100000 + 3 + 300002 = 500005.
          XLMoniker handle(nested->name(), domain, std::int64_t(k) * kRowFactor + std::int64_t(g) + base);
          // Without a store the handle is still shown but nothing is kept under it; a failed add
          // is ignored too.
          if (!store.isNull()) store->add(handle, nested).ignore();
          element = xlw::CellValue(handle.moniker(true).str());
          break;
        }
        case VX::NumericCell: {
          VX::AnalyticDouble number;
          cell.get(number).ignore();
          element = number.isValid() ? xlw::CellValue(number.get()) : xlw::CellValue("#NAN");
          break;
        }
        default: {
          element = texts == TextCells::AsGiven ? xlw::CellValue(cell.text().str()) : textElement(cell.text());
          break;
        }
      }
    }
  }
  return result;
}

Status xlGridToResults(Ptr<Table const> const& table, bool natural, xlw::XlfOper& out, std::size_t rows,
                       std::size_t columns, bool fit, Str const& fill, Str const& domain, std::int64_t base,
                       bool checkFits, TextCells texts, bool shown) {
  if (table.isNull()) return Status::makeError("No results table specified");
  std::size_t indices = table->indices();
  std::size_t items = table->items();
  // natural lays indices down the rows and items across the columns; otherwise the table is
  // transposed.
  std::size_t rowsNeeded = natural ? indices : items;
  std::size_t columnsNeeded = natural ? items : indices;
  if (checkFits && (rows < rowsNeeded || columns < columnsNeeded))
    return Status::makeWarning("Table data exceeds range supplied");
  std::size_t arrayRows = fit ? rowsNeeded : std::max(rows, rowsNeeded);
  std::size_t arrayColumns = fit ? columnsNeeded : std::max(columns, columnsNeeded);
  // An array past the bound is cut to the range that shows it, rather than refused, when there is one.
  if (shown && VX::TablePlaces::of(arrayRows, arrayColumns) > MaximumResultCells) {
    // A 5000 by 5000 table over a 10 by 10 range needs 25,000,000 values, over 2^24, so with shown
    // the array becomes 10 by 10; without shown it is refused below.
    arrayRows = std::min(arrayRows, rows);
    arrayColumns = std::min(arrayColumns, columns);
  }
  if (VX::TablePlaces::of(arrayRows, arrayColumns) > MaximumResultCells)
    return Status::makeError(Str("Table '") + table->name() + "' of " + Str(std::to_string(indices)) +
                             " indices, the longest holding " + Str(std::to_string(items)) +
                             " items, would make an array of " + Str(std::to_string(arrayRows)) + " x " +
                             Str(std::to_string(arrayColumns)) + " values; an array result holds at most " +
                             Str(std::to_string(MaximumResultCells)));
  xlw::CellMatrix array(arrayRows, arrayColumns);
  if (!fit && !fill.empty()) {
    xlw::CellValue filler(fill.str());
    for (std::size_t r = 0; r < arrayRows; ++r)
      for (std::size_t c = 0; c < arrayColumns; ++c) array(r, c) = filler;
  }
  Status status;
  // A table with no indices or no items is not read, yet the array is still returned.
  if (rowsNeeded > 0 && columnsNeeded > 0) {
    Ptr<XLGridStore> store = XLGridStore::get();
    // Falls short of the table only after the shown cut above.
    std::size_t const endIndex = std::min(indices, natural ? arrayRows : arrayColumns);
    std::size_t const endItem = std::min(items, natural ? arrayColumns : arrayRows);
    status = xlGridToRange(store, table, array, 0, endIndex, 0, endItem, natural, fill, domain, base, texts);
  } else if (fit) {
    status = Status::makeWarning("Table contains no data");
  }
  // Set even when a nested table failed, so the other values still reach the sheet.
  out.Set(array);
  return status;
}

namespace {

Status resultsOrHandle(Ptr<Table> const& table, bool natural, xlw::XlfOper const& name, xlw::XlfOper& out, bool fit,
                       Str const& fill, bool force, TextCells texts) {
  if (table.isNull()) return Status::makeError("No results table specified");
  CallerDetails caller;
  readCaller(caller).ignore();
  // A single-cell caller gets an array only for a one-by-one table; a larger table comes back as a
  // handle in that one cell.
  bool singleCell = caller.rows == 1 && caller.columns == 1;
  bool oneByOne = table->indices() == 1 && table->items() == 1;
  // The caller's sheet and address become the domain and base of nested handles, and shown is set
  // only for a cell caller, whose range size is real.
  if (force || (caller.fromCell && (!singleCell || oneByOne)))
    return xlGridToResults(Ptr<Table const>(table), natural, out, caller.rows, caller.columns, fit, fill, caller.sheet,
                           caller.address, false, texts, caller.fromCell);
  Ptr<XLGridStore> store = XLGridStore::get();
  if (store.isNull()) return Status::makeError("Table store not available");
  XLMoniker handle;
  Status status = createResultsMoniker(Str(name.AsString()), handle, Str());
  if (!status.ok()) return status;
  status = store->add(handle, table);
  // The handle is shown even if the store refused the table; that refusal comes back as the
  // status.
  out.Set(handle.moniker(true).str());
  return status;
}

}  // namespace

Status xlGridToResultsOrHandle(Ptr<Table> const& table, bool natural, xlw::XlfOper const& name, xlw::XlfOper& out,
                               bool fit, Str const& fill, bool force, TextCells texts) {
  return resultsOrHandle(table, natural, name, out, fit, fill, force, texts);
}

Status xlGridClonedToResultsOrHandle(Ptr<Table> const& table, bool natural, xlw::XlfOper const& name, xlw::XlfOper& out,
                                     bool fit, Str const& fill, bool force, TextCells texts) {
  // A null pointer passes through uncopied so resultsOrHandle reports it.
  return resultsOrHandle(table.isNull() ? table : VX::deepCopy(*table), natural, name, out, fit, fill, force, texts);
}
