#pragma once
// The objects vx keeps for as long as it is loaded (the shared empty cell, the cells and storage answered for
// reads outside a table), and the one sequence in which vx ends. Statics of the modules built on vx may share
// the kept objects to their very end, so they are released only when vx itself ends, unloaded with the last
// module that uses it or at exit: after every other static object of vx and of those modules. Left on the heap
// for good, they would be lost each time vx is unloaded.
//
// vx ends in this order, on the thread that unloads it (or exits):
//   1. the statics of the modules on vx, then vx's own, end; cells they drop go back to the pools as usual;
//   2. the kept objects are released, the last kept first;
//   3. vx is marked ended (detail::ended): from here on the small-block pools keep nothing (a block released
//      later goes back to malloc, or is counted free in its slab), and neither do the large blocks (a block
//      released later is unmapped at once);
//   4. the pools' free blocks go back to malloc, and the slabs are unmapped once none of their blocks is in
//      use, now or when the last one is released;
//   5. the kept large blocks are unmapped.
// Internal to vx.
#include <atomic>

namespace VX::detail {

// Runs release(object) in step 2, in the reverse order of the calls.
void releaseAtTheEnd(void (*release)(void const*), void const* object);

// Hands object over to be deleted in step 2; answers it.
template <class T>
T* keptToTheEnd(T* object) {
  releaseAtTheEnd([](void const* kept) { delete static_cast<T const*>(kept); }, object);
  return object;
}

// Set in step 3; read by any thread.
extern std::atomic<bool> vxEnded;
inline bool ended() noexcept { return vxEnded.load(std::memory_order_acquire); }

// Steps 4 and 5, defined beside the memory they give back.
void closeSmallBlocks() noexcept;
void closeLargeBlocks() noexcept;

}  // namespace VX::detail
