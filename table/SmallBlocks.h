#pragma once
// Recycled memory for the small objects made by the million (cells and their count blocks). Cells are made
// on one thread by design: the pools serve the first thread that asks, and any other thread gets
// ::operator new. The owning thread's fresh blocks are carved from slabs backed by huge pages: taken from
// malloc, a loaded table's text cells cost a page fault per 4 KB page, which on a virtual machine costs
// more than filling the page. Blocks are kept for reuse once freed; the slabs are given back when vx ends
// with none of their blocks in use. Under valgrind every block comes from ::operator new, so that leaks
// and overruns are still told block by block.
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
