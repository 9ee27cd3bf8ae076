#pragma once
// Cell readers and makers shared by the SQL end point and protocols.
#include "base/Str.h"
#include "table/Cell.h"
#include "table/CellString.h"
#include "table/Table.h"

namespace VX::SqlCells {

// The cell's text at precision 0.
inline Str textOf(Cell const& cell) {
  Str text;
  cell.get(text, 0);
  return text;
}

// A text cell whatever the text looks like (no number or error is read from it).
inline Cell textCell(Str const& text) { return Cell(Ptr<CellImplementation>(makePtr<CellString>(text))); }

// Item 1 under `key`, read without growing the table.
inline Cell const& item1(Ptr<Table> const& table, char const* key) {
  return static_cast<Table const&>(*table).at(Str(key), 1);
}

}  // namespace VX::SqlCells
