#include "table/SmallBlocks.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <new>

#include "table/KeptToTheEnd.h"
#include "table/SlabLife.h"
#include "table/Slabs.h"
#include "table/SmallBlockSizes.h"
#include "table/ToolView.h"

// The pools: one list of free blocks per size class (SmallBlockSizes.h), owned by one thread; fresh blocks
// come from the slabs (Slabs.h), and slab blocks released on other threads are handed back to the owner.

namespace VX {

namespace {

namespace tools = detail::toolview;
namespace slabs = detail::slabs;
using detail::smallblocks::classes;
using detail::smallblocks::classOf;
using detail::smallblocks::sizeOf;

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

// Under returnLock: the slab blocks released on other threads, handed back to the owning thread when it
// next needs one.
std::mutex returnLock;
constinit Node* returned[classes] = {};
constinit std::atomic<bool> anyReturned{false};

// A free block's link, read and written where the tools see free memory as no one's.
Node* nextOf(Node* node) {
  if (!slabs::watched()) return node->next;
  tools::open(node, sizeof(Node));
  Node* next = node->next;
  tools::hide(node, sizeof(Node));
  return next;
}
void link(Node* node, Node* next) {
  if (!slabs::watched()) {
    node->next = next;
    return;
  }
  tools::open(node, sizeof(Node));
  node->next = next;
  tools::hide(node, sizeof(Node));
}

void takeReturned() {
  std::lock_guard<std::mutex> const hold(returnLock);
  for (std::size_t c = 0; c < classes; ++c) {
    while (Node* node = returned[c]) {
      returned[c] = nextOf(node);
      link(node, lists[c]);
      lists[c] = node;
    }
  }
  anyReturned.store(false, std::memory_order_relaxed);
}

// Takes a slab's block that does not go to the owner's lists: one released on another thread than the
// owner's, while vx runs, is handed back to the owner; one released once vx has ended is counted free.
// False for a block of malloc's.
bool returnToSlab(void* block, std::size_t c) {
  if (!slabs::takeBack(block, c)) return false;
  {
    std::lock_guard<std::mutex> const hold(returnLock);
    if (!detail::ended()) {
      Node* node = static_cast<Node*>(block);
      link(node, returned[c]);
      returned[c] = node;
      anyReturned.store(true, std::memory_order_relaxed);
      return true;
    }
  }
  detail::slablife::freedAfterEnd(1);
  return true;
}

// On the owning thread under a tool: takes a slab's block into the lists; false for a block of malloc's.
bool keepSlabBlock(void* block, std::size_t c) {
  if (!slabs::takeBack(block, c)) return false;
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
      return slabs::lend(node, size);
    }
    if (void* block = slabs::carve(c)) return slabs::lend(block, size);
  }
  return ::operator new(sizeOf(c));
}

void SmallBlocks::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > largest) return ::operator delete(block);
  std::size_t const c = classOf(size);
  if (!detail::ended() && mine()) {
    if (!slabs::watched()) {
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
    std::lock_guard<std::mutex> const hold(returnLock);
    auto drain = [&](Node*& head) {
      Node* node = head;
      head = nullptr;
      while (node) {
        Node* next = nextOf(node);
        if (slabs::holds(node))
          ++free;
        else
          ::operator delete(node);
        node = next;
      }
    };
    for (Node*& head : lists) drain(head);
    for (Node*& head : returned) drain(head);
  }
  slablife::freedAfterEnd(free);
}

}  // namespace VX
