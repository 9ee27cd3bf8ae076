// Cell equality, order and arithmetic: chosen by the left cell's kind, several pairs asymmetric.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "table/Cell.h"
#include "table/CellString.h"
#include "table/Table.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::textOf;

namespace {

// Grows an unnamed table to the given number of indices, each reaching the given width, by
// touching the last cell of each index. The cells stay empty, so the order cases below see only
// the table's shape.
Ptr<Table> tableOf(std::size_t indices, std::size_t width) {
  Ptr<Table> table = makePtr<Table>();
  for (std::size_t i = 0; i < indices; ++i) table->at(i, width - 1);
  return table;
}

}  // namespace

// Each case is checked in one direction only, because the left cell's kind picks the rule. Several
// pairs appear both ways to pin down the asymmetry: an empty cell equals an empty text, but not
// the reverse. A date text equals a number whose whole part is its serial, so 44260.7 still
// matches "05-Mar-2021". Numbers one ulp apart are equal; numbers two ulps apart are not.
TEST(CellCompare, Equality) {
  Ptr<Table> table = makePtr<Table>(Str("t"));
  Ptr<Table> twin = makePtr<Table>(Str("t"));
  // Built from text, this is an error cell, not a text cell. That is why the next cell is made
  // through CellString instead.
  Cell const error("#Err: x");
  // A text cell holding an error's display text (Cell(Str) would read it as an error).
  Cell const errorText(Ptr<CellImplementation>(makePtr<CellString>(Str("#Err: x"))));
  // One expectation per row; `what` names the row in the failure output.
  struct Case {
    char const* what;
    Cell left, right;
    bool ignoreCase, equal;
  } const cases[] = {
      {"abc/ABC ignoring case", Cell("abc"), Cell("ABC"), true, true},
      {"abc/ABC with case", Cell("abc"), Cell("ABC"), false, false},
      {"one ulp apart", Cell(1.0), Cell(1.0000000000000002), false, true},
      {"two ulps apart", Cell(1.0), Cell(1.0000000000000004), false, false},
      {"zero and minus zero", Cell(0.0), Cell(-0.0), false, true},
      {"two unset numbers", Cell(AnalyticDouble()), Cell(AnalyticDouble()), false, true},
      {"unset and zero", Cell(AnalyticDouble()), Cell(0.0), false, false},
      {"date text and its serial", Cell("05-Mar-2021"), Cell(44260.0), false, true},
      {"serial and its date text", Cell(44260.0), Cell("05-Mar-2021"), false, true},
      {"serial with a fraction", Cell(44260.7), Cell("05-Mar-2021"), false, true},
      {"date text and the next day", Cell("05-Mar-2021"), Cell(44261.0), false, false},
      {"next day and the date text", Cell(44261.0), Cell("05-Mar-2021"), false, false},
      {"text that is no date", Cell("abc"), Cell(1.0), false, false},
      {"empty and empty text", Cell(), Cell(""), false, true},
      {"empty text and empty", Cell(""), Cell(), false, false},
      {"empty and invalid number", Cell(), Cell(std::numeric_limits<double>::quiet_NaN()), false, true},
      {"empty and text", Cell(), Cell("x"), false, false},
      {"empty and error", Cell(), error, false, false},
      {"text and the error of that text", errorText, error, false, true},
      {"error and the text of it", error, errorText, false, false},
      {"error and error", error, Cell(Status("x", Status::error, -1)), false, true},
      {"same table", Cell(table), Cell(table), false, true},
      {"tables of equal content", Cell(table), Cell(twin), false, false},
      {"table and its const copy", Cell(table), Cell(Ptr<Table const>(table)), false, false},
      {"table and text", Cell(table), Cell("t"), false, false},
      {"number and empty", Cell(1.0), Cell(), false, false},
  };
  for (Case const& c : cases) EXPECT_EQ(c.left.compare(c.right, c.ignoreCase), c.equal) << c.what;
  // Two handles on one table's storage are two tables.
  EXPECT_FALSE(Cell(table).compare(Cell(makePtr<Table>(*table)), false));
}

// The expectations fix an order that is not a mirror image. Empty is before empty, and text and
// empty are each before the other. Date text and numbers compare in a direction that depends on
// which side holds the date. Numbers never come before empty or error cells. Among tables, the
// wider one comes first, then the longer one. Anything that sorts cells depends on exactly these
// answers.
TEST(CellCompare, Order) {
  struct Case {
    char const* what;
    Cell left, right;
    bool less;
  } const cases[] = {
      {"bytes: B before a", Cell("B"), Cell("a"), true},
      {"bytes: a after B", Cell("a"), Cell("B"), false},
      {"abc before abd", Cell("abc"), Cell("abd"), true},
      {"equal texts", Cell("abc"), Cell("abc"), false},
      {"empty before empty", Cell(), Cell(), true},
      {"empty before text", Cell(), Cell("x"), true},
      {"text before empty", Cell("x"), Cell(), true},
      {"text before table", Cell("x"), Cell(makePtr<Table>()), true},
      {"later date text before earlier number", Cell("05-Mar-2021"), Cell(44000.0), true},
      {"earlier number not before later date text", Cell(44000.0), Cell("05-Mar-2021"), false},
      {"later number before earlier date text", Cell(45000.0), Cell("05-Mar-2021"), true},
      {"number before a text that is no date", Cell(1.0), Cell("abc"), true},
      {"text that is no date not before a number", Cell("abc"), Cell(1.0), false},
      {"numbers by value", Cell(1.0), Cell(2.0), true},
      {"numbers by value, reversed", Cell(2.0), Cell(1.0), false},
      {"unset counts as zero", Cell(AnalyticDouble()), Cell(1.0), true},
      {"number never before empty", Cell(1.0), Cell(), false},
      {"number never before error", Cell(1.0), Cell("#Err: x"), false},
      {"errors by text", Cell("#Err: a"), Cell("#Err: b"), true},
      {"error never before text", Cell("#Err: a"), Cell("b"), false},
      {"text before error by text", Cell("#A"), Cell("#Err: a"), true},
      {"wider table first", Cell(tableOf(1, 3)), Cell(tableOf(1, 2)), true},
      {"narrower table later", Cell(tableOf(1, 2)), Cell(tableOf(1, 3)), false},
      {"longer table first", Cell(tableOf(3, 2)), Cell(tableOf(2, 2)), true},
      {"equal shapes", Cell(tableOf(2, 2)), Cell(tableOf(2, 2)), false},
      {"table never before text", Cell(tableOf(1, 1)), Cell("x"), false},
  };
  // Both the relation and its absence are checked, so a reversed rule shows up as a failing row.
  for (Case const& c : cases) EXPECT_EQ(c.left < c.right, c.less) << c.what;
}

// By the expectations, % works on whole parts and keeps the left operand's sign. For 7.9 % 2.5,
// the whole parts give 7 % 2 = 1, and -7 % 2 = -1. A right side whose whole part is zero (0 or
// 0.5) gives an invalid number, and so does INT_MIN % -1.
TEST(CellCompare, Arithmetic) {
  struct Case {
    char const* what;
    Cell left, right;
    char const* op;
    double result;  // NaN: a numeric result that is not valid
  } const cases[] = {
      {"7 % 2", Cell(7.0), Cell(2.0), "%", 1},
      {"-7 % 2", Cell(-7.0), Cell(2.0), "%", -1},
      {"7 % -2", Cell(7.0), Cell(-2.0), "%", 1},
      {"7.9 % 2.5", Cell(7.9), Cell(2.5), "%", 1},
      {"2 + 3", Cell(2.0), Cell(3.0), "+", 5},
      {"5 - 7", Cell(5.0), Cell(7.0), "-", -2},
      {"2 * 3", Cell(2.0), Cell(3.0), "*", 6},
      {"7 / 2", Cell(7.0), Cell(2.0), "/", 3.5},
      {"1 / 0", Cell(1.0), Cell(0.0), "/", std::numeric_limits<double>::quiet_NaN()},
      {"1 % 0", Cell(1.0), Cell(0.0), "%", std::numeric_limits<double>::quiet_NaN()},
      {"1 % 0.5", Cell(1.0), Cell(0.5), "%", std::numeric_limits<double>::quiet_NaN()},
      {"INT_MIN % -1", Cell(double(INT_MIN)), Cell(-1.0), "%", std::numeric_limits<double>::quiet_NaN()},
      {"unset + 1", Cell(AnalyticDouble()), Cell(1.0), "+", std::numeric_limits<double>::quiet_NaN()},
  };
  // Each case must give a numeric cell. A failed numeric operation is still numeric, only empty.
  for (Case const& c : cases) {
    Cell result = c.left.operation(c.right, Str(c.op));
    ASSERT_EQ(result.isA(), NumericCell) << c.what;
    // Holds only for the NaN rows, since NaN never equals itself. Those rows check emptiness
    // instead of a value.
    if (c.result != c.result) {
      EXPECT_TRUE(result.empty()) << c.what;
    } else {
      double value = 0;
      // The status is ignored because the kind was already asserted numeric.
      result.get(value).ignore();
      EXPECT_EQ(value, c.result) << c.what;
    }
  }
  // Rows where the left cell is numeric but the right cell is a text or empty, or where the
  // operator is unknown ("^", "++"). These give a text cell holding the refusal, not an error
  // cell.
  for (auto const& [left, right, op] : {std::tuple{Cell(1.0), Cell("a"), "+"}, std::tuple{Cell(1.0), Cell(2.0), "^"},
                                        std::tuple{Cell(1.0), Cell(2.0), "++"}, std::tuple{Cell(1.0), Cell(), "+"}}) {
    Cell result = left.operation(right, Str(op));
    EXPECT_EQ(result.isA(), StringCell) << op;
    EXPECT_EQ(textOf(result), "that cell is not numeric");
  }
  // When the left cell is not numeric, the result is an error cell whatever the right cell is.
  // This includes an error cell on the left.
  for (Cell const& left : {Cell("a"), Cell(), Cell(makePtr<Table>()), Cell("#Err: x")}) {
    Cell result = left.operation(Cell(1.0), Str("+"));
    ASSERT_EQ(result.isA(), ErrorCell);
    Status status;
    // The refusal is read back through the error cell's status.
    result.get(status).ignore();
    EXPECT_EQ(status.message(false), "Cell operation not supported for this type");
  }
}
