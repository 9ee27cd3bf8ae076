/*
 * Checks that a table about to be saved under categories stays inside the slice those categories
 * select. For each category row, rowsInside finds the data column whose header (item 0) equals the
 * category's column name without case. It then compares every data row against the category value,
 * which Wanted reads once. sameValue compares numbers as numbers when either side is numeric and
 * both read as numbers, and otherwise compares texts without case. An empty cell never matches.
 * The first missing column or differing row ends the check with an error.
 */
#include "plugins/protocols/sqldrav/SliceCheck.h"

#include <string>

#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX::SliceCheck {

namespace {

// The number a cell holds or its text reads as.
bool number(Cell const& cell, double& value) {
  if (cell.isA() == NumericCell) return cell.get(value).ok();
  if (cell.isA() != StringCell) return false;
  // Reading the text again as a new cell lets a text such as "2020" count as the number 2020.
  Cell read(cell.text());
  return read.isA() == NumericCell && read.get(value).ok();
}

// A category's value, read once for all rows.
struct Wanted {
  explicit Wanted(Cell const& cell) : text(SqlText::cellText(cell)), numeric(cell.isA() == NumericCell) {
    readsAsNumber = number(cell, value);
  }
  Str text;
  bool numeric;
  bool readsAsNumber = false;
  double value = 0;
};

bool sameValue(Cell const& stored, Wanted const& wanted) {
  CellType const kind = stored.isA();
  if (kind == EmptyCell) return false;
  double held = 0;
  // Both sides must read as numbers, and one of them must be numeric: a stored text "2020.0"
  // against a wanted number 2020 compares 2020 == 2020, while two texts "007" and "7" fall through
  // to the text compare and differ.
  if ((kind == NumericCell || wanted.numeric) && wanted.readsAsNumber && number(stored, held))
    return held == wanted.value;
  return SqlText::cellText(stored).compare(wanted.text, true) == 0;
}

}  // namespace

Status rowsInside(Ptr<Table const> const& categories, Ptr<Table const> const& data) {
  // Fewer than two items is the header row alone, so there is no row to check.
  if (categories.isNull() || data.isNull() || data->items() < 2) return Status();
  Table const& slice = *categories;
  Table const& table = *data;
  // Category rows start at item 1, after the header item 0.
  for (std::size_t k = 1; k < slice.items(); ++k) {
    Str const column = slice.get(Str("XPath"), k).text();
    Wanted const value(slice.get(Str("Categories"), k));
    std::size_t index = 0;
    while (index < table.indices() && table.at(index, 0).text().compare(column, true) != 0) ++index;
    // The loop above ran past the last index without a match, so no header named the column.
    if (index == table.indices())
      return Status::makeError(Str("Table has no column ") + column + " for the category " + value.text + "[" + column +
                               "]");
    for (std::size_t row = 1; row < table.items(); ++row) {
      Cell const& stored = table.at(index, row);
      if (sameValue(stored, value)) continue;
      Str const held = stored.isA() == EmptyCell ? Str("nothing") : Str("'") + SqlText::cellText(stored) + "'";
      return Status::makeError(Str("Row ") + Str(std::to_string(row)) + " holds " + held + " in column " + column +
                               ", not the category's value '" + value.text + "'");
    }
  }
  return Status();
}

}  // namespace VX::SliceCheck
