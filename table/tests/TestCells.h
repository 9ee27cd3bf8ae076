#pragma once
// Small readers shared by the table model's tests.
#include <gtest/gtest.h>

#include <string>

#include "table/Table.h"

namespace VX::test {

inline std::string textOf(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out.str();
}

inline Ptr<Table> tableIn(Cell const& cell) {
  Ptr<Table> table;
  EXPECT_TRUE(cell.get(table).ok());
  return table;
}

}  // namespace VX::test
