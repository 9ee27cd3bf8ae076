#include "table/Slabs.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "table/LargeBlocks.h"
#include "table/SlabLife.h"
#include "table/SmallBlockSizes.h"

namespace VX::detail::slabs {

namespace {

namespace tools = detail::toolview;

constexpr std::size_t slabSize = std::size_t(32) << 20;
constexpr std::size_t mostSlabs = 4096;

// The owning thread's: the rest of the slab being carved.
constinit char* carving = nullptr;
constinit char* carvingEnd = nullptr;

// Under slabLock: the slabs' addresses in order, so that any thread can tell a slab's block from malloc's,
// and under valgrind the memory pool the slabs' blocks belong to, named by the first slab's address.
std::mutex slabLock;
constinit std::uintptr_t slabs[mostSlabs] = {};
constinit std::size_t slabCount = 0;
constinit void const* pool = nullptr;

// Under slabLock.
bool inSlab(void const* block) {
  auto const at = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t const* after = std::upper_bound(slabs, slabs + slabCount, at);
  return after != slabs && at - after[-1] < slabSize;
}

}  // namespace

bool watchedNow() noexcept {
  bool const now = tools::watched();
  watching.store(now ? 1 : 0, std::memory_order_relaxed);
  return now;
}

void* carve(std::size_t c) {
  std::size_t const stride = smallblocks::strideOf(c);
  if (std::size_t(carvingEnd - carving) < stride) {
    std::lock_guard<std::mutex> const hold(slabLock);
    if (slabCount == mostSlabs) return nullptr;
    char* slab = static_cast<char*>(LargeBlocks::allocate(slabSize));
    if (watched()) {
      tools::hide(slab, slabSize);
      if (!pool) tools::createPool(pool = slab);
    }
    auto const at = reinterpret_cast<std::uintptr_t>(slab);
    std::uintptr_t* place = std::upper_bound(slabs, slabs + slabCount, at);
    std::copy_backward(place, slabs + slabCount, slabs + slabCount + 1);
    *place = at;
    ++slabCount;
    carving = slab;
    carvingEnd = slab + slabSize;
  }
  void* block = carving;
  carving += stride;
  slablife::carvedOne();
  return block;
}

bool holds(void const* block) {
  std::lock_guard<std::mutex> const hold(slabLock);
  return inSlab(block);
}

void lentWatched(void* block, std::size_t size) noexcept {
  tools::handOut(block, size);
  tools::poolAlloc(pool, block, size);
}

bool takeBack(void* block, std::size_t c) noexcept {
  std::lock_guard<std::mutex> const hold(slabLock);
  if (!inSlab(block)) return false;
  if (watched()) {
    tools::poolFree(pool, block);
    tools::hide(block, smallblocks::sizeOf(c));
  }
  return true;
}

void releaseAll() noexcept {
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> const hold(slabLock);
    std::swap(count, slabCount);  // no slab is added once vx has ended
    if (count && watched()) tools::destroyPool(pool);
    pool = nullptr;
  }
  for (std::size_t k = 0; k < count; ++k) LargeBlocks::release(reinterpret_cast<void*>(slabs[k]), slabSize);
}

}  // namespace VX::detail::slabs
