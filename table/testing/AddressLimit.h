#pragma once
// A limit on the test process's address space, for the tests that show a small input costs little memory or that a
// large one fails cleanly when memory runs out. Such tests run in a program of their own.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>

namespace VX::testing {

// Under the sanitizers the address space is the sanitizer's: no limit is set there.
inline bool sanitized() { return std::getenv("VX_SANITIZED") != nullptr; }

// Holds the address space to its size now and headroom bytes more while it lives.
class AddressLimit {
public:
  explicit AddressLimit(std::size_t headroom) {
    ::getrlimit(RLIMIT_AS, &saved);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    rlimit limit = saved;
    limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom;
    set = !sanitized() && pages != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressLimit() {
    if (set) ::setrlimit(RLIMIT_AS, &saved);
  }
  AddressLimit(AddressLimit const&) = delete;
  AddressLimit& operator=(AddressLimit const&) = delete;

  // Whether the limit holds (never under the sanitizers).
  bool holds() const { return set; }

private:
  rlimit saved{};
  bool set = false;
};

// For the rest of the test program: files of at most fileBytes (a longer write fails rather than raising
// SIGXFSZ) and, but under the sanitizers, the address space held to its size now and headroom bytes more.
// Whether the limits were set.
inline bool limitProcess(rlim_t fileBytes, std::size_t headroom) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit files{fileBytes, fileBytes};
  if (::setrlimit(RLIMIT_FSIZE, &files) != 0) return false;
  if (sanitized()) return true;
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  rlimit space{};
  ::getrlimit(RLIMIT_AS, &space);
  space.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + headroom;
  return ::setrlimit(RLIMIT_AS, &space) == 0;
}

}  // namespace VX::testing
