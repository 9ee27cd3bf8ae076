// Merge, fill, append and overlay, and the rules every result follows.
#include <functional>

#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

namespace {

Ptr<Table> merged(Ptr<Table> const& self, Ptr<Table const> const& other, bool overwrite) {
  Ptr<Table> result;
  EXPECT_TRUE(self->merge(other, result, overwrite).ok());
  return result;
}

}  // namespace

TEST(AlgebraMerge, Cases) {
  Ptr<Table> self = make("T", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}});
  Ptr<Table> other = make("O", {{"B", "x"}, {"C"}, {"B", "y"}});
  struct Case {
    Ptr<Table const> other;
    bool overwrite;
    char const* name;
    char const* expected;
  } const cases[] = {
      // Other's indices follow, each as wide as other.
      {other, false, "T and O", "A,1,2 | B,3,4 | B,x | C,~ | B,y"},
      // The second B overwrites what the first wrote; item 2 is kept; C is new.
      {other, true, "T and O", "A,1,2 | B,y,4 | C,~"},
      {make("E", {}), true, "T and E", "A,1,2 | B,3,4"},
      {Ptr<Table const>(), true, "T and ", "A,1,2 | B,3,4"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result = merged(self, c.other, c.overwrite);
    EXPECT_EQ(result->name(), Str(c.name));
    EXPECT_EQ(show(result), c.expected) << c.name << " overwrite " << c.overwrite;
  }
  EXPECT_EQ(show(self), "A,1,2 | B,3,4");
  EXPECT_EQ(show(other), "B,x | C | B,y");
}

TEST(AlgebraMerge, RaggedThisTableIsPaddedAndDuplicateKeysFindTheFirst) {
  Ptr<Table> self = make("T", {{"A"}, {}, {"A", 1.0, 2.0}});
  Ptr<Table> result = merged(self, make("O", {{"A", "z"}}), true);
  EXPECT_EQ(show(result), "A,z,~ | ~,~,~ | A,1,2");
}

TEST(AlgebraResults, ShareCellsAndCarryNoAttributes) {
  Ptr<Table> nested = make("N", {{"k"}});
  Ptr<Table> self = make("T", {{"A", "text", Cell(nested)}});
  self->setAttribute("Persistence/Name", Cell("x")).ignore();
  Ptr<Table> result = merged(self, make("O", {{"B", 1.0}}), false);
  EXPECT_EQ(result->at(0, 1).object(), self->at(0, 1).object());
  Ptr<Table> inResult;
  ASSERT_TRUE(result->at(0, 2).get(inResult).ok());
  EXPECT_EQ(inResult.get(), nested.get());
  EXPECT_EQ(result->getAttributes()->indices(), 0u);
}

TEST(AlgebraFill, Cases) {
  Ptr<Table> self = make("T", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}});
  Ptr<Table> fills = make("F", {{"B", "f"}, {"C", "g"}, {"A"}});
  struct Case {
    int length;
    char const* expected;
  } const cases[] = {
      {1, "A,~,~ | B,f,f | C,g,g"},  // raised to the width
      {-1, "A,~,~ | B,f,f | C,g,g"},
      {5, "A,~,~,~,~ | B,f,f,f,f | C,g,g,g,g"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(self->fill(fills, result, c.length).ok());
    EXPECT_EQ(result->name(), Str("T and T"));
    EXPECT_EQ(show(result), c.expected) << c.length;
    // Every fill value of an index is the one cell of the fill table.
    EXPECT_EQ(result->at(1, 2).object(), fills->at(0, 1).object());
  }
  Ptr<Table> result;
  ASSERT_TRUE(self->fill(Ptr<Table const>(), result, -1).ok());
  EXPECT_EQ(show(result), "A,1,2 | B,3,4");
}

TEST(AlgebraAppend, Cases) {
  // The key "007" is a text here; its key text reads back as the number 7.
  Ptr<Table> self = make("T", {{"A", 1.0}, {7.0, 2.0}});
  Ptr<Table> other = make("O", {{text("007"), "p", "q"}, {"Z", "z1", "z2"}, {"A", "r"}});
  struct Case {
    Ptr<Table> self;
    bool appendKeys;
    char const* expected;
  } const cases[] = {
      {self, false, "A,1,r,~ | 7,2,p,q"},
      {self, true, "A,1,r,~ | 7,2,p,q | Z,~,z1,z2"},
      // Onto a table of width 0 other's item j lands at item j.
      {make("T", {}), true, "7,p,q | Z,z1,z2 | A,r,~"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(c.self->append(other, result, c.appendKeys, false).ok());
    EXPECT_EQ(result->name(), Str("O and T"));
    EXPECT_EQ(show(result), c.expected) << c.appendKeys;
  }
  EXPECT_EQ(show(self), "A,1 | 7,2");

  // Appending a table to itself doubles its data rows.
  Ptr<Table> result;
  ASSERT_TRUE(self->append(self, result, false, false).ok());
  EXPECT_EQ(show(result), "A,1,1 | 7,2,2");
}

TEST(AlgebraAppend, UniqueItemsKeepTheFirstOfRowsThatDisplayAlike) {
  struct Case {
    Ptr<Table> self;
    Ptr<Table> other;
    char const* expected;
  } const cases[] = {
      // A row equal to the key row goes, like a repeated row; the first of each stays in place.
      {make("T", {{"K", "x"}, {"L", 1.0}}), make("O", {{"K", "K", "x", "y"}, {"L", "L", 1.0, 2.0}}), "K,x,y | L,1,2"},
      // Rows are alike only when every cell displays alike, whatever the texts contain.
      {make("T", {{"K", "a:"}, {"L", "b"}}), make("O", {{"K", "K", "a"}, {"L", "L", ":b"}}), "K,a:,a | L,b,:b"},
      {make("T", {{"K", 1234567.0}}), make("O", {{"K", 1234568.0}}), "K,1234567,1234568"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(c.self->append(c.other, result, false, true).ok());
    EXPECT_EQ(result->name(), Str("O and T"));
    EXPECT_EQ(show(result), c.expected);
  }
}

TEST(AlgebraAppend, Refusals) {
  Ptr<Table> self = make("T", {{"A", 1.0}});
  Ptr<Table> result;
  EXPECT_EQ(refusal([&] { self->append(Ptr<Table const>(), result, true, false).ignore(); }),
            "No append table provided");
  EXPECT_TRUE(result.isNull());
  Ptr<Table> sharing = makePtr<Table>(*self);  // another handle on the same storage
  result = sharing;
  EXPECT_EQ(refusal([&] { self->append(self, result, true, false).ignore(); }),
            "Result table cannot be same as 'this' table");
  EXPECT_EQ(result.get(), sharing.get());
}

TEST(AlgebraOverlay, Cases) {
  Ptr<Table> self = make("T", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}});
  Ptr<Table> other = make("O", {{"A", "a"}, {"X", "x"}, {"Y", "y"}});
  Ptr<Table> wide = make("W", {{"B", "p", "q", "r"}});
  Ptr<Table> blanks = make("E", {{"A", Cell(), text("")}});
  struct Case {
    Ptr<Table const> other;
    bool overwriteOnly, overwriteWithBlanks, extend;
    char const* name;
    char const* expected;
  } const cases[] = {
      // Unmatched keys come in reverse order.
      {other, false, false, false, "O", "A,a,2 | B,3,4 | Y,y | X,x"},
      {other, true, false, false, "O", "A,a,2 | B,3,4"},
      {make("D", {{"X", 1.0}, {"X", 2.0}}), false, false, false, "D", "A,1,2 | B,3,4 | X,2 | X,1"},
      {wide, false, false, false, "W", "A,1,2 | B,p,q"},
      {wide, false, false, true, "W", "A,1,2 | B,p,q,r"},
      {blanks, false, false, false, "E", "A,1,2 | B,3,4"},
      {blanks, false, true, false, "E", "A,~,'' | B,3,4"},
      {Ptr<Table const>(), false, false, false, "T", "A,1,2 | B,3,4"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(self->overlay(c.other, result, c.overwriteOnly, c.overwriteWithBlanks, c.extend).ok());
    EXPECT_EQ(result->name(), Str(c.name));
    EXPECT_EQ(show(result), c.expected) << c.name << c.overwriteOnly << c.overwriteWithBlanks << c.extend;
  }
  EXPECT_EQ(show(self), "A,1,2 | B,3,4");
}

TEST(AlgebraOverlay, NestedTablesAreOverlaidIntoNewTables) {
  Ptr<Table> below = make("N", {{"k", "v"}, {"m", "w"}});
  Ptr<Table> above = make("M", {{"k", "V"}, {"z", "Z"}});
  Ptr<Table> self = make("T", {{"A", Cell(below), 5.0}});
  Ptr<Table> other = make("O", {{"A", Cell(above), Cell(above)}});

  Ptr<Table> result;
  ASSERT_TRUE(self->overlay(other, result, false, false, false).ok());
  Ptr<Table> first, second;
  ASSERT_TRUE(result->at(0, 1).get(first).ok());
  ASSERT_TRUE(result->at(0, 2).get(second).ok());
  EXPECT_EQ(first->name(), Str("M"));
  EXPECT_EQ(show(first), "k,V | m,w | z,Z");
  EXPECT_EQ(show(below), "k,v | m,w");
  EXPECT_EQ(show(above), "k,V | z,Z");
  // Onto a cell without a table the nested overlay starts from a new empty table, whose width of 0
  // bounds it unless extend is set.
  EXPECT_EQ(second->name(), Str("M"));
  EXPECT_EQ(show(second), "");
  ASSERT_TRUE(self->overlay(other, result, false, false, true).ok());
  ASSERT_TRUE(result->at(0, 2).get(second).ok());
  EXPECT_EQ(show(second), "z,Z | k,V");

  // With overwriteOnly, a nested overlay onto a cell without a table gives an empty table.
  ASSERT_TRUE(self->overlay(other, result, true, false, false).ok());
  ASSERT_TRUE(result->at(0, 2).get(second).ok());
  EXPECT_EQ(second->name(), Str("M"));
  EXPECT_EQ(second->indices(), 0u);

  // An empty cell never replaces a nested table, even with overwriteWithBlanks.
  ASSERT_TRUE(self->overlay(make("B", {{"A", Cell(), Cell()}}), result, false, true, false).ok());
  EXPECT_EQ(show(result), "A,{N},~");
}

// Overlay makes the overlay of each pair of nested tables once: where the overlay table holds one table at two
// cells over cells that meet it alike, the result holds one made table at both, and a write inside it through one
// cell shows at the other, as through a nested table a result shares with its source. A pair that differs makes
// a table of its own, and the sources never change.
TEST(AlgebraOverlay, APairOfTablesMetAtTwoCellsGivesOneMadeTable) {
  Ptr<Table> const below = make("N", {{"k", "v"}});
  Ptr<Table> const above = make("M", {{"k", "V"}});
  Ptr<Table> const self = make("T", {{"A", 1.0, 2.0, Cell(below)}});
  Ptr<Table> const other = make("O", {{"A", Cell(above), Cell(above), Cell(above)}});
  Ptr<Table> result;
  ASSERT_TRUE(self->overlay(other, result, false, false, true).ok());
  Ptr<Table> first, second, third;
  ASSERT_TRUE(result->at(0, 1).get(first).ok());
  ASSERT_TRUE(result->at(0, 2).get(second).ok());
  ASSERT_TRUE(result->at(0, 3).get(third).ok());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_NE(first.get(), third.get());
  EXPECT_NE(first.get(), above.get());

  first->at(Str("k"), 1) = Cell(Str("written"));
  EXPECT_EQ(result->atXPath(Str("/A[2]/k[1]"), Cell()).text(), Str("written"));
  EXPECT_EQ(show(third), "k,V");
  EXPECT_EQ(show(above), "k,V");
  EXPECT_EQ(show(below), "k,v");
}

TEST(AlgebraOverlay, RefusesAResultSharingThisTable) {
  Ptr<Table> self = make("T", {{"A", 1.0}});
  Ptr<Table> result = makePtr<Table>(*self);
  Table* before = result.get();
  EXPECT_EQ(refusal([&] { self->overlay(self, result, false, false, false).ignore(); }),
            "Result table cannot be same as 'this' table");
  EXPECT_EQ(result.get(), before);
}

// Every operation that hands back a table must survive a result argument that holds the only share
// of the table it runs on (the sanitizer and valgrind runs would see a use after free).
TEST(AlgebraResults, ResultMayHoldTheOnlyShareOfThisTable) {
  Ptr<Table> other = make("O", {{"A", 9.0}});
  Ptr<Table> keys = make("K", {{"A"}});
  struct Case {
    char const* name;
    std::function<Status(Ptr<Table>&)> run;
    char const* expected;
  } const cases[] = {
      {"merge", [&](Ptr<Table>& t) { return t->merge(other, t, true); }, "A,9,1 | B,1,2"},
      {"fill", [&](Ptr<Table>& t) { return t->fill(other, t, -1); }, "A,9,9 | B,1,2"},
      {"select", [&](Ptr<Table>& t) { return t->select(keys, t, false, false, false); }, "A,2,1"},
      {"filter", [&](Ptr<Table>& t) { return t->filter(other, t, false, true); }, "A,2,1 | B,1,2"},
      {"transpose", [&](Ptr<Table>& t) { return t->transpose(t); }, "A,B | 2,1 | 1,2"},
      {"sort", [&](Ptr<Table>& t) { return t->sort(keys, t, true); }, "A,1,2 | B,2,1"},
      {"compare", [&](Ptr<Table>& t) { return t->compare(other, t, false); }, ""},
      {"operation", [&](Ptr<Table>& t) { return t->operation(t, "+", t, t); }, "A,2,1 | B,1,2"},
      {"makeTemplate", [&](Ptr<Table>& t) { return t->makeTemplate(t, t); }, "~,%D,%D | ~,%D,%D"},
  };
  for (Case const& c : cases) {
    Ptr<Table> t = make("T", {{"A", 2.0, 1.0}, {"B", 1.0, 2.0}});
    EXPECT_TRUE(c.run(t).ok()) << c.name;
    if (*c.expected) {
      EXPECT_EQ(show(t), c.expected) << c.name;
    }
  }
}

// The result shares whole indices of both tables; a later change to any of the three stays in that table.
TEST(AlgebraResults, SharedIndicesStayApartWhenEitherChanges) {
  Ptr<Table> self = make("T", {{"A", 1.0, 2.0}, {"B", 3.0, 4.0}});
  Ptr<Table> other = make("O", {{"B", 5.0, 6.0}, {"C", 7.0, 8.0}});
  Ptr<Table> result = merged(self, other, true);
  EXPECT_EQ(show(result), "A,1,2 | B,5,6 | C,7,8");
  self->at(0, 1) = Cell(0.0);
  other->at(1, 2) = Cell(0.0);
  result->at(1, 1) = Cell(9.0);
  EXPECT_EQ(show(self), "A,0,2 | B,3,4");
  EXPECT_EQ(show(other), "B,5,6 | C,7,0");
  EXPECT_EQ(show(result), "A,1,2 | B,9,6 | C,7,8");
}
