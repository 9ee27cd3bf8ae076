#pragma once
// What the test process has written, for the tests that show a save stops or is refused before its bytes.
#include <cstddef>
#include <fstream>
#include <string>

#include "table/Npos.h"

namespace VX::testing {

// The bytes this process has handed to write calls so far; npos where the system does not tell.
inline std::size_t bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string word;
  std::size_t value = 0;
  while (io >> word >> value)
    if (word == "wchar:") return value;
  return npos;
}

}  // namespace VX::testing
