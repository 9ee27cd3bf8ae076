#include "table/SmallBlocks.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "table/IndexBlocks.h"
#include "table/KeptToTheEnd.h"
#include "table/ToolView.h"

namespace VX {

namespace {

namespace tools = detail::toolview;

// The classes are the sizes malloc hands out whole on a 64-bit system: a chunk of 16 k bytes holds 16 k - 8
// of them (the rest is its header). A 56-byte block takes a 64-byte chunk; rounded to 64 it would take 80.
// Carved from a slab, a block of a class takes the chunk's size, so that each stays aligned to 16.
constexpr std::size_t granule = 16;
constexpr std::size_t header = 8;
constexpr std::size_t classes = (SmallBlocks::largest + header + granule - 1) / granule - 1;

struct Node {
  Node* next;
};

// One list per size class. Plain data, valid through the whole of exit: blocks freed after vx ended go
// straight back to malloc, or stay in their slab.
constinit Node* lists[classes] = {};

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

// Whether a memory tool watches (ToolView.h): asked once, as the answer never changes.
constinit std::atomic<int> watching{-1};
bool watched() {
  int known = watching.load(std::memory_order_relaxed);
  if (known < 0) watching.store(known = tools::watched() ? 1 : 0, std::memory_order_relaxed);
  return known != 0;
}

// The slabs: mapped by IndexBlocks, so aligned to huge pages and asked to be backed by them; their pages
// are taken as blocks are carved.
constexpr std::size_t slabSize = std::size_t(32) << 20;
constexpr std::size_t mostSlabs = 4096;
// The owning thread's: the rest of the slab being carved, and the blocks carved from every slab in all.
constinit char* carving = nullptr;
constinit char* carvingEnd = nullptr;
constinit std::atomic<std::size_t> carved{0};
// Slab blocks found free once vx ended, or released after that.
constinit std::atomic<std::size_t> freedAfterEnd{0};

// Under slabLock: the slabs' addresses in order, so that any thread can tell a slab's block from malloc's,
// and the blocks of slabs released on other threads, handed back to the owning thread when it next needs one.
std::mutex slabLock;
constinit std::uintptr_t slabs[mostSlabs] = {};
constinit std::size_t slabCount = 0;
constinit Node* returned[classes] = {};
constinit std::atomic<bool> anyReturned{false};
// Under valgrind, the memory pool the slabs' blocks belong to, named by the first slab's address.
constinit void const* pool = nullptr;

// Under slabLock.
bool inSlab(void const* block) {
  auto const at = reinterpret_cast<std::uintptr_t>(block);
  std::uintptr_t const* after = std::upper_bound(slabs, slabs + slabCount, at);
  return after != slabs && at - after[-1] < slabSize;
}

// A free block's link, read and written where the tools see free memory as no one's.
Node* nextOf(Node* node) {
  if (!watched()) return node->next;
  tools::open(node, sizeof(Node));
  Node* next = node->next;
  tools::hide(node, sizeof(Node));
  return next;
}
void link(Node* node, Node* next) {
  if (!watched()) {
    node->next = next;
    return;
  }
  tools::open(node, sizeof(Node));
  node->next = next;
  tools::hide(node, sizeof(Node));
}

// A slab's block handed out for size bytes, and one taken back free.
void* lend(void* block, std::size_t size) {
  if (watched()) {
    tools::handOut(block, size);
    tools::poolAlloc(pool, block, size);
  }
  return block;
}
void takeBack(void* block, std::size_t c) {
  if (watched()) {
    tools::poolFree(pool, block);
    tools::hide(block, sizeOf(c));
  }
}

void takeReturned() {
  std::lock_guard<std::mutex> const hold(slabLock);
  for (std::size_t c = 0; c < classes; ++c) {
    while (Node* node = returned[c]) {
      returned[c] = nextOf(node);
      link(node, lists[c]);
      lists[c] = node;
    }
  }
  anyReturned.store(false, std::memory_order_relaxed);
}

// The slabs are unmapped once vx has ended and every block carved from them is free: at the end, or later,
// with the last block still in use then. A block in use to the end of the process keeps them to the end.
void releaseSlabsIfFree() {
  if (!detail::ended() || freedAfterEnd.load() != carved.load()) return;
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> const hold(slabLock);
    std::swap(count, slabCount);  // no slab is added once vx has ended
    if (count && watched()) tools::destroyPool(pool);
    pool = nullptr;
  }
  for (std::size_t k = 0; k < count; ++k) IndexBlocks::release(reinterpret_cast<void*>(slabs[k]), slabSize);
}

// A block of class c carved from the current slab, or null when no slab can serve.
void* carve(std::size_t c) {
  std::size_t const stride = sizeOf(c) + header;
  if (std::size_t(carvingEnd - carving) < stride) {
    std::lock_guard<std::mutex> const hold(slabLock);
    if (slabCount == mostSlabs) return nullptr;
    char* slab = static_cast<char*>(IndexBlocks::allocate(slabSize));
    if (watched()) {
      tools::hide(slab, slabSize);
      if (!pool) tools::createPool(pool = slab);
    }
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

// Takes a slab's block that does not go to the owner's lists: one released on another thread than the
// owner's, while vx runs, is handed back to the owner; one released once vx has ended is counted free.
// False for a block of malloc's.
bool returnToSlab(void* block, std::size_t c) {
  {
    std::lock_guard<std::mutex> const hold(slabLock);
    if (!inSlab(block)) return false;
    takeBack(block, c);
    if (!detail::ended()) {
      Node* node = static_cast<Node*>(block);
      link(node, returned[c]);
      returned[c] = node;
      anyReturned.store(true, std::memory_order_relaxed);
      return true;
    }
  }
  freedAfterEnd.fetch_add(1);
  releaseSlabsIfFree();
  return true;
}

// On the owning thread under a tool: takes a slab's block into the lists; false for a block of malloc's.
bool keepSlabBlock(void* block, std::size_t c) {
  std::lock_guard<std::mutex> const hold(slabLock);
  if (!inSlab(block)) return false;
  takeBack(block, c);
  Node* node = static_cast<Node*>(block);
  link(node, lists[c]);
  lists[c] = node;
  return true;
}

}  // namespace

void* SmallBlocks::allocate(std::size_t size) {
  if (size == 0 || size > largest) return ::operator new(size);
  std::size_t const c = classOf(size);
  // Every block of a class has the class's full size, whoever made it: any block may be reused for any
  // size of its class once it is freed.
  if (!detail::ended() && mine()) {
    if (!lists[c] && anyReturned.load(std::memory_order_relaxed)) takeReturned();
    if (Node* node = lists[c]) {
      lists[c] = nextOf(node);
      return lend(node, size);
    }
    if (void* block = carve(c)) return lend(block, size);
  }
  return ::operator new(sizeOf(c));
}

void SmallBlocks::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > largest) return ::operator delete(block);
  std::size_t const c = classOf(size);
  if (!detail::ended() && mine()) {
    if (!watched()) {
      Node* node = static_cast<Node*>(block);
      node->next = lists[c];
      lists[c] = node;
      return;
    }
    // Under a tool the lists keep slab blocks alone: malloc's go back to it, for the tool to watch.
    if (!keepSlabBlock(block, c)) ::operator delete(block);
    return;
  }
  if (!returnToSlab(block, c)) ::operator delete(block);
}

// Step 4 of vx's end: the free blocks kept go back to malloc, or are counted free in their slab.
void detail::closeSmallBlocks() noexcept {
  std::size_t free = 0;
  {
    std::lock_guard<std::mutex> const hold(slabLock);
    auto drain = [&](Node*& head) {
      Node* node = head;
      head = nullptr;
      while (node) {
        Node* next = nextOf(node);
        if (inSlab(node))
          ++free;
        else
          ::operator delete(node);
        node = next;
      }
    };
    for (Node*& head : lists) drain(head);
    for (Node*& head : returned) drain(head);
  }
  freedAfterEnd.fetch_add(free);
  releaseSlabsIfFree();
}

}  // namespace VX
