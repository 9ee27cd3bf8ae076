#pragma once
// A sink for tests of saves of hundreds of megabytes: it keeps its limit (Sink::limit) as a file sink does, a
// write that would pass it refused whole, and counts what it takes without keeping it.
#include <cstddef>

#include "stream/Sink.h"

namespace VX::testing {

class CountingSink : public Sink {
public:
  using Sink::read;
  using Sink::write;

  Status write(Str const& piece, bool) override {
    if (Status within = take(piece.size()); !within.ok()) return within;
    bytes += piece.size();
    return Status();
  }
  Status read(std::istream*& stream) override {
    stream = nullptr;
    return Status();
  }
  Status reset() override { return Status(); }
  Status writeHeader(Str const& piece, bool flag) override { return write(piece, flag); }
  Status writeTrailer(Str const& piece, bool flag) override { return write(piece, flag); }

  std::size_t bytes = 0;  // taken
};

}  // namespace VX::testing
