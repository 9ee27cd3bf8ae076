// The small-block pools hand out, take back and hand out again blocks of every class: no block may overlap
// another in use, nor lose a byte written to it, whatever the order of sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "table/SmallBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using VX::SmallBlocks;

namespace {

struct Held {
  unsigned char* at;
  std::size_t size;
  unsigned char fill;
};

Held make(std::size_t size, unsigned char fill) {
  auto* at = static_cast<unsigned char*>(SmallBlocks::allocate(size));
  std::memset(at, fill, size);
  return Held{at, size, fill};
}

}  // namespace

TEST(SmallBlocks, BlocksOfRandomSizesKeepTheirBytesThroughReuse) {
  std::mt19937 random(41);
  std::uniform_int_distribution<std::size_t> sizes(1, SmallBlocks::largest);
  std::vector<Held> held;
  // Every size once, then random ones: enough to fill more than one slab's worth of some classes.
  for (std::size_t k = 0; k < 200000; ++k)
    held.push_back(make(k < SmallBlocks::largest ? k + 1 : sizes(random), static_cast<unsigned char>(random())));
  for (std::size_t k = 0; k < held.size(); k += 2) SmallBlocks::release(held[k].at, held[k].size);
  for (std::size_t k = 0; k < held.size(); k += 2) held[k] = make(sizes(random), static_cast<unsigned char>(random()));

  for (Held const& block : held)
    for (std::size_t b = 0; b < block.size; ++b) ASSERT_EQ(block.at[b], block.fill);
  std::vector<Held> byAddress = held;
  std::sort(byAddress.begin(), byAddress.end(), [](Held const& a, Held const& b) { return a.at < b.at; });
  for (std::size_t k = 1; k < byAddress.size(); ++k)
    ASSERT_LE(byAddress[k - 1].at + byAddress[k - 1].size, byAddress[k].at) << "blocks overlap";
  for (Held const& block : held) SmallBlocks::release(block.at, block.size);
}

// The pools stay on under the tools: a freed block serves the next of its class.
TEST(SmallBlocks, AFreedBlockIsReusedUnderEveryTool) {
  void* first = SmallBlocks::allocate(40);
  SmallBlocks::release(first, 40);
  void* second = SmallBlocks::allocate(33);
  EXPECT_EQ(second, first);
#if defined(__SANITIZE_ADDRESS__)
  // Open for the bytes asked for alone; poisoned once free.
  EXPECT_EQ(__asan_region_is_poisoned(second, 33), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(second) + 33));
  SmallBlocks::release(second, 33);
  EXPECT_TRUE(__asan_address_is_poisoned(second));
  EXPECT_EQ(__asan_region_is_poisoned(second, 40), second);
#else
  SmallBlocks::release(second, 33);
#endif
}

// A freed block serves any later size of its class: each size must get room for the largest of its class
// (valgrind tells a write past the end).
TEST(SmallBlocks, EveryBlockOfAClassHoldsTheClassesLargestSize) {
  for (std::size_t size = 1; size <= SmallBlocks::largest; ++size) {
    std::vector<void*> blocks;
    for (std::size_t other = 1; other <= SmallBlocks::largest; ++other) {
      void* block = SmallBlocks::allocate(other);
      std::memset(block, 1, other);
      SmallBlocks::release(block, other);
      blocks.push_back(SmallBlocks::allocate(size));
      std::memset(blocks.back(), 2, size);
    }
    for (void* block : blocks) SmallBlocks::release(block, size);
  }
}
