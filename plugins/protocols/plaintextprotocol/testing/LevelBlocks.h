#pragma once
// Plain-text blocks of tables that share the table below them: small files whose paths double at each level.
#include <string>

namespace VX::test {

// The block TBL##first, named leafName and holding leafLines (cell lines "Row j: Col i - v\r\n", the file's order),
// then levels tables TBL##first+1 to TBL##first+levels, L1 to L<levels>, each holding the one below at items 1 and
// 2 of its index "a"; the top is TBL##first+levels. Some 90 bytes a level.
inline std::string levelBlocks(int levels, int first, std::string const& leafName, std::string const& leafLines) {
  std::string text = "Table TBL##" + std::to_string(first) + " Name " + leafName + "\r\n" + leafLines + "End\r\n";
  for (int level = 1; level <= levels; ++level) {
    std::string const below = "TBL##" + std::to_string(first + level - 1);
    text += "Table TBL##" + std::to_string(first + level) + " Name L" + std::to_string(level) + "\r\nRow 2: Col 0 - " +
            below + "\r\nRow 1: Col 0 - " + below + "\r\nRow 0: Col 0 - a\r\nEnd\r\n";
  }
  return text;
}

}  // namespace VX::test
