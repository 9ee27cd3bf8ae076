#pragma once
// Memory in large blocks: the cell vectors of indices, the slabs small blocks are carved from, gathered cells and
// the arrays of a sort. A large table's indices are blocks of many megabytes, and fresh memory costs page faults
// by the thousand: large blocks are mapped here directly and kept when released, so that the next table or sort
// of a similar size reuses them. Blocks read out of order again and again (cell vectors, slabs) are asked to be
// backed by transparent huge pages, which spare the address translations of those reads. Blocks written once right
// after they are made and then read in order, or used for a pass or two (gathered cells, a sort's arrays), are not:
// fresh huge pages cost more to fault than ordinary ones, several times more where the system's free memory has gone
// back to a virtual machine's host, and such blocks gain little from them. At most 512 MB are kept; their pages are
// given back to the system lazily (MADV_FREE), so that the kernel takes them when memory runs short, and they are
// unmapped when vx ends. Small blocks go to ::operator new. Any thread may allocate and release.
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

  // The pages a block is backed by: huge ones for blocks read out of order again and again, ordinary ones for
  // blocks written once as soon as they are made and read in order, or used for a pass or two. A kept block is
  // advised anew for the use it is reused for.
  enum class Pages { Huge, Ordinary };

  static void* allocate(std::size_t bytes, Pages pages = Pages::Huge);
  // Releases a block allocated for bytes with the given pages.
  static void release(void* block, std::size_t bytes, Pages pages = Pages::Huge) noexcept;
};

// The allocator of TableImplementation::Index (huge pages) and of a sort's row arrays (ordinary pages).
template <class T, LargeBlocks::Pages P = LargeBlocks::Pages::Huge>
struct LargeBlockAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = LargeBlockAllocator<U, P>;
  };

  LargeBlockAllocator() noexcept = default;
  template <class U>
  LargeBlockAllocator(LargeBlockAllocator<U, P> const&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(LargeBlocks::allocate(count * sizeof(T), P));
  }
  void deallocate(T* block, std::size_t count) noexcept { LargeBlocks::release(block, count * sizeof(T), P); }

  template <class U>
  bool operator==(LargeBlockAllocator<U, P> const&) const noexcept {
    return true;
  }
};

}  // namespace VX
