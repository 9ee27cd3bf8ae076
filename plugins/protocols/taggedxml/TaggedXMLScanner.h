#pragma once
// The texts of a tagged-XML document as the stream library's tag reader takes them, one getline to '>'
// for a tag and one to '<' for the text after it, but cut from large blocks of the stream in place.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace VX::taggedxml {

class Scanner {
public:
  // Reads ahead in blocks, so the stream is left anywhere past what was read: for a reader that takes
  // the stream to its end. Skips up to and including the first '<', as the tag reader does.
  explicit Scanner(std::istream& in);
  // Reads no further than each text asked for (one getline each), for a reader that hands the stream
  // back; nothing is skipped.
  struct Exact {};
  Scanner(std::istream& in, Exact);

  // The text up to the next delimiter, which is consumed; valid until the next call. Once the stream has
  // ended, as getline leaves it: the text before the end, then empty texts.
  std::string_view next(char delimiter) {
    std::size_t const found = nearby(delimiter);
    if (found == Far) return search(delimiter);
    std::string_view const text(block.data() + at, found - at);
    at = found + 1;
    return text;
  }
  // The same, with the text dropped.
  void skip(char delimiter) {
    std::size_t const found = nearby(delimiter);
    if (found == Far) return skipFar(delimiter);
    at = found + 1;
  }

  // Reading ahead only: the characters taken so far, and the characters the stream held from where the
  // scanner began, as its buffer's seek tells (0 when it cannot), so that a reader may plan its storage.
  std::size_t position() const noexcept { return taken - (held - at); }
  std::size_t size() const noexcept { return total; }

private:
  static constexpr std::size_t Near = 16, Far = std::size_t(-1);

  // Tags and values are mostly a few bytes long: the delimiter is looked for within the next Near bytes of
  // the block before a library search is worth its cost. Far when it is not there (or reading is exact).
  std::size_t nearby(char delimiter) const {
    if (exact) return Far;
    std::size_t const end = held - at < Near ? held : at + Near;
    for (std::size_t k = at; k < end; ++k)
      if (block[k] == delimiter) return k;
    return Far;
  }

  std::string_view search(char delimiter);
  void skipFar(char delimiter);
  bool refill();

  std::istream& in;
  bool exact;
  bool ended = false;
  std::vector<char> block;
  std::size_t at = 0;     // next unread byte of block
  std::size_t held = 0;   // bytes of block that hold text
  std::size_t taken = 0;  // bytes read into the block in all
  std::size_t total = 0;
  std::string carry;  // a text that runs across blocks
};

}  // namespace VX::taggedxml
