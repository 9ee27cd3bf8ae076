// Number keys are found by their exact value: keys whose 16-digit text reads back as another number
// (0.1 + 0.2, 1.0000000000000004, large integers) still find themselves through the operations, keyed
// reads and paths, while keys whose 16-digit text reads back keep that text.
#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

namespace {

double const sum = 0.1 + 0.2;  // 0.30000000000000004
double const nearOne = 1.0000000000000004;
double const large = 1234567890123456789.0;

Ptr<Table> exactKeys(char const* name) {
  return make(name, {{sum, "a", 1.0}, {nearOne, "b", 2.0}, {large, "c", 3.0}, {2.5, "d", 4.0}});
}

std::string keyOf(Cell const& cell) {
  Str text;
  EXPECT_TRUE(cell.keyText(text).ok());
  return text.str();
}

}  // namespace

TEST(AlgebraNumberKey, KeyTextKeepsReadableTextsAndElseIsExact) {
  struct Case {
    Cell cell;
    char const* expected;
  } const cases[] = {
      {Cell(sum), "0.30000000000000004"},
      {Cell(nearOne), "1.0000000000000004"},
      {Cell(large), "1234567890123456768"},
      // Texts that read back today are kept byte for byte.
      {Cell(0.3), "0.3"},
      {Cell(12.0), "12"},
      {Cell(1e22), "1e+22"},
      {Cell(-0.0), "-0"},
      {text("12"), "12"},
      {text("05-Mar-2021"), "05-Mar-2021"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(keyOf(c.cell), c.expected);
    // Every key text finds its own cell again.
    EXPECT_TRUE(c.cell.compare(Cell(Str(c.expected)), false)) << c.expected;
  }
}

TEST(AlgebraNumberKey, CompareAndMatchWithAClone) {
  Ptr<Table> self = exactKeys("A");
  Ptr<Table> copy = self->clone();
  Ptr<Table> result;
  ASSERT_TRUE(self->compare(copy, result, false).ok());
  EXPECT_EQ(show(result), "");
  EXPECT_TRUE(self->match(copy, false));
  EXPECT_TRUE(self->match(copy, true));

  // A real difference is reported under the exact key.
  copy->at(0, 1) = Cell("z");
  ASSERT_TRUE(self->compare(copy, result, false).ok());
  EXPECT_EQ(show(result), "Xpath,/0.30000000000000004[1] | Left,a | Right,z");
}

// The rows show their keys as texts at precision 0; each key kept its rows.
TEST(AlgebraNumberKey, AppendAndMergeKeepTheRows) {
  Ptr<Table> self = exactKeys("A");
  Ptr<Table> other = make("B", {{sum, "x"}, {nearOne, "y"}, {large, "w"}});
  Ptr<Table> result;
  for (bool appendKeys : {false, true}) {
    ASSERT_TRUE(self->append(other, result, appendKeys, false).ok());
    EXPECT_EQ(show(result), "0.3,a,1,x | 1,b,2,y | 1.234567890123457e+18,c,3,w | 2.5,d,4") << appendKeys;
  }
  ASSERT_TRUE(self->merge(other, result, true).ok());
  EXPECT_EQ(show(result), "0.3,x,1 | 1,y,2 | 1.234567890123457e+18,w,3 | 2.5,d,4");
  ASSERT_TRUE(self->select(make("S", {{nearOne}, {sum}}), result, false, false, false).ok());
  EXPECT_EQ(show(result), "1,b,2 | 0.3,a,1");
}

TEST(AlgebraNumberKey, KeyedReadsAndPathsFindTheExactText) {
  Ptr<Table> self = exactKeys("A");
  Table const& t = *self;
  EXPECT_EQ(show(t.get(Str("0.30000000000000004"), 1)), "a");
  EXPECT_EQ(show(t.get(Str("1.0000000000000004"), 1)), "b");
  EXPECT_EQ(show(t.get(Str("2.5"), 1)), "d");
  EXPECT_EQ(show(self->atXPath(Str("1.0000000000000004[2]"), Cell())), "2");
  EXPECT_EQ(show(self->atXPath(Str("1234567890123456768"), Cell())), "c");

  // Typed texts still find numbers as before: "12" the number 12, a date text its serial.
  Ptr<Table> dated = make("D", {{12.0, "twelve"}, {44260.0, "day"}});
  EXPECT_EQ(show(dated->get(Str("12"), 1)), "twelve");
  EXPECT_EQ(show(dated->get(Str("05-Mar-2021"), 1)), "day");
}
