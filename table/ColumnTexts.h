#pragma once
// The texts of one index's cells, read in the order their objects lie in memory rather than in the cells' order,
// and kept by item for a walk in the cells' order. A reordered table (sorted, filtered) holds its cells side by
// side, but the text objects they hold lie where they were made: read in the cells' order each is a miss that
// read-ahead does not cover, where read in the order they lie they cost little more than a table read in its own
// order. For writers that put every cell of large tables. Internal to vx and its plug-ins.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "include/Export.h"
#include "table/IndexStorage.h"
#include "table/LargeBlocks.h"

namespace VX {

class VX_EXPORT ColumnTexts {
public:
  // Reads the texts of the cells column[0, end) that hold vx's own text or error objects, when those lie
  // scattered enough to be worth it; true then. False, keeping nothing, where a walk in the cells' order costs no
  // more: few texts, objects near the cells' order or few enough to stay cached. The texts last until the next
  // read; the column must not change meanwhile.
  bool read(IndexView column, std::size_t end);

  // After a read that answered true: whether item j's text was read, and the text. Cells of other kinds, of
  // objects made elsewhere, and texts lying far from the others (gigabytes away) were not.
  bool has(std::size_t j) const noexcept { return starts[j] != None; }
  std::string_view text(std::size_t j) const noexcept {
    char const* at = bytes.data() + starts[j];
    std::uint32_t length = static_cast<unsigned char>(*at++);
    if (length == LongMark) {
      std::memcpy(&length, at, 4);
      at += 4;
    }
    return std::string_view(at, length);
  }
  // Where item j's text is kept, for a walk to ask for it ahead of its turn.
  char const* where(std::size_t j) const noexcept { return bytes.data() + starts[j]; }

private:
  static constexpr std::uint32_t None = UINT32_MAX;
  static constexpr unsigned char LongMark = 255;
  struct Found {
    std::uint32_t item;
    std::uint32_t place;  // words from the start of the window the texts are read in
  };
  // Kept between reads, so that a writer's walk over many indices allocates once; in large blocks, which reuse
  // the memory a sort or a table released rather than fresh pages.
  template <class T>
  using Scratch = std::vector<T, LargeBlockAllocator<T>>;
  Scratch<std::uint32_t> starts;    // by item, where its text is kept in bytes
  Scratch<char> bytes;              // the texts, in the order they were read
  Scratch<Found> found;             // the texts, in the items' order
  Scratch<Found> byPlace;           // the same, stretch of memory by stretch
  std::vector<std::uint32_t> runs;  // where each stretch starts in byPlace
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> sampled;
};

}  // namespace VX
