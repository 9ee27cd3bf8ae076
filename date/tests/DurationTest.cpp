/*
 * Checks Duration parsing, addTo, roll and equals against tables of period texts and expected
 * dates. Day numbers are converted to and from text through Date.
 */
#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/Duration.h"

using VX::Date;
using VX::Duration;
using VX::Status;
using VX::Str;

namespace {

// Also fails the test when the text is not a date.
int day(char const* text) {
  Date d{Str(text)};
  EXPECT_TRUE(d.isValid()) << text;
  return d.julianDay();
}

Str shown(int julianDay) {
  // Day number back to text through the serial form (which skips the phantom 29 February 1900).
  int serial = julianDay - 2415019;
  // fromSerial adds one extra day below serial 60, hence the minus one: day 2415019 becomes serial
  // -1 and reads back as itself.
  return Date(serial >= 60 ? serial : serial - 1).getDate();
}

}  // namespace

TEST(Duration, ParseTable) {
  struct Case {
    char const* text;
    bool valid;
    int years, months, days;
    bool business;
  } cases[] = {
      {"3M", true, 0, 3, 0, false},
      {"3m", true, 0, 3, 0, false},
      {"3Mo", true, 0, 3, 0, false},
      {"3Months", true, 0, 3, 0, false},
      {"1y", true, 1, 0, 0, false},
      {"2W", true, 0, 0, 14, false},
      {"5D", true, 0, 0, 5, true},
      {"5Days", true, 0, 0, 5, true},
      {"5BUS", true, 0, 0, 5, true},
      {"5C", true, 0, 0, 5, false},
      {"5calendar days", true, 0, 0, 5, false},
      {"-1Y", true, -1, 0, 0, false},
      {"0M", true, 0, 0, 0, false},
      {"3 M", false, 0, 0, 0, false},
      {"M", false, 0, 0, 0, false},
      {"3", false, 0, 0, 0, false},
      {"3Monthly", false, 0, 0, 0, false},
      {"", false, 0, 0, 0, false},
      {"3X", false, 0, 0, 0, false},
      {"+3M", false, 0, 0, 0, false},
      {"-M", false, 0, 0, 0, false},
      {"99999999999M", false, 0, 0, 0, false},
      {"999999999W", false, 0, 0, 0, false},
  };
  for (auto const& c : cases) {
    // Outputs start as nonzero values so that each row proves parse resets them, failing texts
    // included.
    int y = 9, m = 9, d = 9;
    bool b = true;
    Status s = Duration(Str(c.text)).parse(y, m, d, b);
    EXPECT_EQ(s.ok(), c.valid) << c.text;
    EXPECT_EQ(Duration::isTenor(Str(c.text)), c.valid) << c.text;
    EXPECT_EQ(Duration::isFrequency(Str(c.text)), c.valid) << c.text;
    EXPECT_EQ(y, c.years) << c.text;
    EXPECT_EQ(m, c.months) << c.text;
    EXPECT_EQ(d, c.days) << c.text;
    EXPECT_EQ(b, c.business) << c.text;
    if (!c.valid) {
      // Every refused text carries the same message, the error state and code -1.
      EXPECT_EQ(s.message(false), Str("Invalid Duration")) << c.text;
      EXPECT_EQ(s.state, Status::error);
      EXPECT_EQ(s.code, -1);
    }
  }
  EXPECT_TRUE(Duration::isTenor(Str("6M")));
  EXPECT_FALSE(Duration::isTenor(Str("six months")));
  EXPECT_FALSE(Duration::isFrequency(Str("six months")));
}

TEST(Duration, AddToTable) {
  struct Case {
    char const* period;
    char const* from;
    int count;
    char const* to;
  } cases[] = {
      {"1M", "31-Jan-2021", 1, "28-Feb-2021"},
      {"1M", "31-Jan-2021", 3, "28-Apr-2021"},  // month ends do not come back
      {"1M", "31-Mar-2021", -1, "28-Feb-2021"},
      {"1M", "15-Jan-2021", -1, "15-Dec-2020"},  // borrows a year
      {"-1M", "15-Jan-2021", 1, "15-Dec-2020"},
      {"13M", "31-Dec-2020", 1, "31-Jan-2022"},
      {"1Y", "29-Feb-2020", 1, "28-Feb-2021"},
      {"4Y", "29-Feb-2020", 1, "29-Feb-2024"},
      {"1Y", "29-Feb-2020", 4, "28-Feb-2024"},
      {"2W", "01-Jan-2021", 1, "15-Jan-2021"},
      {"3C", "30-Dec-2020", 2, "05-Jan-2021"},
      {"2W", "15-Jan-2021", -1, "01-Jan-2021"},
      {"3M", "05-Mar-2021", 0, "05-Mar-2021"},
      {"5D", "05-Mar-2021", 0, "05-Mar-2021"},
      {"2021-03-05", "01-Jan-2000", 7, "05-Mar-2021"},
      {"2021-03-05", "01-Jan-2000", 0, "05-Mar-2021"},
      {"3", "01-Jan-2000", 2, "03-Jan-1900"},  // "3" is no period but is the serial 3
  };
  for (auto const& c : cases) {
    int result = 0;
    // Rows are compared through their text form; for instance, 3C applied twice from 30-Dec-2020
    // adds six days in one step, giving 05-Jan-2021.
    Status s = Duration(Str(c.period)).addTo(day(c.from), result, c.count);
    EXPECT_TRUE(s.ok()) << c.period << " " << c.from;
    EXPECT_EQ(shown(result), Str(c.to)) << c.period << " " << c.from << " x" << c.count;
  }
}

TEST(Duration, AddToFailures) {
  int result = 0;
  // The parse runs before the count-0 shortcut, so a bad text fails even when nothing would move.
  Status s = Duration(Str("3Q")).addTo(day("05-Mar-2021"), result, 0);  // parse error beats count 0
  EXPECT_EQ(s.message(false), Str("Invalid Duration"));
  EXPECT_EQ(result, -1);

  // Business days are defined nowhere: an error instead of an ok status with no date.
  result = 0;
  s = Duration(Str("5BUS")).addTo(day("05-Mar-2021"), result, 1);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.state, Status::error);
  // The business-day refusal is an error with code 0, unlike the parse error's -1.
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.message(false), Str("Duration cannot add business days"));
  EXPECT_EQ(result, -1);

  // Leaving the calendar gives an undefined day, never a wrapped number.
  EXPECT_TRUE(Duration(Str("1Y")).addTo(day("05-Mar-0001"), result, -2).ok());
  // The second step back from year 1 reaches year -1, which dayNumber refuses.
  EXPECT_EQ(result, -1);
  // The month total here is -1, which gives year -1.
  EXPECT_TRUE(Duration(Str("1M")).addTo(day("05-Jan-0000"), result, -1).ok());
  EXPECT_EQ(result, -1);
  // 2459279 plus 2147483647 days passes INT_MAX, so checkedDay gives -1.
  EXPECT_TRUE(Duration(Str("1C")).addTo(day("05-Mar-2021"), result, 2147483647).ok());
  EXPECT_EQ(result, -1);
  // The product 2147483648 times 1000000 is positive and far past INT_MAX, yet it still fits the
  // 64-bit sum.
  EXPECT_TRUE(Duration(Str("-1000000C")).addTo(day("05-Mar-2021"), result, -2147483647 - 1).ok());
  EXPECT_EQ(result, -1);
  // 2021 plus 2147483647 years exceeds the year bound in dayNumber.
  EXPECT_TRUE(Duration(Str("2147483647Y")).addTo(day("05-Mar-2021"), result, 1).ok());
  EXPECT_EQ(result, -1);
  // An undefined start stays undefined whatever the period.
  EXPECT_TRUE(Duration(Str("1M")).addTo(-1, result, 3).ok());
  EXPECT_EQ(result, -1);
}

TEST(Duration, Roll) {
  struct Case {
    char const* period;
    char const* to;
  } cases[] = {
      {"-5C", "05-Mar-2021"}, {"0C", "10-Mar-2021"}, {"3M", "10-Mar-2021"},
      {"-1W", "03-Mar-2021"}, {"2C", "12-Mar-2021"},  // a positive day count moves forward
  };
  for (auto const& c : cases) {
    int result = 0;
    // roll uses only the day count: 3M leaves 10 March as it is, and -1W goes back seven days.
    EXPECT_TRUE(Duration(Str(c.period)).roll(day("10-Mar-2021"), result).ok()) << c.period;
    EXPECT_EQ(shown(result), Str(c.to)) << c.period;
  }
  int result = 0;
  Status s = Duration(Str("5D")).roll(day("10-Mar-2021"), result);
  EXPECT_EQ(s.message(false), Str("Duration cannot roll business days"));
  EXPECT_EQ(s.state, Status::error);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(result, -1);
  s = Duration(Str("x")).roll(day("10-Mar-2021"), result);
  EXPECT_EQ(s.message(false), Str("Invalid Duration"));
  EXPECT_EQ(result, -1);
  // Day 3 minus 5 is negative, so the result is -1.
  EXPECT_TRUE(Duration(Str("-5C")).roll(3, result).ok());
  EXPECT_EQ(result, -1);
}

TEST(Duration, Equals) {
  EXPECT_TRUE(Duration(Str("3M")).equals(Duration(Str("3Months"))));
  EXPECT_TRUE(Duration(Str("3M")).equals(Duration(Str("3mo"))));
  EXPECT_TRUE(Duration(Str("5D")).equals(Duration(Str("5bus"))));
  // Weeks are stored as days, so 2W and 14C have equal counts.
  EXPECT_TRUE(Duration(Str("2W")).equals(Duration(Str("14C"))));
  EXPECT_FALSE(Duration(Str("5D")).equals(Duration(Str("5C"))));
  // Counts are compared field by field, with no conversion of 12 months to a year.
  EXPECT_FALSE(Duration(Str("12M")).equals(Duration(Str("1Y"))));
  // Both fail to parse, leaving all-zero counts that compare equal.
  EXPECT_TRUE(Duration(Str("nonsense")).equals(Duration(Str(""))));
}
