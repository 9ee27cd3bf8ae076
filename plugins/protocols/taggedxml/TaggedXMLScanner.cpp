#include "plugins/protocols/taggedxml/TaggedXMLScanner.h"

#include <cstring>
#include <streambuf>

namespace VX::taggedxml {

namespace {

constexpr std::size_t BlockSize = std::size_t(1) << 16;

}  // namespace

Scanner::Scanner(std::istream& stream) : in(stream), exact(false), ended(!stream.good()), block(BlockSize) {
  skip('<');
}

Scanner::Scanner(std::istream& stream, Exact) : in(stream), exact(true) {}

bool Scanner::refill() {
  std::streambuf* buffer = in.rdbuf();
  at = 0;
  held = buffer ? static_cast<std::size_t>(buffer->sgetn(block.data(), static_cast<std::streamsize>(block.size()))) : 0;
  return held != 0;
}

std::string_view Scanner::next(char delimiter) {
  if (exact) {
    // getline leaves the text as it was when it reads nothing.
    carry.clear();
    std::getline(in, carry, delimiter);
    return carry;
  }
  if (ended) return {};
  char const* from = block.data() + at;
  if (void const* found = std::memchr(from, delimiter, held - at)) {
    std::size_t const length = static_cast<std::size_t>(static_cast<char const*>(found) - from);
    at += length + 1;
    return {from, length};
  }
  carry.assign(from, held - at);
  for (;;) {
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

void Scanner::skip(char delimiter) {
  if (exact) {
    next(delimiter);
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
