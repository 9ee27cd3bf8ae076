#pragma once
// A property file whose sets all hold one table, as a user may write it: the plain-text reader shares a table
// wherever a file names its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace VX::test {

// Gives the saved table of the plain-text file at path sets more sets, "Set0" on, all holding one table of
// numbers numbers, numbered from 1 under the key "n".
inline void addSharedSets(std::string const& path, std::size_t sets, std::size_t numbers) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
  }
  // The data's tables come last, the saved table last of them, after its own attributes.
  std::size_t const top = bytes.rfind("Table TBL##1 Name ", bytes.find("\r\nData End\r\n"));
  ASSERT_NE(top, std::string::npos) << bytes;
  std::size_t const end = bytes.find("\r\nEnd\r\n", top);
  ASSERT_NE(end, std::string::npos) << bytes;
  std::size_t index = 0;  // the saved table's next index
  for (std::size_t at = bytes.find(": Col ", top); at < end; at = bytes.find(": Col ", at + 1))
    index = std::max(index, std::size_t(std::stoul(bytes.substr(at + 6))) + 1);
  std::string lines;
  for (std::size_t k = sets; k-- > 0;) {
    std::string const column = "Col " + std::to_string(index + k) + " - ";
    lines += "Row 1: " + column + "TBL##90000\r\nRow 0: " + column + "Set" + std::to_string(k) + "\r\n";
  }
  bytes.insert(end + 2, lines);
  std::string block = "Table TBL##90000 Name Numbers\r\n";
  for (std::size_t j = numbers; j > 0; --j)
    block += "Row " + std::to_string(j) + ": Col 0 - " + std::to_string(j) + "\r\n";
  block += "Row 0: Col 0 - n\r\nEnd\r\n";
  bytes.insert(top, block);
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace VX::test
