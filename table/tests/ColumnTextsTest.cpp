// ColumnTexts: a column's texts read where they lie give each item its own text, and a column of few texts,
// or of texts few enough to stay cached, is left to a walk in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "table/ColumnTexts.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/testing/ScatteredTexts.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::textOf;

namespace {

constexpr std::size_t Rows = 60000;

// Every item's kept text is the cell's; every text cell's text is kept, and nothing for other kinds. Errors
// are kept or left to the walk in order, as their objects lie near the texts' or not.
void expectTextsOf(ColumnTexts const& texts, Table const& table) {
  IndexView const column = table.storage()->index(1);
  for (std::size_t j = 0; j < column.size(); ++j) {
    CellType const kind = column[j].isA();
    if (kind == StringCell) {
      ASSERT_TRUE(texts.has(j)) << j;
    } else if (kind != ErrorCell) {
      ASSERT_FALSE(texts.has(j)) << j;
    }
    if (texts.has(j)) {
      ASSERT_EQ(std::string(texts.text(j)), textOf(column[j])) << j;
    }
  }
}

}  // namespace

TEST(ColumnTexts, AReorderedColumnIsReadWhereItsTextsLie) {
  Ptr<Table> sorted = VX::testing::textsScattered(VX::testing::textsInOrder(Rows));
  ASSERT_FALSE(sorted.isNull());
  ColumnTexts texts;
  ASSERT_TRUE(texts.read(sorted->storage()->index(1), sorted->items()));
  expectTextsOf(texts, *sorted);
  // Read again, over what the first read kept: the same answers.
  ASSERT_TRUE(texts.read(sorted->storage()->index(1), sorted->items()));
  expectTextsOf(texts, *sorted);
}

// Only an item whose text was read has one to give: asked for another, a debug build stops at once.
TEST(ColumnTextsDeathTest, ATextIsGivenOnlyForAnItemThatHasOne) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#else
  Ptr<Table> sorted = VX::testing::textsScattered(VX::testing::textsInOrder(Rows));
  ColumnTexts texts;
  ASSERT_TRUE(texts.read(sorted->storage()->index(1), sorted->items()));
  std::size_t without = 0;
  while (texts.has(without)) ++without;
  EXPECT_DEATH(texts.text(without), "has\\(j\\)");
  EXPECT_DEATH(texts.where(without), "has\\(j\\)");
  EXPECT_DEATH(texts.has(sorted->items()), "j < starts.size\\(\\)");
#endif
}

TEST(ColumnTexts, ColumnsAWalkInOrderServesAreLeftToIt) {
  ColumnTexts texts;
  Ptr<Table> inOrder = VX::testing::textsInOrder(Rows);
  EXPECT_FALSE(texts.read(inOrder->storage()->index(0), inOrder->items()));  // numbers alone
  Ptr<Table> sorted = VX::testing::textsScattered(inOrder);
  EXPECT_FALSE(texts.read(sorted->storage()->index(1), 1000));  // few
  // A hundred objects far apart, shared by the cells in no order: they stay cached whatever the order.
  std::vector<Cell> apart, between;
  for (int k = 0; k < 100; ++k) {
    apart.push_back(Cell(Str("kept ") + std::to_string(k)));
    for (int b = 0; b < 100; ++b) between.push_back(Cell(Str("between ") + std::to_string(b)));
  }
  Ptr<Table> shared = makePtr<Table>(Str("Shared"));
  std::uint32_t seed = 3;
  for (std::size_t j = 0; j <= Rows; ++j) {
    seed = seed * 1103515245u + 12345u;
    shared->at(size_t(1), j) = apart[(seed >> 8) % apart.size()];
  }
  EXPECT_FALSE(texts.read(shared->storage()->index(1), shared->items()));
}
