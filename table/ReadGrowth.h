#pragma once
// What a read builds from what it reads. A reader makes the indices and items a file names, so a line naming a
// far index or a far item makes every index and item up to it: that, and not the file's bytes, is what a read
// costs. Each reader weighs what a line (an element, a row) makes its tables grow by before anything grows, and
// refuses a line that would take what the read has built past what it has read by more than the form's own
// allowance. What a table holds this way is what every walk that goes only as far as each index holds pays (the
// saves, their weighing, compare, the property merge); the calls that pad every index to the table's width pay
// its places, and are bounded where they pad. So a ragged table loads as it was saved, however wide it is.
#include <cstddef>

namespace VX {

struct ReadGrowth {
  // The items an index holding had items grows by when a cell is read at item.
  static constexpr std::size_t items(std::size_t had, std::size_t item) noexcept {
    return item < had ? 0 : item + 1 - had;
  }
  // The indices a table of count indices grows by when a cell is read at index.
  static constexpr std::size_t indices(std::size_t count, std::size_t index) noexcept {
    return index < count ? 0 : index + 1 - count;
  }
  // True when a read that has built built, and read read, may build grown more with an allowance of unread
  // beyond what it reads: built + grown <= unread + read, without overflow.
  static constexpr bool fits(std::size_t built, std::size_t grown, std::size_t read, std::size_t unread) noexcept {
    std::size_t allowed = 0;
    if (__builtin_add_overflow(unread, read, &allowed)) return true;
    return built <= allowed && grown <= allowed - built;
  }
};

}  // namespace VX
