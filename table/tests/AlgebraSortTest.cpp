// Transpose and sort.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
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

// Texts of every length the ranking reads in its own way, differing in bytes it might pass over, in case
// and above 0x7f; numbers of both signs with both zeros. Three keys, so that some keys' ranks combine
// and some do not; the reference is a stable sort by bytes and values.
TEST(AlgebraSort, TextsAndNumbersMatchAStableSortByBytesAndValue) {
  std::vector<std::string> const texts = {"",
                                          "a",
                                          "A",
                                          "b",
                                          "B",
                                          "ab",
                                          "aB",
                                          "abc",
                                          "aXc",
                                          "abC",
                                          "\xc3\xa4",
                                          "\xc3\xa5",
                                          "abcdefg",
                                          "abcdxfg",
                                          "abcdefh",
                                          "abcdefgh",
                                          "abcdefgH",
                                          "abcdefghijklmno",
                                          "abcdefghijklmnp",
                                          "abcdefgxijklmno",
                                          "abcdefghijklmnop",
                                          "a text longer than sixteen bytes 1",
                                          "a text longer than sixteen bytes 2",
                                          "a text longer than sixteen bytez 1"};
  std::vector<double> numbers = {0.0, -0.0, -1.5, 1.5, 1e300, -1e-300, 3.0, 2.75, -7.0};
  for (int n = 0; n < 400; ++n) numbers.push_back(n * 0.25 - 50.0);
  std::uint32_t seed = 777;
  auto next = [&](std::size_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  struct Row {
    std::string t;
    double n, u;
    std::size_t id;
  };
  std::vector<Row> rows;
  for (std::size_t r = 0; r < 4000; ++r)
    rows.push_back(Row{texts[next(texts.size())], numbers[next(numbers.size())], double(next(300)), r});
  Ptr<Table> self = makePtr<Table>(Str("T"));
  self->at(0, 0) = Cell("T");
  self->at(1, 0) = Cell("N");
  self->at(2, 0) = Cell("U");
  self->at(3, 0) = Cell("Id");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    self->at(0, r + 1) = text(rows[r].t.c_str());
    self->at(1, r + 1) = Cell(rows[r].n);
    self->at(2, r + 1) = Cell(rows[r].u);
    self->at(3, r + 1) = Cell(double(rows[r].id));
  }
  for (bool ascending : {true, false}) {
    std::vector<Row> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), [&](Row const& x, Row const& y) {
      int const t = x.t.compare(y.t);  // by unsigned bytes
      if (t != 0) return ascending ? t < 0 : t > 0;
      if (x.n != y.n) return ascending ? x.n < y.n : x.n > y.n;  // -0 equals 0
      return ascending ? x.u < y.u : x.u > y.u;
    });
    Ptr<Table> result;
    ASSERT_TRUE(self->sort(make("K", {{"T", "N", "U"}}), result, ascending).ok());
    ASSERT_EQ(result->items(), rows.size() + 1);
    for (std::size_t r = 0; r < expected.size(); ++r) {
      double id = -1;
      result->at(3, r + 1).get(id).ignore();
      ASSERT_EQ(id, double(expected[r].id)) << "row " << r << " ascending " << ascending;
    }
  }
}

// A key over a column of mixed kinds between keys over plain ones: the sort is its passes, from the
// last name to the first, each over the previous pass's result.
TEST(AlgebraSort, MixedKeyAmongPlainKeysSortsAsItsPassesOneByOne) {
  Cell const mixed[] = {Cell(),
                        text(""),
                        text("x"),
                        text("X"),
                        text("05-Mar-2021"),
                        Cell(44260.0),
                        Cell(44000.0),
                        Cell(1.0),
                        Cell(AnalyticDouble()),
                        Cell(-2.0),
                        text("y")};
  std::uint32_t seed = 99;
  auto next = [&](std::size_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  Ptr<Table> self = makePtr<Table>(Str("T"));
  self->at(0, 0) = Cell("P");
  self->at(1, 0) = Cell("M");
  self->at(2, 0) = Cell("Q");
  self->at(3, 0) = Cell("Id");
  char const* const letters[] = {"k", "K", "kk", "j"};
  for (std::size_t r = 1; r <= 600; ++r) {
    self->at(0, r) = text(letters[next(4)]);
    self->at(1, r) = mixed[next(std::size(mixed))];
    self->at(2, r) = Cell(double(next(7)));
    self->at(3, r) = Cell(double(r));
  }
  for (bool ascending : {true, false}) {
    Ptr<Table> whole, byQ, byM, byP;
    ASSERT_TRUE(self->sort(make("K", {{"P", "M", "Q"}}), whole, ascending).ok());
    ASSERT_TRUE(self->sort(make("K", {{"Q"}}), byQ, ascending).ok());
    ASSERT_TRUE(byQ->sort(make("K", {{"M"}}), byM, ascending).ok());
    ASSERT_TRUE(byM->sort(make("K", {{"P"}}), byP, ascending).ok());
    EXPECT_EQ(show(whole), show(byP)) << ascending;
  }
}
