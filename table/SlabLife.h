#pragma once
// When the slabs go back: they are unmapped once vx has ended (table/KeptToTheEnd.h) and every block carved
// from them is free, at the end or later, when the last block still in use then is released. A block in
// use to the end of the process keeps them to the end. Internal to vx.
#include <atomic>
#include <cstddef>

namespace VX::detail::slablife {

// Every block carved from a slab, on the thread that owns the pools.
inline constinit std::atomic<std::size_t> carved{0};
inline void carvedOne() noexcept {
  carved.store(carved.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Any thread, once vx has ended: count slab blocks found free (those the pools kept, and each released
// later); the one that makes every carved block free unmaps the slabs.
void freedAfterEnd(std::size_t count) noexcept;

}  // namespace VX::detail::slablife
