#pragma once
// A sink over a text in memory for tests: writes append to it, reads hand out one stream over the text. It
// keeps its limit (Sink::limit) as a file sink does: a write that would pass it is refused whole.
#include <sstream>
#include <string>

#include "stream/Sink.h"

namespace VX::testing {

class MemorySink : public Sink {
public:
  using Sink::read;
  using Sink::write;

  explicit MemorySink(std::string initial = std::string()) : text(std::move(initial)) {}

  Status write(Str const& piece, bool) override {
    if (failAfter == 0) return Status::makeError(Str("Failed to write to stream"));
    if (failAfter > 0) --failAfter;
    if (Status within = take(piece.size()); !within.ok()) return within;
    text += piece.str();
    ++writes;
    return Status();
  }
  Status read(std::istream*& stream) override {
    if (!opened) {
      in.str(text);
      opened = true;
    }
    stream = &in;
    return Status();
  }
  Status reset() override {
    in.clear();
    in.seekg(0);
    return Status();
  }
  Status writeHeader(Str const& piece, bool flag) override { return write(piece, flag); }
  Status writeTrailer(Str const& piece, bool flag) override { return write(piece, flag); }

  std::string text;
  int writes = 0;
  // Writes that still succeed; -1 for all of them.
  int failAfter = -1;

private:
  std::istringstream in;
  bool opened = false;
};

}  // namespace VX::testing
