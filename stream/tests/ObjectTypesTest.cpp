/*
 * Checks that loading the stream library registers a lookup called ObjectTypes with the lookup
 * factory, and that each create of it builds a separate table named EndPoint Static with one key,
 * a header row and four object type names.
 */
#include <gtest/gtest.h>

#include "lookup/LookupFactory.h"
#include "stream/EndPoint.h"
#include "table/Cell.h"
#include "table/Table.h"

using namespace VX;

namespace {

// Reads the item as a string at sub-index 0 and drops the status, so the tests compare only the
// text.
Str text(Table const& table, char const* key, std::size_t item) {
  Str out;
  table.at(Str(key), item).get(out, 0).ignore();
  return out;
}

}  // namespace

TEST(ObjectTypes, RegisteredWhenTheLibraryLoads) {
  // Referencing a constant makes sure the library is loaded.
  EXPECT_EQ(EndPoint::Object, Str("Dravels"));
  Ptr<Table> names = LK::LookupFactory::list();
  ASSERT_FALSE(names.isNull());
  bool found = false;
  // Starts at item 1, past the header row, which is also why the next test expects five items for
  // four types.
  for (std::size_t i = 1; i < names->items(); ++i) found = found || text(*names, "Types", i) == Str("ObjectTypes");
  EXPECT_TRUE(found);
}

TEST(ObjectTypes, TableListsTheFourTypesAndEachCreateIsFresh) {
  Ptr<Table> first = LK::LookupFactory::create(Str("ObjectTypes"), Str());
  Ptr<Table> second = LK::LookupFactory::create(Str("ObjectTypes"), Str());
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_FALSE(first.get() == second.get());
  EXPECT_EQ(first->name(), Str("EndPoint Static"));
  EXPECT_EQ(first->indices(), 1u);
  char const* const expected[] = {"Dravels", "CSV", "Attributes", "Editions"};
  ASSERT_EQ(first->items(), 5u);
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(text(*first, "Type", i), Str(expected[i - 1]));

  // A write into the first table must show neither in the second nor in a new create, so no table
  // is shared between creates.
  first->at(Str("Type"), 1) = Cell(Str("Changed"));
  EXPECT_EQ(text(*second, "Type", 1), Str("Dravels"));
  EXPECT_EQ(text(*LK::LookupFactory::create(Str("ObjectTypes"), Str()), "Type", 1), Str("Dravels"));
}
