#pragma once
// The slabs the small-block pools carve fresh blocks from: 32 MB each, mapped as large blocks
// (table/LargeBlocks.h), so aligned to huge pages and asked to be backed by them; a slab's pages are taken
// as its blocks are carved. Taken from malloc instead, a loaded table's text cells would cost a page fault
// per 4 KB page, which on a virtual machine costs more than filling the page. The slabs are vx's until
// SlabLife gives them back; their blocks, once carved, are the pools'.
//
// What the tools see of a slab: its uncarved memory and every free block are hidden (poisoned under
// AddressSanitizer, no-access under valgrind); a block lent out is open for the bytes asked for alone. Under
// valgrind the slabs' blocks are the chunks of one memory pool, so that leaks are told block by block.
// Internal to vx.
#include <atomic>
#include <cstddef>

#include "table/ToolView.h"

namespace VX::detail::slabs {

// Whether a memory tool watches: asked once, as the answer never changes.
bool watchedNow() noexcept;
inline constinit std::atomic<int> watching{-1};
inline bool watched() noexcept {
  int const known = watching.load(std::memory_order_relaxed);
  return known < 0 ? watchedNow() : known != 0;
}

// On the thread that owns the pools: a fresh block of class c, or null when no more slabs may be mapped.
// Each block carved is counted (SlabLife).
void* carve(std::size_t c);

// Any thread: whether block was carved from a slab.
bool holds(void const* block);

// The tools' view of a slab's block: lent out for size bytes, and taken back free. takeBack answers false,
// doing nothing, for a block that is not a slab's.
void lentWatched(void* block, std::size_t size) noexcept;
inline void* lend(void* block, std::size_t size) noexcept {
  if (watched()) lentWatched(block, size);
  return block;
}
bool takeBack(void* block, std::size_t c) noexcept;

// Unmaps every slab, once vx has ended and none of their blocks is in use (SlabLife alone calls it).
void releaseAll() noexcept;

}  // namespace VX::detail::slabs
