// The blocks of large indices: mapped, kept when released, reused by the next table.
#include <gtest/gtest.h>

#include <cstring>

#include "table/LargeBlocks.h"
#include "table/Table.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace VX;

TEST(LargeBlocks, LargeBlocksAreKeptAndReused) {
  std::size_t const bytes = 3 * LargeBlocks::mappedFrom + 5;
  void* first = LargeBlocks::allocate(bytes);
  std::memset(first, 0x5a, bytes);
  LargeBlocks::release(first, bytes);
  void* second = LargeBlocks::allocate(bytes);
  EXPECT_EQ(second, first);
#if defined(__SANITIZE_ADDRESS__)
  // Open for the bytes asked for alone, poisoned while kept.
  EXPECT_EQ(__asan_region_is_poisoned(second, bytes), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(second) + bytes));
#endif
  std::memset(second, 0, bytes);
  LargeBlocks::release(second, bytes);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(__asan_address_is_poisoned(second));
#endif

  // A block of ordinary pages serves a later use that asks for huge ones, and back.
  void* ordinary = LargeBlocks::allocate(bytes, LargeBlocks::Pages::Ordinary);
  std::memset(ordinary, 0x11, bytes);
  LargeBlocks::release(ordinary, bytes, LargeBlocks::Pages::Ordinary);
  void* huge = LargeBlocks::allocate(bytes);
  EXPECT_EQ(huge, ordinary);
  std::memset(huge, 0x22, bytes);
  LargeBlocks::release(huge, bytes);
  void* again = LargeBlocks::allocate(bytes, LargeBlocks::Pages::Ordinary);
  EXPECT_EQ(again, ordinary);
  std::memset(again, 0x33, bytes);
  LargeBlocks::release(again, bytes, LargeBlocks::Pages::Ordinary);

  void* small = LargeBlocks::allocate(64);
  LargeBlocks::release(small, 64);
}

TEST(LargeBlocks, TablesOfLargeIndicesComeAndGo) {
  for (int round = 0; round < 3; ++round) {
    Table table;
    for (std::size_t j = 200000; j-- > 0;) table.at(round, j) = Cell(double(j));
    table.at(1, 0) = Cell("k");
    EXPECT_EQ(table.items(), 200000u);
    EXPECT_EQ(table.at(round, 199999).number().value, 199999.0);
  }
}
