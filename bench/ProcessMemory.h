#pragma once
// What this process holds, for the memory a call costs: the resident kilobytes now, and the most it has held.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace VX::bench {

inline long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

inline long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace VX::bench
