// The cells readers make for texts: the same cells as Cell(Str) makes, repeated texts sharing one.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "table/Bounds.h"
#include "table/TextCells.h"

using namespace VX;

TEST(TextCells, ReadsEachTextAsACellFromTheTextWould) {
  TextCells cells;
  for (char const* text : {"12",
                           "-0.5",
                           "1.5e3",
                           "abc",
                           "",
                           "[Empty]",
                           "#N/A",
                           "## 0 1072693248",
                           "1e",
                           " 7",
                           "-",
                           ".",
                           "-.",
                           "1.2.3",
                           "1e999",
                           "12 ",
                           "1e+",
                           "0x10",
                           ".5",
                           "5.",
                           "-0",
                           "0.1",
                           "-12.",
                           "00012.500",
                           "123456789012345",
                           "1234567890123456",
                           "0.30000000000000004",
                           "9007199254740993",
                           "0.000000000000001",
                           "1.5E3",
                           "## -1 -1048577",
                           "## 2147483648 0",
                           "## 1 2 ",
                           "##  1 2",
                           "## +1 2",
                           "## 1",
                           "## -",
                           "## 1 -",
                           "## 0 -0"}) {
    for (int again = 0; again < 2; ++again) {
      Cell const& made = cells.cell(text);
      Cell const expected{Str(text)};
      EXPECT_EQ(made.isA(), expected.isA()) << text;
      EXPECT_TRUE(made.compare(expected, false)) << text;
      // Numbers to the last bit, the sign of zero included.
      AnalyticDouble madeValue, expectedValue;
      if (expected.isA() == NumericCell && made.get(madeValue).ok() && expected.get(expectedValue).ok()) {
        EXPECT_EQ(madeValue.valid, expectedValue.valid) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(madeValue.value), std::bit_cast<std::uint64_t>(expectedValue.value))
            << text;
      }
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

// A text held by many cells counts once in what its table holds, though a save writes it at each: a long text
// met again is read apart each time, so a file of long repeated texts saves back as it was read.
TEST(TextCells, OnlyShortTextsAreShared) {
  TextCells cells;
  for (std::size_t length : {Bounds::SharedText, Bounds::SharedText + 1, std::size_t(2000)}) {
    std::string const text(length, 'x');
    std::vector<Cell> kept;  // as a table keeps them: an object let go could be made again where it lay
    std::set<CellImplementation const*> objects;
    for (int row = 0; row < 100; ++row) {
      kept.push_back(cells.cell(text));
      EXPECT_EQ(kept.back().text().str(), text);
      objects.insert(kept.back().object());
    }
    EXPECT_EQ(objects.size(), length <= Bounds::SharedText ? 1u : 100u) << length;
  }
}

// A lane of texts met once is passed by; once its texts repeat, they are shared again.
TEST(TextCells, ALaneSharesAgainOnceItsTextsRepeat) {
  TextCells cells;
  for (int row = 0; row < 20000; ++row) {
    std::string const name = "name" + std::to_string(row);
    EXPECT_EQ(cells.cell(name, 0).text().str(), name);
    EXPECT_EQ(cells.cell("grp" + std::to_string(row % 20), 1).text().str(), "grp" + std::to_string(row % 20));
  }
  std::set<CellImplementation const*> objects;
  for (int row = 0; row < 20000; ++row) {
    std::string const category = "cat" + std::to_string(row % 5);
    Cell const& cell = cells.cell(category, 0);
    EXPECT_EQ(cell.text().str(), category);
    if (row >= 10000) objects.insert(cell.object());
  }
  EXPECT_LE(objects.size(), 10u);
}

// The fast reader of plain decimals must round as reading the text whole does, to the last bit: every k/10^f
// for k below 10^4 and f up to 4 (one division by an exact power of ten; a multiplication by its inverse
// would read "0.3" as 0.30000000000000004), and random decimals of every length, with and without exponents.
TEST(TextCells, PlainDecimalsReadToTheLastBitAsACellFromTheTextWould) {
  auto expectSame = [](std::string const& text) {
    Cell const fast = TextCells::read(text);
    Cell const whole{Str(text)};
    ASSERT_EQ(fast.isA(), NumericCell) << text;
    ASSERT_EQ(whole.isA(), NumericCell) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.number().value), std::bit_cast<std::uint64_t>(whole.number().value))
        << text;
  };
  for (int f = 0; f <= 4; ++f) {
    for (int k = 0; k < 10000; ++k) {
      std::string digits = std::to_string(k);
      if (f > 0) {
        if (digits.size() <= std::size_t(f)) digits.insert(0, std::size_t(f) + 1 - digits.size(), '0');
        digits.insert(digits.size() - std::size_t(f), ".");
      }
      expectSame(digits);
      expectSame("-" + digits);
    }
  }
  std::mt19937_64 random(4101);
  for (int n = 0; n < 5000; ++n) {
    std::string text = random() % 4 ? "" : "-";
    int const length = 1 + int(random() % 19);
    int const point = int(random() % std::uint64_t(length + 1));
    for (int d = 0; d < length; ++d) {
      if (d == point && d > 0) text.push_back('.');
      text.push_back(char('0' + random() % 10));
    }
    if (random() % 5 == 0) text += "e" + std::to_string(int(random() % 41) - 20);
    expectSame(text);
  }
}
