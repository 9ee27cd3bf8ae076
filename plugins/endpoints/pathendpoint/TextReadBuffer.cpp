/*
 * Reads a file descriptor as a stream buffer, in chunks taken with pread, and turns every CR LF
 * into LF. Seek and tell positions stay byte offsets in the file. dropped records where a CR LF
 * was shortened in the current chunk, and offsetOf uses it to map a chunk index back to a file
 * offset. A seek inside the chunk is served by a binary search over offsetOf; any other seek
 * discards the chunk.
 */
#include "plugins/endpoints/pathendpoint/TextReadBuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace VX {

namespace {
constexpr std::size_t ChunkSize = 1 << 16;

// Retries only on EINTR. It answers the byte count, 0 at end of file, or -1 on any other error.
ssize_t readAt(int fd, char* into, std::size_t size, off_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, into, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}
}  // namespace

// With an empty get area, the first read calls underflow.
TextReadBuffer::TextReadBuffer(int fd) : fd(fd), chunk(ChunkSize) { setg(nullptr, nullptr, nullptr); }

TextReadBuffer::~TextReadBuffer() = default;

TextReadBuffer::int_type TextReadBuffer::underflow() {
  if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  chunkStart = next;
  dropped.clear();
  char* data = chunk.data();
  ssize_t n = readAt(fd, data, chunk.size(), static_cast<off_t>(next));
  // A read error is treated the same as end of file.
  if (n <= 0) {
    setg(data, data, data);
    return traits_type::eof();
  }
  std::size_t size = static_cast<std::size_t>(n);
  // consumed counts the file bytes used up. It can be one more than n when the LF after a CR at
  // the chunk's end is read ahead.
  std::size_t consumed = size;
  // Text up to the first CR stays where it was read; from there on, runs between CRs move down over the
  // CRs that belonged to line ends.
  auto* first = static_cast<char*>(std::memchr(data, '\r', size));
  if (first) {
    std::size_t out = static_cast<std::size_t>(first - data);
    std::size_t k = out;
    while (k < size) {
      if (data[k] == '\r') {
        bool lineEnd;
        if (k + 1 < size) {
          lineEnd = data[k + 1] == '\n';
        } else {
          // The chunk ends between a CR and what follows it: look one byte ahead.
          char after = 0;
          lineEnd = readAt(fd, &after, 1, static_cast<off_t>(next + n)) == 1 && after == '\n';
          if (lineEnd) ++consumed;
        }
        // dropped stays ascending. For "a\r\nb", data becomes "a\nb" with dropped {1}, and
        // offsetOf(2) is 0+2+1 = 3, the offset of 'b'.
        if (lineEnd) dropped.push_back(out);
        data[out++] = lineEnd ? '\n' : '\r';
        k += lineEnd ? 2 : 1;
        continue;
      }
      auto* cr = static_cast<char*>(std::memchr(data + k, '\r', size - k));
      std::size_t end = cr ? static_cast<std::size_t>(cr - data) : size;
      std::memmove(data + out, data + k, end - k);
      out += end - k;
      k = end;
    }
    size = out;
  }
  next += static_cast<off_type>(consumed);
  setg(data, data, data + size);
  return traits_type::to_int_type(data[0]);
}

TextReadBuffer::off_type TextReadBuffer::offsetOf(std::size_t p) const {
  // Counts only the drops strictly before p. Index 1 in that example maps to offset 1, the CR.
  auto before = std::lower_bound(dropped.begin(), dropped.end(), p) - dropped.begin();
  return chunkStart + static_cast<off_type>(p) + static_cast<off_type>(before);
}

void TextReadBuffer::restartAt(off_type offset) {
  next = offset;
  chunkStart = offset;
  dropped.clear();
  setg(chunk.data(), chunk.data(), chunk.data());
}

TextReadBuffer::pos_type TextReadBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  off_type base;
  if (direction == std::ios_base::beg) {
    base = 0;
  } else if (direction == std::ios_base::cur) {
    base = gptr() ? offsetOf(static_cast<std::size_t>(gptr() - eback())) : next;
    // When offset is 0, the current offset is returned without moving.
    if (offset == 0) return pos_type(base);
  } else {
    struct stat info;
    if (::fstat(fd, &info) != 0) return pos_type(off_type(-1));
    // The end of the stream is the file's size in raw bytes, CRs included.
    base = static_cast<off_type>(info.st_size);
  }
  return seekpos(pos_type(base + offset), which);
}

TextReadBuffer::pos_type TextReadBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  off_type target = off_type(position);
  if (!(which & std::ios_base::in) || target < 0) return pos_type(off_type(-1));
  // A target of next is let in so that, with the look-ahead LF counted, offsetOf(size) equals next
  // and the get pointer lands at the chunk's end.
  if (gptr() && target >= chunkStart && target <= next) {
    // Within the current chunk: the character whose offset is the target, when there is one.
    std::size_t size = static_cast<std::size_t>(egptr() - eback());
    std::size_t low = 0, high = size;
    while (low < high) {
      std::size_t middle = (low + high) / 2;
      if (offsetOf(middle) < target)
        low = middle + 1;
      else
        high = middle;
    }
    // A target on the LF of a CR LF matches no character here. It is left to restartAt, which
    // makes the next read start at that LF.
    if (offsetOf(low) == target) {
      setg(eback(), eback() + low, egptr());
      return position;
    }
  }
  restartAt(target);
  return position;
}

}  // namespace VX
