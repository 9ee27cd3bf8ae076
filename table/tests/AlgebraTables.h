#pragma once
// Small tables for the algebra tests: built from lists of cells, shown as one line of text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "table/CellString.h"
#include "table/Except.h"
#include "table/Table.h"

namespace algebra_test {

using namespace VX;

// A text cell holding exactly this text (Cell(Str) would read "5" as a number).
inline Cell text(char const* value) { return Cell(Ptr<CellImplementation>(makePtr<CellString>(Str(value)))); }

// Indices given as lists of cells; an empty list is an index without cells.
inline Ptr<Table> make(char const* name, std::initializer_list<std::initializer_list<Cell>> indices) {
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str(name));
  for (auto const& index : indices) storage->appendIndex(TableImplementation::Index(index));
  return makePtr<Table>(storage);
}

// One cell: "~" an empty cell, "''" an empty text, "{name}" a nested table, else its text.
inline std::string show(Cell const& cell) {
  switch (cell.isA()) {
    case EmptyCell: return "~";
    case TableCell: {
      Ptr<Table> nested;
      cell.get(nested).ignore();
      return "{" + nested->name().str() + "}";
    }
    default: {
      Str out;
      cell.get(out, 0).ignore();
      return out.empty() ? "''" : out.str();
    }
  }
}

// Indices separated by " | ", cells by ",".
inline std::string show(Table const& table) {
  std::string out;
  for (std::size_t i = 0; i < table.indices(); ++i) {
    if (i) out += " | ";
    bool first = true;
    for (std::size_t j = 0; j < table.items(); ++j) {
      // Only the cells the index holds: a shorter index is shown shorter.
      if (&table.at(i, j) == &table.at(table.indices(), 0)) break;
      if (!first) out += ",";
      out += show(table.at(i, j));
      first = false;
    }
  }
  return out;
}

inline std::string show(Ptr<Table> const& table) { return table.isNull() ? "null" : show(*table); }

inline Ptr<Table const> in(Ptr<Table> const& table) { return table; }

// The message of the Except the call throws; "" when it throws none.
template <class Call>
std::string refusal(Call&& call) {
  try {
    call();
  } catch (Except const& e) {
    EXPECT_EQ(e.report.file, Str("tableimpl"));
    EXPECT_EQ(e.report.code, -1);
    return e.report.text.str();
  }
  return "";
}

}  // namespace algebra_test
