#pragma once
// Property files given sets that all hold one table, as a user may write them: the plain-text reader shares a
// table wherever a file names its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VX::test {

// Gives the saved table of the plain-text file at path a set under each of keys, all holding one table named
// name, whose cell lines are cells (each ending in CR LF).
inline void addSets(std::string const& path, std::vector<std::string> const& keys, std::string const& name,
                    std::string const& cells) {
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
  for (std::size_t k = keys.size(); k-- > 0;) {
    std::string const column = "Col " + std::to_string(index + k) + " - ";
    lines += "Row 1: " + column + "TBL##90000\r\nRow 0: " + column + keys[k] + "\r\n";
  }
  bytes.insert(end + 2, lines);
  bytes.insert(top, "Table TBL##90000 Name " + name + "\r\n" + cells + "End\r\n");
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives the saved table of the plain-text file at path sets more sets, "Set0" on, all holding one table of
// numbers numbers, numbered from 1 under the key "n".
inline void addSharedSets(std::string const& path, std::size_t sets, std::size_t numbers) {
  std::vector<std::string> keys;
  for (std::size_t k = 0; k < sets; ++k) keys.push_back("Set" + std::to_string(k));
  std::string cells;
  for (std::size_t j = numbers; j > 0; --j)
    cells += "Row " + std::to_string(j) + ": Col 0 - " + std::to_string(j) + "\r\n";
  addSets(path, keys, "Numbers", cells + "Row 0: Col 0 - n\r\n");
}

}  // namespace VX::test
