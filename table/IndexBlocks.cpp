#include "table/IndexBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "table/KeptToTheEnd.h"

namespace VX {

namespace {

// Mappings are whole huge pages, aligned to one, so the kernel can back all of a block with them.
constexpr std::size_t hugePage = std::size_t(2) << 20;
// A bound on the released bytes kept for reuse; beyond it blocks are unmapped.
constexpr std::size_t keepAtMost = std::size_t(512) << 20;

std::size_t mappedSize(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }

// Released blocks by size, unmapped when vx ends; blocks released after that are unmapped at once.
struct Kept {
  std::mutex lock;
  std::multimap<std::size_t, void*> blocks;
  std::size_t bytes = 0;
};

constinit std::atomic<bool> ended{false};

Kept& keptBlocks() {
  static Kept* const made = [] {
    Kept* kept = new Kept();
    detail::releaseAtTheEnd(
        [](void const* object) {
          Kept* k = static_cast<Kept*>(const_cast<void*>(object));
          ended = true;
          for (auto const& [size, block] : k->blocks) ::munmap(block, size);
          delete k;
        },
        kept);
    return kept;
  }();
  return *made;
}

void* mapBlock(std::size_t size) {
  // Over-map by one huge page, then trim both ends to an aligned block.
  std::size_t const length = size + hugePage;
  void* raw = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto const start = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t const aligned = (start + hugePage - 1) / hugePage * hugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  std::uintptr_t const end = start + length;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, size, MADV_HUGEPAGE);  // a hint: without huge pages the block still serves
#endif
  return block;
}

}  // namespace

// Under AddressSanitizer every block goes to ::operator new, so overflows and uses after release are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool mapLarge = false;
#else
constexpr bool mapLarge = true;
#endif

void* IndexBlocks::allocate(std::size_t bytes) {
  if (!mapLarge || bytes < mappedFrom) return ::operator new(bytes);
  std::size_t const size = mappedSize(bytes);
  if (!ended) {
    Kept& k = keptBlocks();
    std::lock_guard<std::mutex> hold(k.lock);
    // The smallest kept block that fits, unless it is more than twice the size asked for.
    auto found = k.blocks.lower_bound(size);
    if (found != k.blocks.end() && found->first <= 2 * size) {
      void* block = found->second;
      // A reused block keeps its own size: record the spare tail as a block of its own when whole.
      std::size_t const spare = found->first - size;
      k.bytes -= found->first;
      k.blocks.erase(found);
      if (spare) {
        void* tail = static_cast<char*>(block) + size;
        k.blocks.emplace(spare, tail);
        k.bytes += spare;
      }
      return block;
    }
  }
  return mapBlock(size);
}

void IndexBlocks::release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (!mapLarge || bytes < mappedFrom) return ::operator delete(block);
  std::size_t const size = mappedSize(bytes);
  if (ended) {
    ::munmap(block, size);
    return;
  }
  Kept& k = keptBlocks();
  std::lock_guard<std::mutex> hold(k.lock);
  if (k.bytes + size <= keepAtMost) {
    k.blocks.emplace(size, block);
    k.bytes += size;
    return;
  }
  ::munmap(block, size);
}

std::size_t IndexBlocks::kept() noexcept {
  if (ended) return 0;
  Kept& k = keptBlocks();
  std::lock_guard<std::mutex> hold(k.lock);
  return k.bytes;
}

}  // namespace VX
