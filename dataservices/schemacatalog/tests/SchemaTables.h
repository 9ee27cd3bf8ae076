#pragma once
// Tables for the schema catalogue's tests: schema, types and data tables in row layout (one index per
// column, keyed by its name; row k is item k), one-index lists, and the error set read back as lines.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "table/Table.h"

namespace schema_test {

using namespace VX;

// A text cell holding exactly this text (Cell(Str) would read "5" as a number).
inline Cell text(char const* value) { return Cell::ofText(Str(value)); }

// Columns and rows of cells; a row shorter than the columns leaves the rest out of those indices.
inline Ptr<Table> rows(char const* name, std::initializer_list<char const*> columns,
                       std::initializer_list<std::initializer_list<Cell>> data) {
  Ptr<Table> table = makePtr<Table>(Str(name));
  std::vector<char const*> keys(columns);
  for (std::size_t c = 0; c < keys.size(); ++c) table->at(c, 0, Cell(Str(keys[c])));
  std::size_t k = 1;
  for (auto const& row : data) {
    std::size_t c = 0;
    for (Cell const& cell : row) {
      if (!cell.empty()) table->at(c, k, cell);
      ++c;
    }
    ++k;
  }
  return table;
}

// A table of one index whose cells, key cell first, are the entries.
inline Ptr<Table> list(std::initializer_list<Cell> entries) {
  Ptr<Table> table = makePtr<Table>(Str("List"));
  std::size_t k = 0;
  for (Cell const& entry : entries) table->at(0, k++, entry);
  return table;
}

// A schema table: Index, Type, Mandatory, Upper Bound, Lower Bound, Enumeration.
inline Ptr<Table> schema(std::initializer_list<std::initializer_list<Cell>> data) {
  return rows("Schema", {"Index", "Type", "Mandatory", "Upper Bound", "Lower Bound", "Enumeration"}, data);
}

// A "Types" table: Type, Underlying, Definition, Match Prefix, Edition.
inline Ptr<Table> types(std::initializer_list<std::initializer_list<Cell>> data) {
  return rows("Types", {"Type", "Underlying", "Definition", "Match Prefix", "Edition"}, data);
}

// One line per row of the error set: "Xpath | Validation Failure | Index".
inline std::vector<std::string> lines(Ptr<Table> const& errors) {
  std::vector<std::string> out;
  if (errors.isNull()) return out;
  Table const& rows = *errors;
  for (std::size_t k = 1; k < rows.items(); ++k)
    out.push_back(rows.at(Str("Xpath"), k).text().str() + " | " + rows.at(Str("Validation Failure"), k).text().str() +
                  " | " + rows.at(Str("Index"), k).text().str());
  return out;
}

inline Ptr<Table const> in(Ptr<Table> const& table) { return table; }

}  // namespace schema_test
