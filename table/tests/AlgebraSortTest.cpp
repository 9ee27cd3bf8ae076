// Transpose and sort.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

TEST(AlgebraTranspose, Cases) {
  struct Case {
    Ptr<Table> self;
    char const* once;
    char const* twice;
  } const cases[] = {
      {make("T", {}), "", ""},
      {make("T", {{"A", 1.0}, {"B", 2.0}, {"C", 3.0}}), "A,B,C | 1,2,3", "A,1 | B,2 | C,3"},
      // Twice gives the table back padded to its width.
      {make("T", {{"A", 1.0, 2.0}, {"B"}}), "A,B | 1,~ | 2,~", "A,1,2 | B,~,~"},
  };
  for (Case const& c : cases) {
    Ptr<Table> once, twice;
    ASSERT_TRUE(c.self->transpose(once).ok());
    ASSERT_TRUE(once->transpose(twice).ok());
    EXPECT_EQ(once->name(), Str("T"));
    EXPECT_EQ(show(once), c.once);
    EXPECT_EQ(show(twice), c.twice);
  }
}

TEST(AlgebraSort, Cases) {
  Ptr<Table> self = make("T", {{"A", 2.0, 1.0, 2.0, 1.0}, {"B", "x", "z", "y", "w"}, {"C", 1.0, 2.0, 3.0, 4.0}});
  struct Case {
    Ptr<Table> keys;
    bool ascending;
    char const* expected;
  } const cases[] = {
      // A column of names and a row of names give the same order; the first name decides first.
      {make("K", {{"A", "B"}}), true, "A,1,1,2,2 | B,w,z,x,y | C,4,2,1,3"},
      {make("K", {{"A"}, {"B"}}), true, "A,1,1,2,2 | B,w,z,x,y | C,4,2,1,3"},
      {make("K", {{"A", "B"}}), false, "A,2,2,1,1 | B,y,x,z,w | C,3,1,2,4"},
      // Rows equal under every name keep their order.
      {make("K", {{"A"}}), true, "A,1,1,2,2 | B,z,w,x,y | C,2,4,1,3"},
      {make("K", {{"A"}}), false, "A,2,2,1,1 | B,x,y,z,w | C,1,3,2,4"},
      // A name without a text form is skipped.
      {make("K", {{"A", Cell(make("N", {}))}}), true, "A,1,1,2,2 | B,z,w,x,y | C,2,4,1,3"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(self->sort(c.keys, result, c.ascending).ok()) << show(c.keys);
    EXPECT_EQ(result->name(), Str("T"));
    EXPECT_EQ(show(result), c.expected) << show(c.keys) << " " << c.ascending;
  }
}

TEST(AlgebraSort, FailuresAreStatusesAndKeepWhatEarlierPassesGave) {
  Ptr<Table> self = make("T", {{"A", 2.0, 1.0}, {"B", "x", "y"}});
  Ptr<Table> result = make("R", {});
  Table* before = result.get();

  Status status = self->sort(make("K", {}), result, true);
  EXPECT_EQ(status.text, Str("Sort key not found"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(result.get(), before);

  // Names apply from the last: a missing last name fails before any order is reached.
  status = self->sort(make("K", {{"A", "Q"}}), result, true);
  EXPECT_EQ(status.text, Str("Key not found"));
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(result.get(), before);

  // A missing earlier name keeps the order the later names gave.
  status = self->sort(make("K", {{"Q", "A"}}), result, true);
  EXPECT_EQ(status.text, Str("Key not found"));
  EXPECT_EQ(show(result), "A,1,2 | B,y,x");
}

TEST(AlgebraSort, EveryRowLandsInExactlyOneGroup) {
  // Empty cells, empty texts and invalid numbers; and numbers one unit in the last place apart.
  struct Case {
    Ptr<Table> self;
    char const* rows;
  } const cases[] = {
      {make("T",
            {{"K", Cell(), text(""), 3.0, Cell(AnalyticDouble()), Cell(), 1.0}, {"R", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}}),
       "R,1,2,4,5,6,3"},
      {make("T", {{"K", 1.0000000000000002, 1.0, 1.0000000000000002, 0.5}, {"R", 1.0, 2.0, 3.0, 4.0}}), "R,4,2,1,3"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    ASSERT_TRUE(c.self->sort(make("K", {{"K"}}), result, true).ok());
    EXPECT_EQ(show(*result).substr(show(*result).find("R,")), c.rows);
  }
}

// Larger tables against a stable sort of the same rows.
TEST(AlgebraSort, MatchesAStableSortOnTwoKeys) {
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  struct Row {
    double a, b, id;
  };
  std::vector<Row> rows;
  for (int r = 0; r < 3000; ++r) rows.push_back(Row{double(next(20)), double(next(1000)), double(r)});
  Ptr<Table> self = makePtr<Table>(Str("T"));
  self->at(0, 0) = Cell("A");
  self->at(1, 0) = Cell("B");
  self->at(2, 0) = Cell("Id");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    self->at(0, r + 1) = Cell(rows[r].a);
    self->at(1, r + 1) = Cell(rows[r].b);
    self->at(2, r + 1) = Cell(rows[r].id);
  }
  for (bool ascending : {true, false}) {
    std::vector<Row> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), [&](Row const& x, Row const& y) {
      if (x.a != y.a) return ascending ? x.a < y.a : x.a > y.a;
      return ascending ? x.b < y.b : x.b > y.b;
    });
    Ptr<Table> result;
    ASSERT_TRUE(self->sort(make("K", {{"A", "B"}}), result, ascending).ok());
    ASSERT_EQ(result->items(), rows.size() + 1);
    for (std::size_t r = 0; r < expected.size(); ++r) {
      double id = -1;
      result->at(2, r + 1).get(id).ignore();
      ASSERT_EQ(id, expected[r].id) << "row " << r << " ascending " << ascending;
    }
  }
}
