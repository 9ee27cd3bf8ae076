// The blocks of large indices: mapped, kept when released, reused by the next table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "table/IndexBlocks.h"
#include "table/Table.h"

using namespace VX;

TEST(IndexBlocks, LargeBlocksAreKeptAndReused) {
  std::size_t const bytes = 3 * IndexBlocks::mappedFrom + 5;
  void* first = IndexBlocks::allocate(bytes);
  std::memset(first, 0x5a, bytes);
  IndexBlocks::release(first, bytes);
  void* second = IndexBlocks::allocate(bytes);
  // Under AddressSanitizer every block goes to the heap, so nothing is kept.
  if (!std::getenv("VX_SANITIZED")) {
    EXPECT_EQ(second, first);
  }
  std::memset(second, 0, bytes);
  IndexBlocks::release(second, bytes);

  void* small = IndexBlocks::allocate(64);
  IndexBlocks::release(small, 64);
}

TEST(IndexBlocks, TablesOfLargeIndicesComeAndGo) {
  for (int round = 0; round < 3; ++round) {
    Table table;
    for (std::size_t j = 200000; j-- > 0;) table.at(round, j) = Cell(double(j));
    table.at(1, 0) = Cell("k");
    EXPECT_EQ(table.items(), 200000u);
    EXPECT_EQ(table.at(round, 199999).number().value, 199999.0);
  }
}
