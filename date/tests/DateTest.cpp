/*
 * Checks Date and Timestamp through their public interface. It covers known day numbers, a table
 * of accepted and refused date texts, spreadsheet serials around the phantom 29 February 1900, and
 * the fixed text form. It also walks day by day from 1896 to 2104 and tests Timestamp's time text
 * and parsing. The today and now tests read the real clock.
 */
#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/Timestamp.h"

using VX::Date;
using VX::Str;
using VX::Timestamp;

namespace {

// Day number of a calendar date, checked through the public interface.
int day(int y, int m, int d) {
  // The year comes first only when it has four digits, so this helper suits years 1000 to 9999
  // only.
  Date date(Str(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d)));
  EXPECT_TRUE(date.isValid()) << y << "-" << m << "-" << d;
  return date.julianDay();
}

struct ClockFreeTimestamp : Timestamp {
  // Sets the protected time directly and leaves the date undefined, so time text can be tested
  // without the clock.
  explicit ClockFreeTimestamp(int ms) { time = ms; }
};

}  // namespace

TEST(Date, KnownDayNumbers) {
  EXPECT_EQ(day(2000, 1, 1), 2451545);
  // 30 December 1899 is day 2415019, the base that serials of 60 and above are counted from.
  EXPECT_EQ(day(1899, 12, 30), 2415019);
  EXPECT_EQ(day(2021, 3, 5), 2459279);
  // Year 0 is accepted as a real year.
  EXPECT_EQ(Date(Str("0000-01-01")).julianDay(), 1721060);
}

TEST(Date, ParseTable) {
  struct Case {
    char const* text;
    int y, m, d;  // y == -1: not a date
  } cases[] = {
      {"2021-03-05", 2021, 3, 5},
      {"5/3/2021", 2021, 3, 5},
      {"05-Mar-2021", 2021, 3, 5},
      {"05 march 2021", 2021, 3, 5},
      {"5.MARCH.2021", 2021, 3, 5},
      {"5-Sept-2021", 2021, 9, 5},
      {"2021/Dec/31", 2021, 12, 31},
      {"1-1-21", 21, 1, 1},  // no two-digit year expansion
      {"29-Feb-2020", 2020, 2, 29},
      {"29-Feb-2000", 2000, 2, 29},
      {"29-Feb-2021", -1, 0, 0},
      {"29-Feb-1900", -1, 0, 0},
      {"31-04-2021", -1, 0, 0},
      {"00-01-2021", -1, 0, 0},
      {"05-13-2021", -1, 0, 0},
      {"05-Ma-2021", -1, 0, 0},
      {"05-Mar/2021", -1, 0, 0},
      {"05-03-", -1, 0, 0},
      {"05-03-20x1", -1, 0, 0},
      {"05-3x-2021", -1, 0, 0},
      {"05--2021", -1, 0, 0},
      {"05-Marz-2021", -1, 0, 0},
      {"", -1, 0, 0},
      {"-5-3-2021", -1, 0, 0},
      {"Mar-05-2021", -1, 0, 0},
      {"05-Mar-2021 14:05:09", -1, 0, 0},
      // Overflowing fields and serials are not dates, never wrapped numbers.
      {"99999999999-03-05", -1, 0, 0},
      {"05-03-99999999999", -1, 0, 0},
      {"05-99999999999-2021", -1, 0, 0},
      {"99999999999", -1, 0, 0},
      {"2147483647", -1, 0, 0},
      {"05-03-2147483647", -1, 0, 0},
  };
  for (auto const& c : cases) {
    Date date{Str(c.text)};
    int y, m, d;
    // getDate reports -1 parts and false for an undefined date, which the refused rows rely on.
    bool ok = date.getDate(y, m, d);
    if (c.y < 0) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_FALSE(date.isValid()) << c.text;
      EXPECT_EQ(date.julianDay(), -1) << c.text;
    } else {
      EXPECT_TRUE(ok) << c.text;
      EXPECT_EQ(y, c.y) << c.text;
      EXPECT_EQ(m, c.m) << c.text;
      EXPECT_EQ(d, c.d) << c.text;
    }
  }
}

TEST(Date, SerialTable) {
  struct Case {
    int serial;
    char const* text;
  } cases[] = {
      {44260, "05-Mar-2021"}, {61, "01-Mar-1900"}, {60, "28-Feb-1900"}, {59, "28-Feb-1900"},
      {1, "01-Jan-1900"},     {0, "31-Dec-1899"},  {-1, "30-Dec-1899"},
  };
  for (auto const& c : cases) {
    // Negative serials still land before 1900: -1 is 30 December 1899.
    EXPECT_EQ(Date(c.serial).getDate(Str()), Str(c.text)) << c.serial;
    // The same serial written as digits reads the same.
    if (c.serial >= 0) {
      // Only non-negative serials are tried as text, since parse needs a leading digit.
      EXPECT_EQ(Date(Str(std::to_string(c.serial))).getDate(Str()), Str(c.text)) << c.serial;
    }
  }
  EXPECT_EQ(Date(44260).julianDay(), 2459279);
  // Serials 59 and 60 name the same day, so 61 is only one day after 59.
  EXPECT_EQ(Date(60).julianDay(), Date(59).julianDay());
  EXPECT_EQ(Date(61).julianDay() - Date(59).julianDay(), 1);
  // Far outside the day range either way: undefined.
  EXPECT_FALSE(Date(-2147483647 - 1).isValid());
  // Both ends fail because the sum in fromSerial falls below 0 or above INT_MAX.
  EXPECT_FALSE(Date(2147483647).isValid());
}

TEST(Date, TextForm) {
  EXPECT_EQ(Date(Str("2000-01-01")).getDate(Str("dd:mmm:yyyy")), Str("01-Jan-2000"));
  EXPECT_EQ(Date(Str("1-1-21")).getDate(), Str("01-Jan-0021"));
  EXPECT_EQ(Date(Str("0000-09-30")).getDate(), Str("30-Sep-0000"));
  EXPECT_EQ(Date(Str("31-12-1999")).getDate(), Str("31-Dec-1999"));
  EXPECT_EQ(Date().getDate(), Str("Date undefined"));
  int y = 0, m = 0, d = 0;
  EXPECT_FALSE(Date().getDate(y, m, d));
  EXPECT_EQ(y, -1);
  EXPECT_EQ(m, -1);
  EXPECT_EQ(d, -1);
  // Every month name reads back from its own text form.
  for (int month = 1; month <= 12; ++month) {
    Date date(Str("15-" + std::to_string(month) + "-2021"));
    // getDate writes a three-letter name that monthOf reads back, so each month survives the round
    // trip.
    Date again(date.getDate());
    EXPECT_EQ(again.julianDay(), date.julianDay()) << date.getDate();
  }
}

TEST(Date, CalendarRoundTripOverCenturies) {
  // Walk day by day across leap and century years: every day number reads back as itself.
  int start = day(1896, 1, 1), end = day(2104, 12, 31);
  int y, m, d, lastY = 1895, lastM = 12, lastD = 31;
  for (int jd = start; jd <= end; ++jd) {
    // Serials below 60 read one day later than jd - 2415019 suggests, so they are skipped.
    Date date(Str(std::to_string(jd - 2415019)));  // as a serial, past the phantom day
    if (jd - 2415019 < 60) continue;
    ASSERT_TRUE(date.getDate(y, m, d));
    ASSERT_EQ(date.julianDay(), jd);
    bool next = (y == lastY && m == lastM && d == lastD + 1) || (y == lastY && m == lastM + 1 && d == 1) ||
                (y == lastY + 1 && m == 1 && d == 1);
    // The last values are first set at serial 60, so the check starts at 61.
    if (jd - 2415019 > 60) {
      ASSERT_TRUE(next) << y << "-" << m << "-" << d;
    }
    lastY = y;
    lastM = m;
    lastD = d;
  }
  // 2100 is not a leap year, but 2000 is.
  EXPECT_EQ(day(2100, 3, 1) - day(2100, 2, 28), 1);
  EXPECT_EQ(day(2000, 3, 1) - day(2000, 2, 28), 2);
}

TEST(Date, TodayGivesAValidDate) {
  Date date;
  EXPECT_TRUE(date.today().ok());
  EXPECT_TRUE(date.isValid());
}

TEST(Timestamp, TimeText) {
  EXPECT_EQ(ClockFreeTimestamp(0).getTime(Str("hh:mm:ss")), Str("00:00:00"));
  // 86399000 ms is the last whole second of a day.
  EXPECT_EQ(ClockFreeTimestamp(86399000).getTime(), Str("23:59:59"));
  // The 999 extra milliseconds are dropped, not rounded.
  EXPECT_EQ(ClockFreeTimestamp((9 * 3600 + 5 * 60 + 7) * 1000 + 999).getTime(), Str("09:05:07"));
  // Hours are not reduced modulo 24.
  EXPECT_EQ(ClockFreeTimestamp(90000000).getTime(), Str("25:00:00"));
  EXPECT_EQ(ClockFreeTimestamp(-1).getTime(), Str("Time undefined"));
  // Both parts undefined give both undefined texts joined by one blank.
  EXPECT_EQ(Timestamp().getTimestamp(), Str("Date undefined Time undefined"));
}

TEST(Timestamp, ParseTable) {
  struct Case {
    char const* text;
    char const* shown;  // nullptr: not valid
  } cases[] = {
      {"05-Mar-2021 14:05:09", "05-Mar-2021 14:05:09"},
      {"2021-03-05 14:05", "05-Mar-2021 14:05:00"},
      {"05 march 2021 9:30:00", "05-Mar-2021 09:30:00"},
      {"44260 23:59:59", "05-Mar-2021 23:59:59"},
      // Anything Date accepts stays that day, with no time.
      {"05 march 2021", "05-Mar-2021 Time undefined"},
      {"2021-03-05", "05-Mar-2021 Time undefined"},
      {"44260", "05-Mar-2021 Time undefined"},
      {"05-Mar-2021 24:00:00", nullptr},
      {"05-Mar-2021 14:60", nullptr},
      {"05-Mar-2021 14:05:9", nullptr},
      {"05-Mar-2021 14:05:09x", nullptr},
      {"05-Mar-2021 14", nullptr},
      {"05-Mar-2021 ", nullptr},
      {"31-Feb-2021 14:05:09", nullptr},
      {"14:05:09", "14-May-0009 Time undefined"},  // ':' is as good a separator as any
      {"", nullptr},
  };
  for (auto const& c : cases) {
    // The constructor first tries the whole text as a date and only then splits a time off at the
    // last blank.
    Timestamp t{Str(c.text), Str()};
    if (c.shown) {
      EXPECT_TRUE(t.isValid()) << c.text;
      // The format argument is ignored; the output is always dd-Mon-yyyy hh:mm:ss.
      EXPECT_EQ(t.getTimestamp(Str("dd:mm:yyyy hh:mm:ss")), Str(c.shown)) << c.text;
    } else {
      EXPECT_FALSE(t.isValid()) << c.text;
      EXPECT_EQ(t.getTimestamp(), Str("Date undefined Time undefined")) << c.text;
    }
  }
}

TEST(Timestamp, NowSetsDateAndWholeSeconds) {
  Timestamp t;
  EXPECT_TRUE(t.now().ok());
  EXPECT_TRUE(t.isValid());
  Str time = t.getTime();
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time.data()[2], ':');
  EXPECT_NE(t.getDate(), Str("Date undefined"));
}
