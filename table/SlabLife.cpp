/*
 * Counts slab blocks found free once vx has ended, and unmaps the slabs when that count matches
 * every block carved.
 */
#include "table/SlabLife.h"

#include "table/KeptToTheEnd.h"
#include "table/Slabs.h"

namespace VX::detail::slablife {

namespace {
constinit std::atomic<std::size_t> freed{0};
}  // namespace

void freedAfterEnd(std::size_t count) noexcept {
  freed.fetch_add(count);
  // Counts freed before the end are kept, so the check waits for both conditions.
  if (!ended() || freed.load() != carved.load()) return;
  slabs::releaseAll();
}

}  // namespace VX::detail::slablife
