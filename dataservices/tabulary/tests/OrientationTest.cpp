/*
 * Checks that isColumnOriented accepts the empty word and case-insensitive forms such as c, COL
 * and rOW. Any other word, a lone blank included, must throw an Except whose report names the
 * text.
 */
#include <gtest/gtest.h>

#include "dataservices/tabulary/Orientation.h"
#include "table/Except.h"

using VX::Str;

namespace {

TEST(OrientationTest, WordsAndTheirFlags) {
  struct Case {
    char const* word;
    bool column;
  } const cases[] = {{"", true},   {"c", true},    {"COL", true}, {"Column", true},
                     {"r", false}, {"Row", false}, {"rOW", false}};
  for (Case const& c : cases) EXPECT_EQ(VX::isColumnOriented(c.word), c.column) << c.word;
  EXPECT_EQ(VX::getOrientation(true), Str("Column"));
  EXPECT_EQ(VX::getOrientation(false), Str("Row"));
}

TEST(OrientationTest, OtherWordsThrowNamingTheText) {
  for (char const* word : {"Columns", "Vertical", "Rows", " "}) {
    try {
      VX::isColumnOriented(word);
      // Reached only when no exception was thrown, which marks that word as wrongly accepted.
      ADD_FAILURE() << word;
    } catch (VX::Except const& e) {
      EXPECT_EQ(e.report.text, Str("Invalid orientation specified : ") + word);
      EXPECT_EQ(e.report.state, VX::Status::error);
      EXPECT_EQ(e.report.code, -1);
    }
  }
}

}  // namespace
