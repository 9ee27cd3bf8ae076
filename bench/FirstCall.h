#pragma once
// One call timed in a fresh process, as a user meets it: no warm-up, no repeat. scripts/bench runs each
// program once per measurement with --once NAME ROWS and reads the seconds it prints.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace VX::bench {

// argv = PROGRAM --once NAME ROWS [FOLDER]: true when this run is a first-call run.
inline bool firstCallRun(int argc, char** argv) { return argc >= 4 && std::strcmp(argv[1], "--once") == 0; }

// An operation prepared for a number of rows: the call to time, answering false when it failed.
using FirstCall = std::function<bool()>;
using FirstCalls = std::map<std::string, std::function<FirstCall(std::size_t rows)>>;

// Prepares the named call (outside the timing), then times it and prints its seconds. 2 for an unknown
// name, 1 for a failure.
inline int timeFirstCall(char** argv, FirstCalls const& operations) {
  auto found = operations.find(argv[2]);
  if (found == operations.end()) {
    std::fprintf(stderr, "unknown operation %s\n", argv[2]);
    return 2;
  }
  auto call = found->second(static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10)));
  auto const start = std::chrono::steady_clock::now();
  bool const ok = call();
  double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", argv[2]);
    return 1;
  }
  std::printf("%.9f\n", seconds);
  return 0;
}

}  // namespace VX::bench
