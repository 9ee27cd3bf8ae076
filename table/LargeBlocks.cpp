#include "table/LargeBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "table/KeptToTheEnd.h"
#include "table/ToolView.h"

namespace VX {

namespace {

namespace tools = detail::toolview;

// Mappings are whole huge pages, aligned to one, so the kernel can back all of a block with them.
constexpr std::size_t hugePage = std::size_t(2) << 20;
// A bound on the released bytes kept for reuse; beyond it blocks are unmapped.
constexpr std::size_t keepAtMost = std::size_t(512) << 20;

std::size_t mappedSize(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }

// A released block and the pages it was last advised to be backed by.
struct Block {
  void* at;
  LargeBlocks::Pages pages;
};

// Released blocks by size, unmapped when vx ends; blocks released after that are unmapped at once.
struct Kept {
  std::mutex lock;
  std::multimap<std::size_t, Block> blocks;
  std::size_t bytes = 0;
};

// Made on first use and never destroyed before vx ends, so that statics of any module may release blocks.
constinit std::atomic<Kept*> made{nullptr};

Kept& keptBlocks() {
  static Kept* const kept = [] {
    Kept* k = new Kept();
    made.store(k);
    return k;
  }();
  return *kept;
}

void unmap(void* block, std::size_t size) {
  tools::handOut(block, size);  // so that no poison outlives the mapping
  ::munmap(block, size);
}

// Asks for the pages the block's next faults take; a hint, without which the block still serves.
void advise(void* block, std::size_t size, LargeBlocks::Pages pages) {
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  ::madvise(block, size, pages == LargeBlocks::Pages::Huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  (void)block, (void)size, (void)pages;
#endif
}

void* mapBlock(std::size_t size, LargeBlocks::Pages pages) {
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
  // A fresh mapping takes the system's pages unless huge ones are asked for.
  if (pages == LargeBlocks::Pages::Huge) advise(block, size, pages);
  return block;
}

// Faults in the pages of the bytes of a fresh block of ordinary pages at once, which costs less than a fault at each
// page's first write: such a block is written whole as soon as it is made. A hint: where the system does not know
// it, the pages are faulted one by one as before.
void populate(void* block, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  ::madvise(block, bytes, MADV_POPULATE_WRITE);  // the kernel rounds the length up to whole pages
#else
  (void)block, (void)bytes;
#endif
}

// A block of size bytes, of which the first bytes are handed out.
void* handOut(void* block, std::size_t size, std::size_t bytes) {
  if (tools::watched()) {
    tools::hide(block, size);
    tools::handOut(block, bytes);
  }
  return block;
}

}  // namespace

void* LargeBlocks::allocate(std::size_t bytes, Pages pages) {
  if (bytes < mappedFrom) return ::operator new(bytes);
  std::size_t const size = mappedSize(bytes);
  if (!detail::ended()) {
    Kept& k = keptBlocks();
    std::lock_guard<std::mutex> hold(k.lock);
    // The smallest kept block that fits, unless it is more than twice the size asked for.
    auto found = k.blocks.lower_bound(size);
    if (found != k.blocks.end() && found->first <= 2 * size) {
      Block const block = found->second;
      // A reused block keeps its own size: record the spare tail as a block of its own when whole.
      std::size_t const spare = found->first - size;
      k.bytes -= found->first;
      k.blocks.erase(found);
      if (spare) {
        void* tail = static_cast<char*>(block.at) + size;
        k.blocks.emplace(spare, Block{tail, block.pages});
        k.bytes += spare;
      }
      if (block.pages != pages) advise(block.at, size, pages);
      return handOut(block.at, size, bytes);
    }
  }
  void* block = mapBlock(size, pages);
  if (pages == Pages::Ordinary) populate(block, bytes);
  return handOut(block, size, bytes);
}

void LargeBlocks::release(void* block, std::size_t bytes, Pages pages) noexcept {
  if (!block) return;
  if (bytes < mappedFrom) return ::operator delete(block);
  std::size_t const size = mappedSize(bytes);
  if (detail::ended()) return unmap(block, size);
  Kept& k = keptBlocks();
  std::lock_guard<std::mutex> hold(k.lock);
  if (k.bytes + size > keepAtMost) return unmap(block, size);
    // The pages stay mapped for the next table, but the kernel may take them back when memory runs short:
    // a kept block costs the host no memory it needs.
#ifdef MADV_FREE
  ::madvise(block, size, MADV_FREE);
#endif
  if (tools::watched()) tools::hide(block, size);
  k.blocks.emplace(size, Block{block, pages});
  k.bytes += size;
}

void detail::closeLargeBlocks() noexcept {
  Kept* k = made.exchange(nullptr);
  if (!k) return;
  {
    std::lock_guard<std::mutex> hold(k->lock);
    for (auto const& [size, block] : k->blocks) unmap(block.at, size);
  }
  delete k;
}

}  // namespace VX
