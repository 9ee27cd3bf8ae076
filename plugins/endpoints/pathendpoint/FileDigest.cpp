/*
 * Reads a regular file in blocks of 64 KiB and folds its bytes into one 64-bit hash: whole
 * eight-byte words first, then each block's leftover bytes one at a time. The byte count is then
 * mixed in, and the result is printed as hex.
 */
#include "plugins/endpoints/pathendpoint/FileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace VX::FileDigest {

std::string of(Str const& path, int& reason) {
  constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ull;
  constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4Full;
  constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ull;
  reason = 0;
  // O_NONBLOCK keeps a pipe or device from stalling the open, and O_NOFOLLOW makes a symbolic link
  // fail with an errno reason.
  int in = ::open(path.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    reason = errno;
    return std::string();
  }
  struct stat info;
  bool const stated = ::fstat(in, &info) == 0;
  if (!stated || !S_ISREG(info.st_mode)) {
    reason = stated ? 0 : errno;
    ::close(in);
    return std::string();
  }
  std::vector<unsigned char> block(std::size_t(1) << 16);
  std::uint64_t hash = Prime3;
  std::uint64_t total = 0;
  bool failed = false;
  for (;;) {
    // Every block but the last is filled whole, so the words fall alike however the reads come.
    std::size_t filled = 0;
    while (filled < block.size()) {
      ssize_t n = ::read(in, block.data() + filled, block.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed = true;
        reason = errno;
      }
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    std::size_t at = 0;
    for (; at + 8 <= filled; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, block.data() + at, 8);
      // Words are taken as little-endian on every host, so the same bytes give the same digest
      // anywhere.
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      hash = std::rotl(hash + word * Prime2, 31) * Prime1;
    }
    for (; at < filled; ++at) hash = std::rotl(hash ^ (block[at] * Prime3), 11) * Prime1;
    total += filled;
    // A short block ends the file; a file of exactly 65536 bytes reads one more, empty block
    // (total stays 65536).
    if (filled < block.size() || failed) break;
  }
  ::close(in);
  if (failed) return std::string();
  hash ^= total;
  hash ^= hash >> 33;
  hash *= Prime2;
  hash ^= hash >> 29;
  hash *= Prime3;
  hash ^= hash >> 32;
  char digits[17];
  // 16 hex digits plus the terminator.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

}  // namespace VX::FileDigest
