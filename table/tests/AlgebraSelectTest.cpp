// Select and filter.
#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

TEST(AlgebraSelect, Cases) {
  Ptr<Table> self = make("T", {{"A", 1.0, 2.0, 3.0}, {"B", "x", "y", "x"}, {"C"}});
  struct Case {
    Ptr<Table> selection;
    bool includeBlanks, notInSelection;
    char const* expected;
  } const cases[] = {
      {make("S", {{"B"}, {"A"}}), false, false, "B,x,y,x | A,1,2,3"},
      {make("S", {{"B", "X"}}), false, false, "X,x,y,x"},  // item 1 renames
      {make("S", {{"A"}, {"A"}}), false, false, "A,1,2,3 | A,1,2,3"},
      {make("S", {{"Q"}, {"A"}}), false, false, "A,1,2,3"},
      {make("S", {{"Q"}, {"A"}}), true, false, "Q | A,1,2,3"},
      {make("S", {}), false, false, ""},
      // The keys the selection does not list, rebuilt from their texts, each W items.
      {make("S", {{"B"}}), false, true, "A,1,2,3 | C,~,~,~"},
      {make("S", {}), false, true, "A,1,2,3 | B,x,y,x | C,~,~,~"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(self->select(c.selection, result, c.includeBlanks, false, c.notInSelection).ok());
    EXPECT_EQ(result->name(), Str("T"));
    EXPECT_EQ(show(result), c.expected) << show(c.selection) << " " << c.includeBlanks << c.notInSelection;
  }
}

TEST(AlgebraSelect, NotInSelectionCarriesEmptyKeysOnlyWithIncludeBlanks) {
  Ptr<Table> self = make("T", {{"A", 1.0}, {text(""), 2.0}});
  Ptr<Table> none = make("S", {});
  Ptr<Table> result;
  ASSERT_TRUE(self->select(none, result, false, false, true).ok());
  EXPECT_EQ(show(result), "A,1");
  ASSERT_TRUE(self->select(none, result, true, false, true).ok());
  EXPECT_EQ(show(result), "A,1 | '',2");
  // An empty cell listed as a key counts as not listed.
  ASSERT_TRUE(self->select(make("S", {{Cell()}}), result, true, false, true).ok());
  EXPECT_EQ(show(result), "A,1 | '',2");
}

TEST(AlgebraSelect, DistinctDropsRowsThatRepeatAnEarlierRowOrTheKeyRow) {
  Ptr<Table> self = make("T", {{"K", "K", "a", "a", "b", "a"}, {"L", "L", 1.0, 1.0, 2.0, 2.0}});
  Ptr<Table> result;
  ASSERT_TRUE(self->select(make("S", {{"K"}, {"L"}}), result, false, true, false).ok());
  EXPECT_EQ(result->name(), Str("Distinct"));
  EXPECT_EQ(show(result), "K,a,b,a | L,1,2,2");
  // Equality is Cell::compare from the kept row's side: one unit in the last place is equal.
  ASSERT_TRUE(
      make("T", {{"N", 1.0, 1.0000000000000002, 3.0}})->select(make("S", {{"N"}}), result, false, true, false).ok());
  EXPECT_EQ(show(result), "N,1,3");
}

TEST(AlgebraSelect, Refusals) {
  Ptr<Table> self = make("T", {{"A", 1.0}});
  Ptr<Table> result = make("R", {});
  Table* before = result.get();
  for (bool notIn : {false, true})
    EXPECT_EQ(refusal([&] {
                self->select(make("S", {{"A", "X", "Y"}}), result, false, false, notIn).ignore();
              }),
              "Select items must be specified as indices not items in the selection table");
  // A key without a text form stops the selection with the conversion's failure.
  Status status = self->select(make("S", {{"A"}, {Cell(make("N", {}))}}), result, false, false, false);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.text, Str("Cell translation to string not supported for this type"));
  EXPECT_EQ(result.get(), before);
}

TEST(AlgebraFilter, Cases) {
  Ptr<Table> self = make("T", {{"K", "b", "a", "c", "a", Cell()}, {"V", 1.0, 2.0, 3.0, 4.0, 5.0}});
  struct Case {
    Ptr<Table> filter;
    bool includeBlanks, notInFilter;
    char const* expected;
  } const cases[] = {
      // Grouped by value, in the order of the values.
      {make("F", {{"K", "a", "b"}}), false, false, "K,a,a,b | V,2,4,1"},
      {make("F", {{"K", "a", "b"}}), true, false, "K,a,a,b | V,2,4,1"},
      {make("F", {{"Q", "a"}}), false, false, "K | V"},
      {make("F", {{"Q", "a"}}), false, true, "K,b,a,c,a,~ | V,1,2,3,4,5"},
      {make("F", {{"K", "a"}}), false, true, "K,b,c | V,1,3"},
      {make("F", {{"K", "a"}}), true, true, "K,b,c,~ | V,1,3,5"},
      // The second index filters the first one's result.
      {make("F", {{"K", "a", "b"}, {"V", 4.0, 1.0}}), false, false, "K,a,b | V,4,1"},
      // A short filter index reads its missing values as empty cells: they match empty cells.
      {make("F", {{"K", "c"}, {"K", "c", Cell()}}), false, false, "K,c,~ | V,3,5"},
      // ... and, as texts, they drop rows with an empty text even with includeBlanks.
      {make("F", {{"K", "zz", "yy"}, {"K"}}), true, true, "K,b,a,c,a | V,1,2,3,4"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(self->filter(c.filter, result, c.includeBlanks, c.notInFilter).ok());
    EXPECT_EQ(result->name(), Str("T"));
    EXPECT_EQ(show(result), c.expected) << show(c.filter) << " " << c.includeBlanks << c.notInFilter;
  }
}

TEST(AlgebraFilter, CellsInIncludeModeTextsInExcludeMode) {
  Ptr<Table> self = make("T", {{"K", 2.5, text("2.5"), "x", 1.0}});
  Ptr<Table> result;
  // A number and a text that print alike differ as cells ...
  ASSERT_TRUE(self->filter(make("F", {{"K", text("2.5")}}), result, false, false).ok());
  EXPECT_EQ(result->items(), 2u);
  EXPECT_EQ(result->at(0, 1).isA(), StringCell);
  // ... and are one value as texts.
  ASSERT_TRUE(self->filter(make("F", {{"K", text("2.5")}}), result, false, true).ok());
  EXPECT_EQ(show(result), "K,x,1");
  // A row equal to two values comes out twice.
  ASSERT_TRUE(self->filter(make("F", {{"K", 1.0, 1.0000000000000002}}), result, false, false).ok());
  EXPECT_EQ(show(result), "K,1,1");
}

TEST(AlgebraFilter, LeavesTheResultAloneWithoutIndicesOrOnAKeyWithoutText) {
  Ptr<Table> self = make("T", {{"K", "a"}});
  Ptr<Table> result;
  EXPECT_TRUE(self->filter(make("F", {}), result, false, false).ok());
  EXPECT_TRUE(result.isNull());
  EXPECT_TRUE(self->filter(Ptr<Table const>(), result, false, false).ok());
  EXPECT_TRUE(result.isNull());

  result = make("R", {});
  Table* before = result.get();
  Status status = self->filter(make("F", {{"K", "a"}, {Cell(make("N", {})), "x"}, {"K", "b"}}), result, false, false);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.text, Str("Cell translation to string not supported for this type"));
  EXPECT_EQ(result.get(), before);
}
