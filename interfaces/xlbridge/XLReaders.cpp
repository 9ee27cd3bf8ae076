#include "interfaces/xlbridge/XLReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/xlkit/NumberText.h"
#include "platform/xlkit/XlfOper.h"
#include "table/Cell.h"

using VX::Cell;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

namespace xlbridge {

namespace {

// The size check and the table both readers start from.
Status prepare(std::size_t rows, std::size_t columns, bool reject1x1, Ptr<Table>& table, XLMoniker const& moniker) {
  if (rows == 0 || columns == 0) return Status::makeError("no data specified");
  if (rows == 1 && columns == 1 && reject1x1)
    return Status::makeError("1x1 array cannot be specified as TBL data in this context");
  if (table.isNull()) table = VX::makePtr<Table>(moniker.getRoot());
  return Status();
}

// The column's letters as a sheet shows them: A to Z, then AA and on (col from 0).
std::string columnLetters(int col) {
  std::string letters;
  for (int n = col + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return letters;
}

// The range as a sheet names it, "A1:C3".
std::string rangeName(xlw::XlfRef const& reference) {
  return columnLetters(reference.GetColBegin()) + std::to_string(reference.GetRowBegin() + 1) + ":" +
         columnLetters(reference.GetColEnd() - 1) + std::to_string(reference.GetRowEnd());
}

// A cell sharing the table stored under the handle text.
Status storedTable(std::string const& text, Ptr<XLGridStore>& store, Cell& cell) {
  XLMoniker handle;
  handle.fromMoniker(Str(text));
  Ptr<Table> found;
  if (store.isNull() || !store->find(handle, found).ok()) {
    return Status::makeError(Str("Failed to find Table '") + handle.getRoot() + "' from Handle ");
  }
  cell = Cell(found);
  return Status();
}

// Stored without a reference to it, so the table's results share its cells as a loaded table's.
void write(Table& table, bool columnOriented, std::size_t row, std::size_t column, Cell&& cell) {
  if (columnOriented)
    table.store(column, row, std::move(cell));
  else
    table.store(row, column, std::move(cell));
}

// A range's values as the host gives them, one call per block: the whole range when it is small, else strips of one
// column and at most BlockCells rows, so a large range costs bounded memory and is still met column by column.
class RangeValues {
public:
  static constexpr std::size_t BlockCells = std::size_t(1) << 16;

  RangeValues(xlw::XlfRef const& reference, std::size_t rows, std::size_t columns)
      : m_reference(reference), m_rows(rows), m_whole(rows * columns <= BlockCells) {}

  // The element at (row, column) of the range; null where the host gave no values.
  xlw::CellValue const* at(std::size_t row, std::size_t column) {
    std::size_t firstRow = m_whole ? 0 : row - row % BlockCells;
    std::size_t firstColumn = m_whole ? 0 : column;
    if (!m_held || firstRow != m_firstRow || firstColumn != m_firstColumn) fetch(firstRow, firstColumn);
    if (m_failed) return nullptr;
    return &m_block(row - m_firstRow, column - m_firstColumn);
  }

private:
  void fetch(std::size_t firstRow, std::size_t firstColumn) {
    std::size_t rows = m_whole ? m_rows : std::min(BlockCells, m_rows - firstRow);
    std::size_t columns = m_whole ? std::size_t(m_reference.GetNbCols()) : 1;
    int top = m_reference.GetRowBegin() + int(firstRow);
    int left = m_reference.GetColBegin() + int(firstColumn);
    xlw::XlfOper block;
    block.Set(xlw::XlfRef(top, left, top + int(rows), left + int(columns), m_reference.GetSheetId()));
    int code = 0;
    m_block = block.AsCellMatrix("data", &code);
    m_failed = code != 0 || m_block.RowsInStructure() != rows || m_block.ColumnsInStructure() != columns;
    m_firstRow = firstRow;
    m_firstColumn = firstColumn;
    m_held = true;
  }

  xlw::XlfRef const& m_reference;
  std::size_t m_rows;
  bool m_whole;
  bool m_held = false;
  bool m_failed = false;
  std::size_t m_firstRow = 0;
  std::size_t m_firstColumn = 0;
  xlw::CellMatrix m_block;
};

// The text the host gives for a cell holding the element (numbers: shownNumber); false for an error, which gets none.
bool cellText(xlw::CellValue const& element, std::string& text) {
  switch (element.GetKind()) {
    case xlw::CellValue::Kind::String: text = element.StringValue(); return true;
    case xlw::CellValue::Kind::Boolean: text = xlw::BooleanText(element.BooleanValue()); return true;
    case xlw::CellValue::Kind::Empty: text.clear(); return true;
    default: return false;
  }
}

// The number that a cell reads from the host's text of number (what Cell(Str) makes of it, without the text): the
// number rounded to 15 significant digits; a whole number below 10^15 is its own text. False where the host gives no
// text.
bool shownNumber(double number, double& shown) {
  if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
    shown = number == 0 ? 0.0 : number;  // the text "0" has no sign
    return true;
  }
  std::string text;
  if (!xlw::NumberText(number, text)) return false;
  return std::from_chars(text.data(), text.data() + text.size(), shown).ec == std::errc();
}

}  // namespace

Status xlMatrixToTable(xlw::CellMatrix const& matrix, Ptr<XLGridStore>& store, bool columnOriented, Ptr<Table>& table,
                       XLMoniker const& moniker, bool reject1x1) {
  std::size_t rows = matrix.RowsInStructure();
  std::size_t columns = matrix.ColumnsInStructure();
  Status status = prepare(rows, columns, reject1x1, table, moniker);
  if (!status.ok()) return status;
  for (std::size_t column = columns; column-- > 0;) {
    for (std::size_t row = rows; row-- > 0;) {
      xlw::CellValue const& element = matrix(row, column);
      Cell cell;
      switch (element.GetKind()) {
        case xlw::CellValue::Kind::Error:
          return Status::makeError(
              Str("Excel reported error " + std::to_string(element.ErrorValue()) + " processing range") +
              (element.ErrorValue() == 23 ? " - columns beyond 'IU' cannot be referenced in this version" : ""));
        case xlw::CellValue::Kind::Empty: continue;
        case xlw::CellValue::Kind::String:
          if (XLMonikerQualifier::checkMoniker(Str(element.StringValue()))) {
            status = storedTable(element.StringValue(), store, cell);
            if (!status.ok()) return status;
          } else {
            cell = Cell(Str(element.StringValue()));
          }
          break;
        case xlw::CellValue::Kind::Number: cell = Cell(element.NumericValue()); break;
        case xlw::CellValue::Kind::Boolean: cell = Cell(element.BooleanValue() ? 1.0 : 0.0); break;
      }
      if (!cell.empty()) write(*table, columnOriented, row, column, std::move(cell));
    }
  }
  return status;
}

Status xlReferenceToTable(xlw::XlfRef const& reference, Ptr<XLGridStore>& store, bool columnOriented, Ptr<Table>& table,
                          XLMoniker const& moniker, bool reject1x1, bool notifyWhenFull) {
  std::size_t rows = reference.GetNbRows() > 0 ? std::size_t(reference.GetNbRows()) : 0;
  std::size_t columns = reference.GetNbCols() > 0 ? std::size_t(reference.GetNbCols()) : 0;
  // Every cell of the range is visited, empty or not: the size is weighed before the first.
  if (rows * columns > MaximumRangeCells)
    return Status::makeError(Str("Range " + rangeName(reference) + " holds " + std::to_string(rows * columns) +
                                 " cells: a table read from a range holds at most " +
                                 std::to_string(MaximumRangeCells)));
  Status status = prepare(rows, columns, reject1x1, table, moniker);
  if (!status.ok()) return status;
  bool data = false;
  RangeValues values(reference, rows, columns);
  std::string text;
  for (std::size_t column = columns; column-- > 0;) {
    for (std::size_t row = rows; row-- > 0;) {
      xlw::CellValue const* element = values.at(row, column);
      if (!element) continue;
      Cell cell;
      if (element->IsANumber()) {
        double shown = 0;
        if (!shownNumber(element->NumericValue(), shown)) continue;  // the host gives no text for it
        cell = Cell(shown);
      } else if (!cellText(*element, text) || text.empty()) {
        continue;  // an error cell, or nothing in it
      } else if (XLMonikerQualifier::checkMoniker(Str(text))) {
        status = storedTable(text, store, cell);
        if (!status.ok()) return status;
        write(*table, columnOriented, row, column, std::move(cell));
        data = true;
        continue;
      } else {
        cell = Cell(Str(std::move(text)));
      }
      if (cell.isA() != VX::ErrorCell) data = true;
      if (cell.empty()) continue;
      if (notifyWhenFull && (row + 1 == rows || column + 1 == columns))
        return Status::makeWarning("Input Range filled to boundary");
      write(*table, columnOriented, row, column, std::move(cell));
    }
  }
  if (!data) status << "No data found";
  return status;
}

}  // namespace xlbridge
