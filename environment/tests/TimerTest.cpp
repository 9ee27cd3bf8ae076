/*
 * Tests Timer through HandTimer, which hands Timer a counter function and a frequency; g_ticks is
 * the shared counter each test sets before start() and before each elapsed() call, and elapsed
 * answers an Int128 in the asked unit, optionally writing its low part to an int. The Int128 tests
 * check wrapping 64-bit arithmetic and the results of division by zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "environment/Timer.h"

using VX::Int128;
using VX::Timer;

namespace {

// A timer over a counter the test moves by hand.
std::int64_t g_ticks = 0;
std::int64_t handCounter() { return g_ticks; }

class HandTimer : public Timer {
public:
  explicit HandTimer(std::int64_t frequency) : Timer(&handCounter, frequency) {}
};

}  // namespace

TEST(Timer, NotStartedGivesZero) {
  g_ticks = 12345;
  HandTimer timer(1000000);
  int low = 99;
  // Before start(), elapsed answers zero and also zeroes the out-parameter.
  EXPECT_EQ(timer.elapsed(low, Timer::Milliseconds).value(), 0);
  EXPECT_EQ(low, 0);
  Timer real;
  EXPECT_EQ(real.elapsed(Timer::Microseconds).value(), 0);
}

TEST(Timer, ElapsedUnitsWhateverTheFrequency) {
  // 3579546 is not a multiple of 1000, so unit scaling is checked with a frequency that does not
  // divide evenly.
  for (std::int64_t frequency : {std::int64_t(1000000), std::int64_t(3579546), std::int64_t(10000000)}) {
    HandTimer timer(frequency);
    g_ticks = 1000;
    timer.start();
    // At 3579546 Hz this is 8948865 ticks, which gives 2500 ms and 2 whole seconds.
    g_ticks = 1000 + frequency * 5 / 2;  // two and a half seconds
    int low = 0;
    EXPECT_EQ(timer.elapsed(low, Timer::Milliseconds).value(), 2500) << frequency;
    EXPECT_EQ(low, 2500);
    EXPECT_EQ(timer.elapsed(Timer::Seconds).value(), 2) << frequency;
    // At 3579546 Hz this is 3578 ticks, just under one millisecond, which truncates to 0.
    g_ticks = 1000 + frequency / 1000 - 1;  // just below one millisecond
    EXPECT_EQ(timer.elapsed(Timer::Milliseconds).value(), 0) << frequency;
    // A unit value outside the named ones answers zero.
    EXPECT_EQ(timer.elapsed(static_cast<Timer::Units>(0)).value(), 0);
  }
}

TEST(Timer, MicrosecondTicksNeverOverflow) {
  HandTimer timer(1000000);
  g_ticks = 1;
  timer.start();
  g_ticks = std::numeric_limits<std::int64_t>::max();  // any product with a million would overflow
  // At one megahertz ticks equal microseconds, so max - 1 must come back exactly, with no overflow
  // from scaling.
  EXPECT_EQ(timer.elapsed(Timer::Microseconds).value(), std::numeric_limits<std::int64_t>::max() - 1);
  // A copy keeps the start tick.
  Timer copy = timer;
  EXPECT_EQ(copy.elapsed(Timer::Seconds).value(), (std::numeric_limits<std::int64_t>::max() - 1) / 1000000);
}

TEST(Int128, HoldsSixtyFourBitsAndWraps) {
  EXPECT_EQ(Int128(-1).value(), -1);
  EXPECT_EQ(Int128(std::int64_t(4294967297)).get(), 1);  // 2^32 + 1: the low 32 bits
  Int128 max(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ((max + Int128(1)).value(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ((Int128(7) - Int128(9)).value(), -2);
  // Division truncates toward zero, and dividing by zero gives 0.
  EXPECT_EQ((Int128(-7) / Int128(2)).value(), -3);
  EXPECT_EQ((Int128(7) / Int128(0)).value(), 0);
  Int128 min(std::numeric_limits<std::int64_t>::min());
  // min / -1 wraps back to min.
  EXPECT_EQ((min / Int128(-1)).value(), std::numeric_limits<std::int64_t>::min());
  Int128 a(5);
  Int128 b = a;
  b = Int128(6) * Int128(7);
  EXPECT_EQ(a.value(), 5);
  EXPECT_TRUE(b == Int128(42));
  EXPECT_TRUE(a < b);
}
