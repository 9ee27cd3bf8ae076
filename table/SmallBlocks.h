#pragma once
// Recycled memory for the small objects made by the million (cells and their count blocks), in pools of
// one size class each (table/SmallBlockSizes.h). Cells are made on one thread by design: the pools serve
// the first thread that asks, and any other thread gets ::operator new. The owning thread's fresh blocks
// are carved from slabs backed by huge pages (table/Slabs.h). Blocks are kept for reuse once freed; the
// slabs are given back when vx ends with none of their blocks in use (table/SlabLife.h; table/KeptToTheEnd.h
// tells the steps of vx's end).
//
// What the memory tools see: the pools run under them as they run for users.
//   AddressSanitizer: a slab's uncarved memory and every free block are poisoned, and a block handed out is
//     open for the bytes asked for alone, so a use of a free block, a read or write past the size asked for
//     (into the rest of its class or the 8-byte gap before the next block) and a wild access into uncarved
//     memory are told. A freed block is reused at once, without quarantine: a use after its reuse is not.
//   valgrind: the slabs' blocks are the chunks of a memory pool, so leaks are told block by block, and free
//     or uncarved memory is no-access. Blocks that other threads took from ::operator new are seen by both
//     tools as any heap block: under either, the pools keep only slab blocks.
//
// Unloading: while vx unloads, no other thread may make, copy or drop a cell (nor any object from these
// pools); vx's end runs on the unloading thread alone.
#include <cstddef>

#include "include/Export.h"

namespace VX {

class VX_EXPORT SmallBlocks {
public:
  // Sizes up to this are recycled; larger ones go straight to ::operator new.
  static constexpr std::size_t largest = 64;

  // Any thread may allocate and release; a block may be released on another thread than made it.
  static void* allocate(std::size_t size);
  static void release(void* block, std::size_t size) noexcept;
};

}  // namespace VX
