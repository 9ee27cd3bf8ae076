/*
 * Checks that AnalyticDouble keeps its flag apart from finiteness. Construction from a value or
 * from bit halves sets the flag even for NaN and infinity, while isValid also needs a finite
 * value. Arithmetic clears the result only when an operand's flag is clear. Streaming writes
 * get(), so the stream's precision applies and an unset value prints as NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "base/AnalyticDouble.h"

using VX::AnalyticDouble;

// An unset value stores 0.0 but get() answers NaN, so reading value directly bypasses the flag.
TEST(AnalyticDouble, DefaultIsUnsetAndGivesNaN) {
  AnalyticDouble d;
  EXPECT_FALSE(d.valid);
  EXPECT_FALSE(d.isValid());
  EXPECT_TRUE(std::isnan(d.get()));
  EXPECT_EQ(d.value, 0.0);
}

// Infinity and NaN both set the flag yet fail isValid, because isValid also requires
// std::isfinite.
TEST(AnalyticDouble, FlagAndValidityDiffer) {
  AnalyticDouble inf(1.0 / 0.0);
  EXPECT_TRUE(inf.valid);
  EXPECT_FALSE(inf.isValid());
  EXPECT_EQ(inf.get(), std::numeric_limits<double>::infinity());
  AnalyticDouble nan(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(nan.valid);
  EXPECT_FALSE(nan.isValid());
  EXPECT_TRUE(AnalyticDouble(0.0).isValid());
}

// The high half is passed second. The all-ones pattern checks that a NaN built from bits still has
// its flag set.
TEST(AnalyticDouble, FromBitPattern) {
  EXPECT_EQ(AnalyticDouble(0, 1072693248).get(), 1.0);
  EXPECT_TRUE(AnalyticDouble(0, 1072693248).isValid());
  EXPECT_EQ(AnalyticDouble(-1717986918, 1069128089).get(), 0.1);
  // The sign bit lives in high; an all-ones pattern is a NaN with the flag set.
  EXPECT_EQ(AnalyticDouble(0, -1074790400).get(), -1.0);
  AnalyticDouble allOnes(-1, -1);
  EXPECT_TRUE(allOnes.valid);
  EXPECT_TRUE(std::isnan(allOnes.get()));
}

TEST(AnalyticDouble, ArithmeticFollowsTheFlag) {
  AnalyticDouble two(2.0), three(3.0), unset;
  EXPECT_EQ((two + three).get(), 5.0);
  EXPECT_EQ((two - three).get(), -1.0);
  EXPECT_EQ((two * three).get(), 6.0);
  EXPECT_EQ((three / two).get(), 1.5);
  // Each combination with an unset operand yields a cleared result whichever side it is on.
  for (AnalyticDouble r : {two + unset, unset - two, unset * unset, two / unset}) {
    EXPECT_FALSE(r.valid);
    EXPECT_FALSE(r.isValid());
    EXPECT_TRUE(std::isnan(r.get()));
  }
  // Dividing by zero is plain IEEE arithmetic, so the result is infinity with the flag set.
  AnalyticDouble byZero = AnalyticDouble(1.0) / AnalyticDouble(0.0);
  EXPECT_TRUE(byZero.valid);
  EXPECT_FALSE(byZero.isValid());
  EXPECT_TRUE(std::isinf(byZero.get()));
  // An infinite operand with its flag set takes part.
  AnalyticDouble sum = byZero + two;
  EXPECT_TRUE(sum.valid);
  EXPECT_TRUE(std::isinf(sum.get()));
  // Infinity minus itself is NaN, still with the flag set, because both operands had theirs.
  AnalyticDouble nan = byZero - byZero;
  EXPECT_TRUE(nan.valid);
  EXPECT_TRUE(std::isnan(nan.get()));
}

// Precision 3 reaches the number because operator<< forwards get() to the stream.
TEST(AnalyticDouble, StreamsGetWithStreamFormatting) {
  std::ostringstream os;
  os.precision(3);
  os << AnalyticDouble(1.0 / 3.0) << ' ' << AnalyticDouble();
  EXPECT_EQ(os.str(), "0.333 nan");
}
