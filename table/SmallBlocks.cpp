#include "table/SmallBlocks.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "table/IndexBlocks.h"
#include "table/KeptToTheEnd.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define VX_UNDER_VALGRIND() RUNNING_ON_VALGRIND
#else
#define VX_UNDER_VALGRIND() 0
#endif

namespace VX {

namespace {

// The classes are the sizes malloc hands out whole on a 64-bit system: a chunk of 16 k bytes holds 16 k - 8
// of them (the rest is its header). A 56-byte block takes a 64-byte chunk; rounded to 64 it would take 80.
// Carved from a slab, a block of a class takes the chunk's size, so that each stays aligned to 16.
constexpr std::size_t granule = 16;
constexpr std::size_t header = 8;
constexpr std::size_t classes = (SmallBlocks::largest + header + granule - 1) / granule - 1;

struct Node {
  Node* next;
};

// One list per size class. Plain data, valid through the whole of exit: blocks freed after the lists
// were drained (statics of other modules ending late) go straight back to malloc, or stay in their slab.
constinit Node* lists[classes] = {};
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

// The slabs: mapped by IndexBlocks, so aligned to huge pages and asked to be backed by them; their pages
// are taken as blocks are carved.
constexpr std::size_t slabSize = std::size_t(32) << 20;
constexpr std::size_t mostSlabs = 4096;
// The owning thread's: the rest of the slab being carved, and the blocks carved from every slab in all.
constinit char* carving = nullptr;
constinit char* carvingEnd = nullptr;
constinit std::atomic<std::size_t> carved{0};
// Slab blocks found free once the lists were drained, or released after that; and whether vx is ending,
// every object it keeps released but for those that outlive it.
constinit std::atomic<std::size_t> freedAfterClosing{0};
constinit std::atomic<bool> ending{false};
// Whether the owning thread carves slabs: -1 until it first needs one.
constinit int slabbing = -1;

// Under slabLock: the slabs' addresses in order, so that any thread can tell a slab's block from malloc's,
// and the blocks of slabs released on other threads, handed back to the owning thread when it next needs one.
std::mutex slabLock;
constinit std::uintptr_t slabs[mostSlabs] = {};
constinit std::size_t slabCount = 0;
constinit Node* returned[classes] = {};
constinit std::atomic<bool> anyReturned{false};

// Under slabLock.
bool inSlab(void const* block) {
  auto const at = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t const* after = std::upper_bound(slabs, slabs + slabCount, at);
  return after != slabs && at - after[-1] < slabSize;
}

void takeReturned() {
  std::lock_guard<std::mutex> const hold(slabLock);
  for (std::size_t c = 0; c < classes; ++c) {
    while (Node* node = returned[c]) {
      returned[c] = node->next;
      node->next = lists[c];
      lists[c] = node;
    }
  }
  anyReturned.store(false, std::memory_order_relaxed);
}

// The slabs are unmapped once vx ends and every block carved from them is free: when the last object vx
// keeps is released, or later, with the last block still in use then. A block in use to the end of the
// process keeps them to the end.
void releaseSlabsIfFree() {
  if (!ending.load() || freedAfterClosing.load() != carved.load()) return;
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> const hold(slabLock);
    std::swap(count, slabCount);  // no slab is added once vx has closed
  }
  for (std::size_t k = 0; k < count; ++k) IndexBlocks::release(reinterpret_cast<void*>(slabs[k]), slabSize);
}

void releaseSlabs(void const*) {
  ending = true;
  releaseSlabsIfFree();
}

// A block of class c carved from the current slab, or null when no slab can serve.
void* carve(std::size_t c) {
  if (slabbing < 0) slabbing = VX_UNDER_VALGRIND() ? 0 : 1;
  if (!slabbing) return nullptr;
  std::size_t const stride = sizeOf(c) + header;
  if (std::size_t(carvingEnd - carving) < stride) {
    std::lock_guard<std::mutex> const hold(slabLock);
    if (slabCount == mostSlabs) return nullptr;
    char* slab = static_cast<char*>(IndexBlocks::allocate(slabSize));
    if (slabCount == 0) detail::releaseAtTheEnd(releaseSlabs, nullptr);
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
  carved.store(carved.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return block;
}

// Takes a block released on another thread than the owner's, or after vx closed, if a slab's: handed back to
// the owner, or counted free once closed. False for a block of malloc's.
bool returnToSlab(void* block, std::size_t c) {
  {
    std::lock_guard<std::mutex> const hold(slabLock);
    if (!inSlab(block)) return false;
    if (!closed) {
      Node* node = static_cast<Node*>(block);
      node->next = returned[c];
      returned[c] = node;
      anyReturned.store(true, std::memory_order_relaxed);
      return true;
    }
  }
  freedAfterClosing.fetch_add(1);
  releaseSlabsIfFree();
  return true;
}

// Hands every kept block back to malloc when the library ends, so nothing cached outlives it, and counts
// those of slabs.
struct Drain {
  ~Drain() {
    std::size_t free = 0;
    // Closed under the lock, so that no block released on another thread lands among the returned after
    // they were counted.
    std::lock_guard<std::mutex> const hold(slabLock);
    closed = true;
    auto drain = [&](Node*& head) {
      Node* node = head;
      head = nullptr;
      while (node) {
        Node* next = node->next;
        if (inSlab(node))
          ++free;
        else
          ::operator delete(node);
        node = next;
      }
    };
    for (Node*& head : lists) drain(head);
    for (Node*& head : returned) drain(head);
    freedAfterClosing.fetch_add(free);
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
  // size of its class once it is freed.
  if (!closed && mine()) {
    if (!lists[c] && anyReturned.load(std::memory_order_relaxed)) takeReturned();
    if (Node* node = lists[c]) {
      lists[c] = node->next;
      return node;
    }
    if (void* block = carve(c)) return block;
  }
  return ::operator new(sizeOf(c));
}

void SmallBlocks::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!recycle || size == 0 || size > largest) return ::operator delete(block);
  std::size_t const c = classOf(size);
  if (!closed && mine()) {
    Node* node = static_cast<Node*>(block);
    node->next = lists[c];
    lists[c] = node;
    return;
  }
  if (!returnToSlab(block, c)) ::operator delete(block);
}

}  // namespace VX
