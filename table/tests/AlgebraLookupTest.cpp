// The hashed lookups inside the operations give exactly what a plain search gives, over cells of every
// kind: numbers one unit in the last place apart, both zeros, texts and numbers that meet as dates,
// empty values of every kind, errors and nested tables.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "table/KeyIndex.h"
#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

namespace {

std::vector<Cell> pool() {
  static Ptr<Table> const x = make("X", {});
  static Ptr<Table> const y = make("Y", {});
  return {text("a"),
          text("A"),
          text(""),
          Cell(),
          Cell(1.0),
          Cell(1.0000000000000002),
          Cell(1.0000000000000004),
          Cell(0.0),
          Cell(-0.0),
          Cell(-1.0),
          Cell(12.0),
          text("12"),
          Cell(44260.0),
          text("05-Mar-2021"),
          text("2021-03-05"),
          Cell(44261.0),
          Cell(AnalyticDouble()),
          Cell(std::numeric_limits<double>::quiet_NaN()),
          Cell(std::numeric_limits<double>::infinity()),
          Cell(std::numeric_limits<double>::max()),
          Cell(3e9),
          Cell(Status("boom", Status::error, -1)),
          Cell("#Err: boom"),
          Cell(x),
          Cell(y)};
}

}  // namespace

TEST(AlgebraLookup, KeyLookupByCellMatchesTheLinearSearch) {
  std::vector<Cell> const cells = pool();
  // Each key twice and some indices without cells: large enough to be hashed.
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("T"));
  for (int round = 0; round < 2; ++round)
    for (std::size_t k = 0; k < cells.size(); ++k) {
      if (k % 7 == 3) storage->appendIndex({});
      storage->appendIndex({cells[k], Cell(double(storage->indices()))});
    }
  Ptr<Table> self = makePtr<Table>(storage);
  std::size_t const count = self->indices();

  for (std::size_t p = 0; p < cells.size(); ++p) {
    // Merge looks keys up in its padded copy, where an index without cells holds an empty key.
    std::size_t expected = npos;
    for (std::size_t i = 0; i < count && expected == npos; ++i)
      if ((storage->length(i) ? storage->at(i, 0) : Cell()).compare(cells[p], false)) expected = i;
    Ptr<TableImplementation> probe = makePtr<TableImplementation>(Str("O"));
    probe->appendIndex({cells[p], text("hit")});
    Ptr<Table> result;
    ASSERT_TRUE(self->merge(makePtr<Table>(probe), result, true).ok());
    std::size_t found = npos;
    for (std::size_t i = 0; i < result->indices(); ++i)
      if (show(result->at(i, 1)) == "hit") found = i;
    EXPECT_EQ(found, expected == npos ? count : expected) << "merge, probe " << p;

    // Overlay looks keys up in this table itself, where indices without cells are passed over.
    ASSERT_TRUE(self->overlay(makePtr<Table>(probe), result, true, false, false).ok());
    found = npos;
    for (std::size_t i = 0; i < result->indices(); ++i)
      if (show(result->at(i, 1)) == "hit") found = i;
    EXPECT_EQ(found, storage->findIndex(cells[p])) << "overlay, probe " << p;
  }
}

TEST(AlgebraLookup, FilterByManyValuesMatchesTheLinearSearch) {
  std::vector<Cell> cells = pool();
  // Texts that share their first or last eight bytes, or their words at another length ("ab" and "abb"),
  // and longer ones.
  for (char const* t : {"abcdefgh", "abcdefghi", "abcdefghabcdefgh", "xbcdefgh", "abcdefgx", "abcd", "abcdabcd", "ab",
                        "abb", "a text longer than sixteen bytes", "a text longer than sixteen bytez"})
    cells.push_back(text(t));
  // Rows hold every cell; the values are every cell, or every other cell that is no number (texts are then
  // found by their bytes alone), each twice so that rows equal to two values come out twice.
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("T"));
  TableImplementation::Index column{Cell("K")}, numbers{Cell("N")};
  for (std::size_t r = 0; r < cells.size(); ++r) {
    column.push_back(cells[r]);
    numbers.push_back(Cell(double(r + 1)));
  }
  storage->appendIndex(column);
  storage->appendIndex(numbers);
  Ptr<Table> const self = makePtr<Table>(storage);
  std::vector<Cell> noNumbers;
  for (std::size_t r = 0; r < cells.size(); r += 2)
    if (cells[r].isA() != NumericCell) noNumbers.push_back(cells[r]);

  for (std::vector<Cell> const* set : {&cells, &noNumbers}) {
    std::vector<Cell> values = *set;
    values.insert(values.end(), set->begin(), set->end());
    Ptr<TableImplementation> filter = makePtr<TableImplementation>(Str("F"));
    TableImplementation::Index filterIndex{Cell("K")};
    filterIndex.insert(filterIndex.end(), values.begin(), values.end());
    filter->appendIndex(filterIndex);

    std::string included = "N", excluded = "N";
    for (std::size_t c = 0; c < values.size(); ++c)
      for (std::size_t r = 0; r < cells.size(); ++r)
        if (cells[r].compare(values[c], false)) included += "," + std::to_string(r + 1);
    for (std::size_t r = 0; r < cells.size(); ++r) {
      bool dropped = cells[r].text().empty();
      for (Cell const& value : values) dropped = dropped || cells[r].text().compare(value.text(), false) == 0;
      if (!dropped) excluded += "," + std::to_string(r + 1);
    }

    for (bool notInFilter : {false, true}) {
      Ptr<Table> result;
      ASSERT_TRUE(self->filter(makePtr<Table>(filter), result, false, notInFilter).ok());
      std::string shown = show(result);
      EXPECT_EQ(shown.substr(shown.find(" | ") + 3), notInFilter ? excluded : included) << values.size();
    }
  }
}

TEST(AlgebraLookup, SortOfEveryKindKeepsEveryRowOnce) {
  std::vector<Cell> const cells = pool();
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("T"));
  TableImplementation::Index column{Cell("K")}, numbers{Cell("N")};
  for (int round = 0; round < 3; ++round)
    for (std::size_t r = 0; r < cells.size(); ++r) {
      column.push_back(cells[(r * 7 + round) % cells.size()]);
      numbers.push_back(Cell(double(numbers.size())));
    }
  storage->appendIndex(column);
  storage->appendIndex(numbers);
  for (bool ascending : {true, false}) {
    Ptr<Table> result;
    ASSERT_TRUE(makePtr<Table>(storage)->sort(make("S", {{"K"}}), result, ascending).ok());
    ASSERT_EQ(result->items(), numbers.size());
    std::vector<int> seen(numbers.size(), 0);
    for (std::size_t r = 1; r < numbers.size(); ++r) {
      double n = 0;
      ASSERT_TRUE(result->at(1, r).get(n).ok());
      ++seen[std::size_t(n)];
    }
    for (std::size_t r = 1; r < numbers.size(); ++r) EXPECT_EQ(seen[r], 1) << "row " << r;
  }
}

TEST(AlgebraLookup, ManyTextKeysAreFoundAsTheLookupGrows) {
  // Texts of every length from 1 to 40 bytes, many sharing all but their last bytes, added after the first
  // lookups so that the hashed keys grow from few to many.
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("T"));
  KeyIndex keys(*storage);
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < 5000; ++n) {
    texts.push_back(std::string(n % 40, 'x') + std::to_string(n / 40));
    keys.keyChanged(storage->appendIndex({text(texts.back().c_str())}));
    if (n % 1000 == 20) {
      EXPECT_EQ(keys.find(text(texts[n / 2].c_str())), n / 2);
    }
  }
  for (std::size_t n = 0; n < texts.size(); ++n) EXPECT_EQ(keys.find(text(texts[n].c_str())), n) << texts[n];
  for (char const* absent : {"", "y", "x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx0x", "0x"})
    EXPECT_EQ(keys.find(text(absent)), npos) << absent;
}
