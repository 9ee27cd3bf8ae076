// Storing a cell that is itself held by the index being lengthened: the value must survive the growth.
#include <gtest/gtest.h>

#include <string>

#include "table/Table.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::textOf;

TEST(StoreAlias, ValueFromTheIndexThatGrows) {
  Table table;
  table.at(0, 0, Cell("k"));
  table.at(0, 1, Cell("x"));
  // Both forms take a reference into index 0 and then lengthen it far past its capacity.
  table.at(0, 200, table.at(0, 1));
  table.at(Str("k"), 400, table.at(0, 1));
  // And the form that hands out no reference.
  table.store(0, 600, table.at(0, 1));
  Table const& view = table;
  EXPECT_EQ(textOf(view.at(0, 200)), "x");
  EXPECT_EQ(textOf(view.at(0, 400)), "x");
  EXPECT_EQ(textOf(view.at(0, 600)), "x");
  EXPECT_EQ(textOf(view.at(0, 1)), "x");
  // A keyed store that adds the index it stores into.
  table.at(Str("new"), 50, table.at(0, 0));
  EXPECT_EQ(textOf(view.at(Str("new"), 50)), "k");
}

TEST(StoreAlias, AttributeValueFromTheAttributesThatGrow) {
  Table table;
  ASSERT_TRUE(table.setAttribute(Str("Name"), Cell("n")).ok());
  Ptr<Table> attributes = table.getAttributes();
  // A reference into the attribute index "Name", which the store lengthens.
  ASSERT_TRUE(table.setAttribute(Str("Name[300]"), attributes->at(Str("Name"), 1)).ok());
  Cell value;
  ASSERT_TRUE(table.getAttribute(Str("Name[300]"), value).ok());
  EXPECT_EQ(textOf(value), "n");
}
