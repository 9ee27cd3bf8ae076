#pragma once
// The size classes of the small-block pools, tuned to the host's malloc: a class is a size that malloc
// hands out whole on a 64-bit system. There a chunk of 16·k bytes holds a block of up to 16·k − 8 bytes
// (the rest is the chunk's header), so a 56-byte block takes a 64-byte chunk where, rounded up to 64, it
// would take 80. A block carved from a slab takes its class's whole chunk, so that each stays aligned to
// 16 as malloc's are. Internal to vx.
#include <cstddef>

#include "table/SmallBlocks.h"

namespace VX::detail::smallblocks {

inline constexpr std::size_t granule = 16;
inline constexpr std::size_t header = 8;
// How many classes there are, the smallest numbered 0.
inline constexpr std::size_t classes = (SmallBlocks::largest + header + granule - 1) / granule - 1;

// The class of a block of size bytes, 0 < size <= SmallBlocks::largest.
constexpr std::size_t classOf(std::size_t size) noexcept {
  return size <= granule + header ? 0 : (size + header - 1) / granule - 1;
}
// The bytes every block of class c holds, whatever size it was asked for.
constexpr std::size_t sizeOf(std::size_t c) noexcept { return (c + 2) * granule - header; }
// The bytes a block of class c takes in a slab: its whole chunk.
constexpr std::size_t strideOf(std::size_t c) noexcept { return sizeOf(c) + header; }

}  // namespace VX::detail::smallblocks
