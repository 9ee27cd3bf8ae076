#pragma once
// Recycled memory for the small objects made by the million (cells and their count blocks). Every block
// is an ordinary ::operator new allocation, so a block may always be freed with ::operator delete as
// well; the cache only spares malloc and keeps the pages of a freed table for the next one. Cells are made
// on one thread by design: the pools serve the first thread that asks, and any other thread gets malloc.
#include <cstddef>

#include "include/Export.h"

namespace VX {

class VX_EXPORT SmallBlocks {
public:
  // Sizes up to this are recycled; larger ones go straight to ::operator new.
  static constexpr std::size_t largest = 64;

  static void* allocate(std::size_t size);
  static void release(void* block, std::size_t size) noexcept;
};

}  // namespace VX
