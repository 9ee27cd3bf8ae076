/*
 * Builds and recognises the hidden names under which a commit writes a file before it is put in
 * place. make() appends the process id and 64 random bits to head(), which joins the digests of
 * the leaf and of the host name. owner() parses an entry back against such a head and returns the
 * pid only when the whole layout matches.
 */
#include "plugins/endpoints/pathendpoint/CommitName.h"

#include <sys/random.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace VX::CommitName {

namespace {

constexpr char Tag[] = ".vx-commit-";
constexpr std::size_t DigestDigits = 16;
constexpr std::size_t PidDigits = 10;  // the most a pid_t takes
constexpr std::size_t RandomDigits = 16;
// Tag is 11 bytes without its terminator, so the sum is 11+16+1+16+1+10+1+16 = 72.
static_assert(sizeof Tag - 1 + DigestDigits + 1 + DigestDigits + 1 + PidDigits + 1 + RandomDigits == LongestBytes);

std::string hexDigits(std::uint64_t value) {
  char digits[17];
  // Zero-padding fixes the width at 16 digits, so 255 prints as 00000000000000ff.
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

// The host's name is read afresh at each use: a host may be renamed while a process runs.
std::string hostName() {
  char name[256] = {};
  // The last byte stays zero, so a truncated name is still terminated.
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return name;
}

}  // namespace

// 64-bit FNV-1a, then a finaliser that spreads every bit.
std::string digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hexDigits(hash);
}

std::string head(std::string const& leaf) { return Tag + digest(leaf) + "-" + digest(hostName()) + "-"; }

std::string make(std::string const& folder, std::string const& leaf) {
  std::uint64_t random = 0;
  // When the read fails or comes up short, a per-process counter mixed with its address and the
  // clock keeps successive names varying.
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static std::uint64_t counter = 0;
    random = (++counter * 0x9E3779B97F4A7C15ull) ^ reinterpret_cast<std::uintptr_t>(&counter) ^
             static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  return folder + "/" + head(leaf) + std::to_string(::getpid()) + "-" + hexDigits(random);
}

pid_t owner(std::string const& entry, std::string const& head) {
  // The shortest match is the head, one pid digit, a dash and 16 random digits.
  if (entry.size() < head.size() + 2 + RandomDigits || entry.compare(0, head.size(), head) != 0) return 0;
  // The pid's width varies, so the dash is found from the end: a 45-byte head with pid 1234 gives
  // a 66-byte entry and a dash at 49.
  std::size_t const dash = entry.size() - RandomDigits - 1;
  if (entry[dash] != '-' || dash == head.size() || dash - head.size() > PidDigits) return 0;
  for (std::size_t k = dash + 1; k < entry.size(); ++k)
    if (!std::isxdigit(static_cast<unsigned char>(entry[k])) || std::isupper(static_cast<unsigned char>(entry[k])))
      return 0;
  long long pid = 0;
  for (std::size_t k = head.size(); k < dash; ++k) {
    if (entry[k] < '0' || entry[k] > '9') return 0;
    pid = pid * 10 + (entry[k] - '0');
  }
  // Ten digits cannot overflow a long long.
  return pid > std::numeric_limits<pid_t>::max() ? 0 : static_cast<pid_t>(pid);
}

}  // namespace VX::CommitName
