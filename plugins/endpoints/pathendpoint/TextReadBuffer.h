#pragma once
// The read side of a text-mode file: a stream buffer over a file descriptor that hands out each CR LF of
// the file as a single LF and keeps a lone CR, as Windows text mode does. It stays seekable: positions are
// file offsets (as Windows reports them in text mode), so a position taken from it leads back to the same
// character.
#include <cstddef>
#include <streambuf>
#include <vector>

namespace VX {

class TextReadBuffer : public std::streambuf {
public:
  // Reads from the descriptor (not owned) starting at offset 0.
  explicit TextReadBuffer(int fd);
  TextReadBuffer(TextReadBuffer const&) = delete;
  TextReadBuffer& operator=(TextReadBuffer const&) = delete;
  ~TextReadBuffer() override;

protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
  // The file offset of the character at index p of the current chunk.
  off_type offsetOf(std::size_t p) const;
  // Forgets the current chunk; the next read starts at the offset.
  void restartAt(off_type offset);

  int fd;
  std::vector<char> chunk;
  // Indices in the chunk of the LFs whose CR was dropped, ascending.
  std::vector<std::size_t> dropped;
  off_type chunkStart = 0;  // file offset of the chunk's first character
  off_type next = 0;        // file offset where the next chunk starts
};

}  // namespace VX
