#pragma once
// Memory in large blocks: the cell vectors of indices, the slabs small blocks are carved from, and the
// arrays of a sort. A large table's indices are blocks of many megabytes, and fresh memory costs page
// faults by the thousand: large blocks are mapped here directly, asked to be backed by transparent huge
// pages, and kept when released, so that the next table or sort of a similar size reuses them.
// At most 512 MB are kept; their pages are given back to the system lazily (MADV_FREE), so that the kernel
// takes them when memory runs short, and they are unmapped when vx ends. Small blocks go to ::operator new.
// Any thread may allocate and release.
//
// The tools see kept blocks as memory no one may touch (poisoned under AddressSanitizer, no-access under
// valgrind), and a block handed out as exactly the bytes asked for: the rest of its last huge page is no-access
// too.
#include <cstddef>
#include <new>

#include "include/Export.h"

namespace VX {

class VX_EXPORT LargeBlocks {
public:
  // Blocks from this size on are mapped here.
  static constexpr std::size_t mappedFrom = std::size_t(1) << 20;

  static void* allocate(std::size_t bytes);
  static void release(void* block, std::size_t bytes) noexcept;
};

// The allocator of TableImplementation::Index and of a sort's row arrays.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() noexcept = default;
  template <class U>
  LargeBlockAllocator(LargeBlockAllocator<U> const&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(LargeBlocks::allocate(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { LargeBlocks::release(block, count * sizeof(T)); }

  template <class U>
  bool operator==(LargeBlockAllocator<U> const&) const noexcept {
    return true;
  }
};

}  // namespace VX
