#include "table/SmallBlocks.h"

#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <new>

namespace VX {

namespace {

// The classes are the sizes malloc hands out whole on a 64-bit system: a chunk of 16 k bytes holds 16 k - 8
// of them (the rest is its header). A 56-byte block takes a 64-byte chunk; rounded to 64 it would take 80.
constexpr std::size_t granule = 16;
constexpr std::size_t header = 8;
constexpr std::size_t classes = (SmallBlocks::largest + header + granule - 1) / granule - 1;
// A bound on what one size class keeps for reuse; beyond it freed blocks go back to malloc.
constexpr std::size_t keepAtMost = std::size_t(1) << 22;

struct Node {
  Node* next;
};

// One list per size class. Plain data, valid through the whole of exit: blocks freed after the lists
// were drained (statics of other modules ending late) go straight back to malloc.
struct FreeList {
  Node* head;
  std::size_t count;
};

constinit FreeList lists[classes] = {};
constinit bool closed = false;

// Cells are made on one thread by design. The lists belong to the first thread that makes one; any
// other thread uses malloc directly, so the lists need no lock.
// (A thread's handle is the address of its control block: never 0.)
constinit std::atomic<pthread_t> owner{0};

bool mine() {
  pthread_t const self = pthread_self();
  pthread_t current = owner.load(std::memory_order_relaxed);
  if (current == self) return true;
  return current == 0 && owner.compare_exchange_strong(current, self);
}

std::size_t classOf(std::size_t size) { return size <= granule + header ? 0 : (size + header - 1) / granule - 1; }
std::size_t sizeOf(std::size_t c) { return (c + 2) * granule - header; }

// Hands every kept block back to malloc when the library ends, so nothing cached outlives it.
struct Drain {
  ~Drain() {
    closed = true;
    for (FreeList& list : lists) {
      Node* node = list.head;
      list.head = nullptr;
      list.count = 0;
      while (node) {
        Node* next = node->next;
        ::operator delete(node);
        node = next;
      }
    }
  }
} drain;

// The index vectors of large tables are above malloc's default threshold for mapping fresh pages, so each
// algebra result would take its pages from the kernel and give them back when dropped (a page fault per
// page, a shoot-down of the mapping per block). malloc raises the threshold itself once such a block is freed;
// this sets it at the start to where malloc's own raising ends, so the pages stay in the heap for the next
// table from the first call on.
#if !defined(__SANITIZE_ADDRESS__)
struct KeepLargeBlocks {
  KeepLargeBlocks() {
    constexpr int mapped = 32 << 20;
    if (::mallopt(M_MMAP_THRESHOLD, mapped) == 1) ::mallopt(M_TRIM_THRESHOLD, 2 * mapped);
  }
} keepLargeBlocks;
#endif

}  // namespace

// Under AddressSanitizer every block goes to malloc, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool recycle = false;
#else
constexpr bool recycle = true;
#endif

void* SmallBlocks::allocate(std::size_t size) {
  if (!recycle || size == 0 || size > largest) return ::operator new(size);
  std::size_t const c = classOf(size);
  // Every block of a class has the class's full size, whoever made it: any block may be reused for any
  // size of its class once it is freed on the owning thread.
  if (!closed && mine()) {
    FreeList& list = lists[c];
    if (Node* node = list.head) {
      list.head = node->next;
      --list.count;
      return node;
    }
  }
  return ::operator new(sizeOf(c));
}

void SmallBlocks::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!recycle || size == 0 || size > largest) return ::operator delete(block);
  FreeList& list = lists[classOf(size)];
  if (closed || list.count >= keepAtMost || !mine()) return ::operator delete(block);
  Node* node = static_cast<Node*>(block);
  node->next = list.head;
  list.head = node;
  ++list.count;
}

}  // namespace VX
