/*
 * Cuts the texts of a tagged-XML stream in two ways: from blocks of BlockSize bytes read ahead,
 * or, in exact mode, with one getline per text. The header's inline next and skip look only a few
 * bytes ahead and fall back to search and skipFar here. search joins a text that crosses block
 * ends in carry. refill restarts at and adds to taken, so position() keeps counting bytes
 * consumed.
 */
#include "plugins/protocols/taggedxml/TaggedXMLScanner.h"

#include <cstring>
#include <streambuf>

namespace VX::taggedxml {

namespace {

constexpr std::size_t BlockSize = std::size_t(1) << 16;

// The characters from the buffer's position to its end, the position left as it was; 0 for a buffer that
// cannot seek.
std::size_t remaining(std::streambuf* buffer) {
  using Position = std::streambuf::pos_type;
  if (!buffer) return 0;
  Position const bad(std::streambuf::off_type(-1));
  // A failed seek gives pos_type(off_type(-1)), so every seek below is compared with bad.
  Position const here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  if (here == bad) return 0;
  Position const end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
  // The position is put back before any answer; if it cannot be restored, the size is reported as
  // 0.
  Position const back = buffer->pubseekpos(here, std::ios_base::in);
  if (end == bad || back != here || end < here) return 0;
  return static_cast<std::size_t>(end - here);
}

}  // namespace

// Only this constructor sizes block; the exact one leaves it empty, with held and at 0.
Scanner::Scanner(std::istream& stream) : in(stream), exact(false), ended(!stream.good()), block(BlockSize) {
  if (!ended) total = remaining(in.rdbuf());
  skip('<');
}

Scanner::Scanner(std::istream& stream, Exact) : in(stream), exact(true) {}

bool Scanner::refill() {
  std::streambuf* buffer = in.rdbuf();
  at = 0;
  held = buffer ? static_cast<std::size_t>(buffer->sgetn(block.data(), static_cast<std::streamsize>(block.size()))) : 0;
  taken += held;
  return held != 0;
}

std::string_view Scanner::search(char delimiter) {
  if (exact) {
    // getline leaves the text as it was when it reads nothing.
    carry.clear();
    std::getline(in, carry, delimiter);
    return carry;
  }
  if (ended) return {};
  char const* from = block.data() + at;
  // When at equals held, the length is 0 and memchr finds nothing, so the code goes on to refill.
  if (void const* found = std::memchr(from, delimiter, held - at)) {
    std::size_t const length = static_cast<std::size_t>(static_cast<char const*>(found) - from);
    at += length + 1;
    return {from, length};
  }
  carry.assign(from, held - at);
  for (;;) {
    // At the stream's end, the text read so far is returned once; later calls see ended and return
    // empty texts.
    if (!refill()) {
      ended = true;
      return carry;
    }
    if (void const* found = std::memchr(block.data(), delimiter, held)) {
      std::size_t const length = static_cast<std::size_t>(static_cast<char const*>(found) - block.data());
      carry.append(block.data(), length);
      at = length + 1;
      return carry;
    }
    carry.append(block.data(), held);
  }
}

void Scanner::skipFar(char delimiter) {
  if (exact) {
    search(delimiter);
    return;
  }
  while (!ended) {
    if (void const* found = std::memchr(block.data() + at, delimiter, held - at)) {
      at = static_cast<std::size_t>(static_cast<char const*>(found) - block.data()) + 1;
      return;
    }
    if (!refill()) ended = true;
  }
}

}  // namespace VX::taggedxml
