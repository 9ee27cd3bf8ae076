// Cell kinds, construction and the text forms both ways.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "date/Date.h"
#include "table/Cell.h"
#include "table/Table.h"

using namespace VX;

namespace {

// Starts from "untouched" and requires success, so a refused or silent get shows up in the
// returned text.
std::string textOf(Cell const& cell, int precision = 0) {
  Str out("untouched");
  Status status = cell.get(out, precision);
  EXPECT_TRUE(status.ok()) << status.message(true);
  return out.str();
}

std::string shown(Cell const& cell) {
  std::ostringstream out;
  out << cell;
  return out.str();
}

// The sentinel -12345 shows when a get writes nothing.
double numberOf(Cell const& cell) {
  double value = -12345;
  EXPECT_TRUE(cell.get(value).ok());
  return value;
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// By these cases, a number may have leading whitespace and a sign but no trailing characters. Hex,
// inf, nan, overflow and an embedded null byte all stay text. The two exact forms need their tags
// spelled exactly and two integers that fit in 32 bits. "[Empty]" must match exactly. An error
// needs "#Err: " or "#critical: " in any case, including the space after the colon.
TEST(CellText, InfersTheKindOfEveryText) {
  struct Case {
    std::string text;
    CellType kind;
    double number;  // checked for numeric cells
  } const cases[] = {
      {"12", NumericCell, 12},
      {" 12", NumericCell, 12},
      {"\t+5", NumericCell, 5},
      {".5", NumericCell, 0.5},
      {"5.", NumericCell, 5},
      {"-1.25e-2", NumericCell, -0.0125},
      {"1e3", NumericCell, 1000},
      {"1E+3", NumericCell, 1000},
      {"1e-400", NumericCell, 0},  // underflow is still a number
      {"## -1717986918 1069128089", NumericCell, 0.1},
      {"##\t-1717986918\n1069128089", NumericCell, 0.1},
      {"[Numeric] 0 1072693248", NumericCell, 1.0},
      {"12 ", StringCell, 0},
      {"1,5", StringCell, 0},
      {"1e", StringCell, 0},
      {"1e+", StringCell, 0},
      {".", StringCell, 0},
      {"-", StringCell, 0},
      {"1.2.3", StringCell, 0},
      {"0x10", StringCell, 0},
      {"inf", StringCell, 0},
      {"nan", StringCell, 0},
      {"1e400", StringCell, 0},  // overflow is refused, as stream extraction refuses it
      {"#NAN", StringCell, 0},
      {"", StringCell, 0},
      {"abc", StringCell, 0},
      {"##", StringCell, 0},
      {"## ", StringCell, 0},
      {"[Numeric]", StringCell, 0},
      {"## 1 x", StringCell, 0},
      {"## 1", StringCell, 0},
      {"## 1 2 ", StringCell, 0},
      {"## 1 2 3", StringCell, 0},
      {"## 1 4294967296", StringCell, 0},
      {"## 2147483648 0", StringCell, 0},
      {"[Numeric] 0 1072693248x", StringCell, 0},
      {"[numeric] 0 1072693248", StringCell, 0},
      {std::string("12\0", 3), StringCell, 0},
      {"[Empty]", EmptyCell, 0},
      {"[empty]", StringCell, 0},
      {"[Empty] ", StringCell, 0},
      {"#Err: disk full", ErrorCell, 0},
      {"#err: x", ErrorCell, 0},
      {"#Err: ", ErrorCell, 0},
      {"#critical: x", ErrorCell, 0},
      {"#Err:x", StringCell, 0},
      {"#Err:", StringCell, 0},
      {"#Critical Error: x", StringCell, 0},
      {"#Warning: x", StringCell, 0},
      {"# Err: x", StringCell, 0},
  };
  for (Case const& c : cases) {
    Cell cell{Str(c.text)};
    EXPECT_EQ(cell.isA(), c.kind) << '"' << c.text << '"';
    // The number is checked only when the kind also matched, so a wrong kind is reported once.
    if (c.kind == NumericCell && cell.isA() == NumericCell) {
      EXPECT_EQ(numberOf(cell), c.number) << c.text;
    }
    if (c.kind == StringCell && cell.isA() == StringCell) {
      // A text cell gives back its source text unchanged.
      EXPECT_EQ(textOf(cell), c.text);
    }
  }
}

TEST(CellText, ExactFormsAreBitExact) {
  EXPECT_EQ(numberOf(Cell("## -1717986918 1069128089")), 0.1);
  EXPECT_EQ(numberOf(Cell("[Numeric] 0 1072693248")), 1.0);
  // Every double survives its own exact form, including the awkward ones.
  for (double v : {0.1, -0.1, 1.0 / 3, 1e-310, -2.5e300, 123456.789, -0.0}) {
    Cell written(v);
    // Precision -1 writes the exact form, which must read back as the same bits.
    std::string text = textOf(written, -1);
    Cell back{Str(text)};
    ASSERT_EQ(back.isA(), NumericCell) << text;
    AnalyticDouble value;
    back.get(value).ignore();
    EXPECT_TRUE(value.valid);
    // The sign is checked separately because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::signbit(value.value), std::signbit(v)) << text;
    EXPECT_EQ(value.value, v) << text;
  }
}

TEST(CellText, EmptyCellsHoldNoObject) {
  Cell a;
  // The "[Empty]" text gives a cell with no object, just as the default cell has none.
  Cell c("[Empty]");
  EXPECT_EQ(a.isA(), EmptyCell);
  EXPECT_EQ(a.object(), nullptr);
  EXPECT_EQ(c.object(), nullptr);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(textOf(a, -1), "");
  EXPECT_EQ(shown(a), "[Empty]");
  // A moved-from cell stays a usable empty cell.
  Cell text("x");
  Cell moved(std::move(text));
  EXPECT_EQ(text.isA(), EmptyCell);
  EXPECT_EQ(textOf(moved), "x");
}

// By the cases, a whole number prints without padding at any precision, while a fraction is padded
// ("0.10"). An invalid number prints "NULL" at precision -1 or above 0, but the stream's own "nan"
// or "inf" at precision 0.
TEST(CellText, NumbersAsTextAtEachPrecision) {
  struct Case {
    double value;
    int precision;
    std::string text;
  } const cases[] = {
      {0.1, -1, "## -1717986918 1069128089"},
      {0.1, 0, "0.1"},
      {0.1, 2, "0.10"},
      {1.0 / 3, 0, "0.3333333333333333"},
      {5, -1, "5"},
      {5, 0, "5"},
      {5, 2, "5"},
      {-0.0, 0, "-0"},
      {1e20, 0, "1e+20"},
      {2.5, 3, "2.500"},
      {-2.5, 1, "-2.5"},
      {2.0000000000000004, -1, "2"},
      {notANumber, -1, "NULL"},
      {notANumber, 2, "NULL"},
      {notANumber, 0, "nan"},
      {std::numeric_limits<double>::infinity(), -1, "NULL"},
      {std::numeric_limits<double>::infinity(), 0, "inf"},
  };
  for (Case const& c : cases) EXPECT_EQ(textOf(Cell(c.value), c.precision), c.text) << c.value << " @" << c.precision;
  // An unset number prints like NaN: "nan" at precision 0 and "NULL" otherwise.
  EXPECT_EQ(textOf(Cell(AnalyticDouble()), 0), "nan");
  EXPECT_EQ(textOf(Cell(AnalyticDouble()), 3), "NULL");
  // A very large precision pads with zeros rather than failing.
  EXPECT_EQ(textOf(Cell(0.5), 1200).size(), 1202u);
}

TEST(CellText, DisplayOfEachKind) {
  // A whole number is displayed with the stream's precision: the default of 6 gives 1.23457e+06,
  // while precision 10 gives 1234567. Fractions use the exact form, and invalid numbers show
  // "[Undefined]".
  EXPECT_EQ(shown(Cell(1234567.0)), "1.23457e+06");  // the stream's own formatting
  std::ostringstream fixedOut;
  fixedOut.precision(10);
  fixedOut << Cell(1234567.0);
  EXPECT_EQ(fixedOut.str(), "1234567");
  EXPECT_EQ(shown(Cell(0.1)), "## -1717986918 1069128089");
  EXPECT_EQ(shown(Cell(3e9)), "## -1073741824 1105615371");
  EXPECT_EQ(shown(Cell(2.0000000000000004)), "2");
  EXPECT_EQ(shown(Cell(notANumber)), "[Undefined]");
  EXPECT_EQ(shown(Cell(AnalyticDouble())), "[Undefined]");
  EXPECT_EQ(shown(Cell("abc")), "abc");
  EXPECT_EQ(shown(Cell(Status("disk full", Status::error, 7))), "#Err: 7 disk full");
}

TEST(CellText, ErrorCellsCarryTheirDisplayText) {
  // An error cell read from text returns that same text and is not empty.
  Cell fromText("#Err: disk full");
  ASSERT_EQ(fromText.isA(), ErrorCell);
  EXPECT_EQ(textOf(fromText), "#Err: disk full");
  EXPECT_FALSE(fromText.empty());

  // A status turns into "#Err: " plus its code and message. An empty message leaves "#Err: " and a
  // newline, and an OK status gives "OK" and a newline.
  EXPECT_EQ(textOf(Cell(Status("disk full", Status::error, 7))), "#Err: 7 disk full");
  EXPECT_EQ(textOf(Cell(Status("", Status::error, -1))), "#Err: \n");
  EXPECT_EQ(textOf(Cell(Status())), "OK\n");

  // A critical error is written in a form that reads back as text (stored files rely on it).
  Cell critical(Status("boom", Status::critical, -1));
  std::string written = textOf(critical);
  // This written form does not pass the error test, so reading it back gives a text cell.
  EXPECT_EQ(written, "#Critical Error: boom");
  EXPECT_EQ(Cell(Str(written)).isA(), StringCell);

  // "#critical: x" passes the error test but keeps its text: the status constructor has no such tag.
  Status held;
  Cell lower("#critical: x");
  ASSERT_TRUE(lower.get(held).ok());
  EXPECT_EQ(held.message(false), "#critical: x");
  EXPECT_EQ(held.state, Status::error);

  // get(Status&) gives the bare message as an error with code -1, whatever was held.
  Status back;
  ASSERT_TRUE(Cell(Status("warm", Status::warning, 9)).get(back).ok());
  EXPECT_EQ(back.message(false), "warm");
  EXPECT_EQ(back.state, Status::error);
  EXPECT_EQ(back.code, -1);
}

// The integer is written even when the conversion fails. Truncation is stored for fractions, and
// INT_MIN for values out of range, infinity, NaN and unset numbers. 2.0000000000000004 counts as
// equivalent to 2.
TEST(CellText, IntegerConversion) {
  struct Case {
    double value;
    int stored;
    bool ok;
  } const cases[] = {
      {3.5, 3, false},
      {-3.5, -3, false},
      {3e9, INT_MIN, false},
      {-2147483648.0, INT_MIN, true},
      {2147483647.0, INT_MAX, true},
      {2.0000000000000004, 2, true},
      {1.9999999999999998, 1, false},  // just below an integer: its truncation is a whole unit away
      {std::numeric_limits<double>::infinity(), INT_MIN, false},
      {notANumber, INT_MIN, false},
  };
  for (Case const& c : cases) {
    // 77 shows whether the get wrote at all.
    int out = 77;
    Status status = Cell(c.value).get(out);
    EXPECT_EQ(out, c.stored) << c.value;
    EXPECT_EQ(status.ok(), c.ok) << c.value;
    if (!c.ok) {
      EXPECT_EQ(status.message(false), "Integer not equivalent to number");
    }
  }
  int out = 77;
  EXPECT_FALSE(Cell(AnalyticDouble()).get(out).ok());
  EXPECT_EQ(out, INT_MIN);
}

// "true" in any case is true, but "yes" and a trailing space are not. Any nonzero number, NaN
// included, is true; zero is false. Empty and error cells give false. Every case succeeds.
TEST(CellText, BoolConversion) {
  struct Case {
    Cell cell;
    bool expected;
  } const cases[] = {
      {Cell("TRUE"), true},   {Cell("true"), true},
      {Cell("True"), true},   {Cell("yes"), false},
      {Cell("TRUE "), false}, {Cell(1.0), true},
      {Cell(0.0), false},     {Cell(notANumber), true},
      {Cell(), false},        {Cell(Status("TRUE", Status::error, -1)), false},
  };
  for (Case const& c : cases) {
    // Starts from the opposite value to prove the get wrote.
    bool out = !c.expected;
    EXPECT_TRUE(c.cell.get(out).ok());
    EXPECT_EQ(out, c.expected) << c.cell;
  }
}

// A date text and the serial 44260 name the same day, and a fractional serial is truncated to it.
TEST(CellText, DateConversion) {
  Date day;
  ASSERT_TRUE(Cell("05-Mar-2021").get(day).ok());
  int serialDay = Date(44260).julianDay();
  EXPECT_EQ(day.julianDay(), serialDay);

  Date fromNumber;
  ASSERT_TRUE(Cell(44260.9).get(fromNumber).ok());  // truncated
  EXPECT_EQ(fromNumber.julianDay(), serialDay);

  // A failed parse still stores the undefined date.
  Date bad(44260);
  Status status = Cell("abc").get(bad);
  EXPECT_EQ(status.message(false), "String abc is not a recognised date");
  EXPECT_FALSE(bad.isValid());  // the undefined date is stored too

  Date badNumber(44260);
  // A number out of the date range, or an unset number, gives "Not a valid date" and stores the
  // undefined date.
  EXPECT_EQ(Cell(-1e7).get(badNumber).message(false), "Not a valid date");
  EXPECT_FALSE(badNumber.isValid());
  EXPECT_EQ(Cell(AnalyticDouble()).get(badNumber).message(false), "Not a valid date");

  // An error cell offers its display text for parsing, which then fails as a date.
  Date fromError;
  EXPECT_EQ(Cell(Status("x", Status::error, -1)).get(fromError).message(false),
            "String #Err: x is not a recognised date");
}

// Each refusal is an error with code -1, and every argument keeps its earlier value. The const
// table stays null.
TEST(CellText, UnsupportedConversionsLeaveTheArgument) {
  Ptr<Table> table = makePtr<Table>(Str("t"));
  Cell const empty, text("abc"), number(2.5), nested(table), error(Status("e", Status::error, -1));
  auto expectRefused = [](Status const& status, char const* text) {
    EXPECT_EQ(status.message(false), text);
    EXPECT_EQ(status.state, Status::error);
    EXPECT_EQ(status.code, -1);
  };
  int i = 5;
  expectRefused(empty.get(i), "Cell translation to integer not supported for this type");
  expectRefused(text.get(i), "Cell translation to integer not supported for this type");
  EXPECT_EQ(i, 5);
  double d = 1.5;
  expectRefused(text.get(d), "Cell translation to double not supported for this type");
  expectRefused(error.get(d), "Cell translation to double not supported for this type");
  EXPECT_EQ(d, 1.5);
  AnalyticDouble a(4.0);
  expectRefused(nested.get(a), "Cell translation to AnalyticDouble not supported for this type");
  EXPECT_EQ(a.get(), 4.0);
  Str s("keep");
  expectRefused(nested.get(s, 0), "Cell translation to string not supported for this type");
  EXPECT_EQ(s, Str("keep"));
  bool b = true;
  expectRefused(nested.get(b), "Cell translation to bool not supported for this type");
  Date day(100);
  expectRefused(empty.get(day), "Cell translation to date not supported for this type");
  expectRefused(nested.get(day), "Cell translation to date not supported for this type");
  EXPECT_EQ(day.julianDay(), Date(100).julianDay());
  Status st("keep", Status::warning, 3);
  expectRefused(text.get(st), "Cell translation to status not supported for this type");
  EXPECT_EQ(st.message(false), "keep");
  Ptr<Table> t = table;
  expectRefused(number.get(t), "Cell translation to table not supported for this type");
  Ptr<Table const> ct;
  expectRefused(error.get(ct), "Cell translation to const table not supported for this type");
  EXPECT_TRUE(ct.isNull());
  // A numeric cell hands its value over as it is, valid or not.
  AnalyticDouble unset(3.0);
  EXPECT_TRUE(Cell(AnalyticDouble()).get(unset).ok());
  EXPECT_FALSE(unset.valid);
}

// A NaN or infinite number counts as empty, while zero, an OK status and a table with nothing in
// it do not.
TEST(CellText, EmptinessByKind) {
  EXPECT_TRUE(Cell("").empty());
  EXPECT_FALSE(Cell("x").empty());
  EXPECT_TRUE(Cell(notANumber).empty());
  EXPECT_TRUE(Cell(std::numeric_limits<double>::infinity()).empty());
  EXPECT_FALSE(Cell(0.0).empty());
  EXPECT_FALSE(Cell(Status()).empty());
  EXPECT_FALSE(Cell(makePtr<Table>()).empty());
}

TEST(CellText, TableCellsShareOrCopy) {
  Ptr<Table> table = makePtr<Table>(Str("orig"));
  table->at(0, 0) = Cell("k");
  // A cell built from Ptr<Table> shares the table, so get returns the same pointer.
  Cell shared(table);
  Ptr<Table> out;
  ASSERT_TRUE(shared.get(out).ok());
  EXPECT_EQ(out.get(), table.get());

  // A cell built from Ptr<Table const> copies the table, keeping its name and cells. Later changes
  // to the original do not reach the copy.
  Cell copied{Ptr<Table const>(table)};
  Ptr<Table const> copy;
  ASSERT_TRUE(copied.get(copy).ok());
  EXPECT_NE(copy.get(), table.get());
  EXPECT_EQ(copy->name(), Str("orig"));
  EXPECT_EQ(textOf(copy->get(0, 0)), "k");
  table->at(0, 0) = Cell("changed");
  EXPECT_EQ(textOf(copy->get(0, 0)), "k");

  // A null table pointer, const or not, still makes a table cell. Its get succeeds with a table
  // named "Null Table" that has no indices.
  for (Cell const& nullCell : {Cell(Ptr<Table>()), Cell(Ptr<Table const>())}) {
    ASSERT_EQ(nullCell.isA(), TableCell);
    Ptr<Table> held;
    ASSERT_TRUE(nullCell.get(held).ok());
    EXPECT_EQ(held->name(), Str("Null Table"));
    EXPECT_EQ(held->indices(), 0u);
  }
}
