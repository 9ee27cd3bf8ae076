// The cells readers make for texts: the same cells as Cell(Str) makes, repeated texts sharing one.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "table/TextCells.h"

using namespace VX;

TEST(TextCells, ReadsEachTextAsACellFromTheTextWould) {
  TextCells cells;
  for (char const* text :
       {"12",    "-0.5",  "1.5e3", "abc", "",     "[Empty]", "#N/A", "## 0 1072693248", "1e", " 7", "-", ".", "-.",
        "1.2.3", "1e999", "12 ",   "1e+", "0x10", ".5",      "5."}) {
    for (int again = 0; again < 2; ++again) {
      Cell const& made = cells.cell(text);
      Cell const expected{Str(text)};
      EXPECT_EQ(made.isA(), expected.isA()) << text;
      EXPECT_TRUE(made.compare(expected, false)) << text;
    }
  }
}

// A column of names, each met once, beside a column of a few categories: every category keeps one cell.
TEST(TextCells, TextsMetAgainStaySharedAmongTextsMetOnce) {
  TextCells cells;
  std::map<std::string, std::set<CellImplementation const*>> objects;
  for (int row = 0; row < 50000; ++row) {
    std::string const name = "name" + std::to_string(row);
    EXPECT_EQ(cells.cell(name).text().str(), name);
    std::string const category = "cat" + std::to_string(row % 100);
    Cell const& cell = cells.cell(category);
    EXPECT_EQ(cell.text().str(), category);
    objects[category].insert(cell.object());
  }
  std::size_t made = 0;
  for (auto const& [category, held] : objects) made += held.size();
  EXPECT_LE(made, 110u);  // a category sharing both its places with two others may be made more than once
}
