// Sheets a user fills with one long column beside short ones: the calls that pad them to the long column answer
// with their padded results, in a process of their own. A sheet holds a value in most cells of its long column,
// so what it pads to stays within a few hundred places a value.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/testing/AddressLimit.h"

using namespace VX;

namespace {

// The long column's value at row r: every number below rows once, out of order.
double scrambled(std::size_t r, std::size_t rows) { return double((r * 7919) % rows); }

// A table named T: index 0 keyed "Long" holds longItems numbers (scrambled), then shortIndices indices keyed
// "S1", "S2", ..., each holding shortItems texts "v<i>.<r>" at rows 1 to shortItems.
Ptr<Table> sheet(std::size_t longItems, std::size_t shortIndices, std::size_t shortItems) {
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("T"));
  TableImplementation::Index column;
  column.reserve(longItems + 1);
  column.emplace_back(Str("Long"));
  for (std::size_t r = 1; r <= longItems; ++r) column.emplace_back(scrambled(r, longItems + 1));
  storage->appendIndex(std::move(column));
  for (std::size_t i = 1; i <= shortIndices; ++i) {
    TableImplementation::Index index;
    index.emplace_back(Str("S" + std::to_string(i)));
    for (std::size_t r = 1; r <= shortItems; ++r)
      index.emplace_back(Str("v" + std::to_string(i) + "." + std::to_string(r)));
    storage->appendIndex(std::move(index));
  }
  return makePtr<Table>(storage);
}

std::string text(Ptr<Table> const& table, std::size_t index, std::size_t item) {
  return table->at(index, item).text().str();
}

// Where row r of the sheet lands when sorted by the long column, ascending: its value's rank among the values.
std::size_t sortedRow(std::size_t r, std::size_t rows) { return std::size_t(scrambled(r, rows + 1)); }

Ptr<Table> keys(char const* name) {
  Ptr<Table> keys = makePtr<Table>();
  keys->store(0, 0, Cell(Str(name)));
  return keys;
}

class RaggedSheet : public ::testing::Test {
protected:
  void SetUp() override {
    if (VX::testing::sanitized()) GTEST_SKIP() << "results of gigabytes";
  }
};

}  // namespace

// One column of 1,000,000 rows beside 100 columns of one item each: 101,000,101 places for 1,000,201 cells.
TEST_F(RaggedSheet, TheSparseSheetSortsTurnsAppendsAndMerges) {
  std::size_t const rows = 1000000, shorts = 100;
  Ptr<Table> const table = sheet(rows, shorts, 1);
  {
    // By the long column: each row moves to its value's rank; a short column's one item goes with row 1.
    Ptr<Table> sorted;
    Status const status = table->sort(keys("Long"), sorted, true);
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(sorted->indices(), shorts + 1);
    EXPECT_EQ(sorted->items(), rows + 1);
    EXPECT_EQ(sorted->at(0, 1).number().get(), 1.0);  // 0 is row 0's, the key row, which never moves
    EXPECT_EQ(sorted->at(0, rows).number().get(), double(rows));
    std::size_t const to = sortedRow(1, rows);
    ASSERT_GT(to, 1u);
    EXPECT_EQ(sorted->at(0, to).number().get(), scrambled(1, rows + 1));
    EXPECT_EQ(text(sorted, 7, to), "v7.1");
    EXPECT_EQ(text(sorted, 7, 0), "S7");
    EXPECT_TRUE(sorted->at(7, 1).empty());
    EXPECT_EQ(sorted->storage()->length(shorts), rows + 1);  // padded to the long column
  }
  {
    // Row j becomes index j: the keys are the first index, row 1 holds each short column's item.
    Ptr<Table> turned;
    Status const status = table->transpose(turned);
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(turned->indices(), rows + 1);
    EXPECT_EQ(turned->items(), shorts + 1);
    EXPECT_EQ(text(turned, 0, 0), "Long");
    EXPECT_EQ(text(turned, 0, 100), "S100");
    EXPECT_EQ(turned->at(1, 0).number().get(), scrambled(1, rows + 1));
    EXPECT_EQ(text(turned, 1, 42), "v42.1");
    EXPECT_TRUE(turned->at(2, 42).empty());
    EXPECT_EQ(turned->at(rows, 0).number().get(), scrambled(rows, rows + 1));
  }
  {
    // Of the sheet to itself: its rows again below its last, each short column's item at row 1,000,001.
    Ptr<Table> appended;
    Status const status = table->append(table, appended, true, false);
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(appended->name().str(), "T and T");
    EXPECT_EQ(appended->indices(), shorts + 1);
    EXPECT_EQ(appended->items(), 2 * rows + 1);
    EXPECT_EQ(appended->at(0, rows + 5).number().get(), scrambled(5, rows + 1));
    EXPECT_EQ(text(appended, 9, 1), "v9.1");
    EXPECT_EQ(text(appended, 9, rows + 1), "v9.1");
    EXPECT_TRUE(appended->at(9, 2).empty());
  }
  {
    // With a one-row table: its index follows the sheet's, the sheet's own padded to the long column.
    Ptr<Table> one = makePtr<Table>(Str("One"));
    one->store(0, 0, Cell(Str("New")));
    one->store(0, 1, Cell(Str("n")));
    Ptr<Table> merged;
    Status const status = table->merge(one, merged, false);
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(merged->name().str(), "T and One");
    EXPECT_EQ(merged->indices(), shorts + 2);
    EXPECT_EQ(merged->items(), rows + 1);
    EXPECT_EQ(text(merged, shorts + 1, 0), "New");
    EXPECT_EQ(text(merged, shorts + 1, 1), "n");
    EXPECT_EQ(text(merged, 3, 1), "v3.1");
    EXPECT_EQ(merged->at(0, rows).number().get(), scrambled(rows, rows + 1));
  }
}

// 300 indices, one of 300,000 items and the rest of 100: 90,000,300 places for 330,200 cells.
TEST_F(RaggedSheet, ThreeHundredColumnsSortCopyAndTurn) {
  std::size_t const rows = 300000, shorts = 299, items = 100;
  Ptr<Table> const table = sheet(rows, shorts, items);
  {
    Ptr<Table> sorted;
    Status const status = table->sort(keys("Long"), sorted, false);
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(sorted->indices(), shorts + 1);
    EXPECT_EQ(sorted->items(), rows + 1);
    // Descending: the largest value first; row r moves to rows + 1 - its rank.
    EXPECT_EQ(sorted->at(0, 1).number().get(), double(rows));
    for (std::size_t r : {std::size_t(1), std::size_t(50), items}) {
      std::size_t const to = rows + 1 - sortedRow(r, rows);
      EXPECT_EQ(text(sorted, 250, to), "v250." + std::to_string(r));
    }
  }
  {
    Ptr<Table> copy = table->clone();
    EXPECT_EQ(copy->indices(), shorts + 1);
    EXPECT_EQ(copy->items(), rows + 1);
    EXPECT_EQ(copy->storage()->length(shorts), rows + 1);  // every index as long as the longest
    EXPECT_EQ(text(copy, shorts, items), "v299.100");
    EXPECT_EQ(copy->at(0, rows).number().get(), scrambled(rows, rows + 1));
  }
  {
    Ptr<Table> turned;
    Status const status = table->transpose(turned);
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(turned->indices(), rows + 1);
    EXPECT_EQ(turned->items(), shorts + 1);
    EXPECT_EQ(text(turned, items, 17), "v17.100");
    EXPECT_TRUE(turned->at(items + 1, 17).empty());
    EXPECT_EQ(turned->at(rows, 0).number().get(), scrambled(rows, rows + 1));
  }
}
