#pragma once
// A property file edited as a user might: a set of it given a cell far down, so that its table holds that many
// items once read.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace VX::test {

// Gives the one table of the plain-text file at path whose first index is keyed key (a set's, as "Arena" is the
// "Stream" set's and "Location" the "Configuration" set's) a cell "x" at item of that index.
inline void addFarRow(std::string const& path, std::string const& key, std::size_t item) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
  }
  std::string const line = "\r\nRow 0: Col 0 - " + key + "\r\n";
  std::size_t const at = bytes.find(line);
  ASSERT_NE(at, std::string::npos) << bytes;
  ASSERT_EQ(bytes.find(line, at + 1), std::string::npos) << bytes;
  bytes.insert(at + 2, "Row " + std::to_string(item) + ": Col 0 - x\r\n");
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace VX::test
