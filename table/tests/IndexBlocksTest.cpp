// The blocks of large indices: mapped, kept when released, reused by the next table.
#include <gtest/gtest.h>

#include <cstring>

#include "table/IndexBlocks.h"
#include "table/Table.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace VX;

TEST(IndexBlocks, LargeBlocksAreKeptAndReused) {
  // Three times the mapping threshold plus five bytes, a request large enough for the blocks that
  // are mapped and kept.
  std::size_t const bytes = 3 * IndexBlocks::mappedFrom + 5;
  void* first = IndexBlocks::allocate(bytes);
  std::memset(first, 0x5a, bytes);
  IndexBlocks::release(first, bytes);
  void* second = IndexBlocks::allocate(bytes);
  // The released block is kept and handed back for the next request of the same size.
  EXPECT_EQ(second, first);
#if defined(__SANITIZE_ADDRESS__)
  // Open for the bytes asked for alone, poisoned while kept.
  EXPECT_EQ(__asan_region_is_poisoned(second, bytes), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(second) + bytes));
#endif
  // Writing the whole request again shows the reused block is open for every byte asked for.
  std::memset(second, 0, bytes);
  IndexBlocks::release(second, bytes);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(second));
#endif

  // A small request makes a round trip too; only that it completes is checked.
  void* small = IndexBlocks::allocate(64);
  IndexBlocks::release(small, 64);
}

TEST(IndexBlocks, TablesOfLargeIndicesComeAndGo) {
  for (int round = 0; round < 3; ++round) {
    Table table;
    // Writing from the highest row down sizes the column at 200000 items on the first write. Three
    // rounds each build and drop such a table, so later rounds can take blocks that earlier ones
    // gave back.
    for (std::size_t j = 200000; j-- > 0;) table.at(round, j) = Cell(double(j));
    table.at(1, 0) = Cell("k");
    EXPECT_EQ(table.items(), 200000u);
    EXPECT_EQ(table.at(round, 199999).number().value, 199999.0);
  }
}
