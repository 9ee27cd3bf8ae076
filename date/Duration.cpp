/*
 * Reads a text such as 3M or 2W into a count of years, months or days plus a business-day flag;
 * addTo, roll and equals all work from that parse. addTo applies months and years one step at a
 * time on the calendar, clamping the day of month, while whole-day periods are added in one
 * multiplication. Results outside 0 to INT_MAX become -1.
 */
#include "date/Duration.h"

#include <climits>
#include <cstdint>

#include "date/Calendar.h"
#include "date/Date.h"

namespace VX {

namespace {

enum class Counts { years, months, days };

struct Unit {
  char const* name;
  Counts counts;
  int daysPerCount;
  bool business;
};

// Tried in this order, though the first letters already differ; "Days" means business days.
constexpr Unit units[] = {
    {"Years", Counts::years, 0, false},       {"Months", Counts::months, 0, false},
    {"Days", Counts::days, 1, true},          {"Calendar Days", Counts::days, 1, false},
    {"Business Days", Counts::days, 1, true}, {"Weeks", Counts::days, 7, false},
};

int checkedDay(std::int64_t day) { return day < 0 || day > INT_MAX ? -1 : static_cast<int>(day); }

}  // namespace

Duration::~Duration() = default;

Status Duration::parse(int& y, int& m, int& d, bool& businessDays) const {
  // The result starts as the error and the outputs as zero, so every failing text leaves all
  // counts zero and no business flag.
  Status result = Status::makeError("Invalid Duration");
  y = m = d = 0;
  businessDays = false;
  if (text.empty()) return result;
  int count = 0;
  Str rest = text.readInteger(count);
  // Consuming no digits, or leaving nothing after them, is not a period: M and 3 both fail.
  if (rest.size() == text.size() || rest.empty()) return result;
  for (Unit const& unit : units) {
    if (rest.comparePrefix(Str(unit.name), true, 1) != 0) continue;
    if (unit.counts == Counts::years) {
      y = count;
    } else if (unit.counts == Counts::months) {
      m = count;
    } else {
      std::int64_t days = static_cast<std::int64_t>(count) * unit.daysPerCount;
      // 999999999W is refused here: 999999999 times 7 exceeds INT_MAX.
      if (days < INT_MIN || days > INT_MAX) return result;
      d = static_cast<int>(days);
      businessDays = unit.business;
    }
    result.clear();
    break;
  }
  return result;
}

Status Duration::addTo(int date, int& result, int count) const {
  // A text that reads as a date, an all-digit serial included, is the answer whatever the date and
  // count are.
  Date asDate(text);
  if (asDate.isValid()) {
    result = asDate.julianDay();
    return Status();
  }
  result = -1;
  int y, m, d;
  bool business;
  Status status = parse(y, m, d, business);
  if (!status.ok()) return status;
  if (count == 0) {
    result = date;
    return status;
  }
  if (business) return status << "Duration cannot add business days";
  const std::int64_t s = count < 0 ? -1 : 1;
  // Negating in 64 bits keeps a count of INT_MIN from overflowing.
  const std::int64_t steps = count < 0 ? -static_cast<std::int64_t>(count) : count;
  int current = date < 0 ? -1 : date;
  if (y == 0 && m == 0) {
    // Whole days only: every step adds the same, so the end is reached in one go.
    if (current >= 0) current = checkedDay(current + steps * s * d);
    result = current;
    return status;
  }
  for (std::int64_t i = 0; i < steps && current >= 0; ++i) {
    current = checkedDay(current + s * d);
    int year, month, day;
    if (current >= 0 && m != 0) {
      calendar::civilDate(current, year, month, day);
      // Example: 31 Jan 2021 plus 1M gives a total for February 2021, whose 28 days clamp the 31st
      // to the 28th; later steps start from the 28th.
      std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + s * m;
      // A negative total makes the year -1, which dayNumber refuses, so the result becomes
      // undefined.
      std::int64_t newYear = total >= 0 ? total / 12 : -1;
      std::int64_t newMonth = total >= 0 ? total % 12 + 1 : 1;
      int length = calendar::monthLength(newYear, newMonth);
      current = calendar::dayNumber(newYear, newMonth, day < length ? day : length);
    }
    if (current >= 0 && y != 0) {
      calendar::civilDate(current, year, month, day);
      std::int64_t newYear = year + s * y;
      // This is applied per step, so 1Y four times from 29 Feb 2020 ends on 28 Feb 2024, while 4Y
      // once keeps the 29th.
      if (month == 2 && day == 29 && !calendar::isLeapYear(newYear)) day = 28;
      current = calendar::dayNumber(newYear, month, day);
    }
  }
  result = current;
  return status;
}

Status Duration::roll(int date, int& result) const {
  result = -1;
  int y, m, d;
  bool business;
  Status status = parse(y, m, d, business);
  if (!status.ok()) return status;
  if (business) return status << "Duration cannot roll business days";
  result = date < 0 ? -1 : checkedDay(static_cast<std::int64_t>(date) + d);
  return status;
}

bool Duration::equals(Duration const& other) const {
  int y1, m1, d1, y2, m2, d2;
  bool b1, b2;
  other.parse(y1, m1, d1, b1).ignore();
  parse(y2, m2, d2, b2).ignore();
  return y1 == y2 && m1 == m2 && d1 == d2 && b1 == b2;
}

bool Duration::isTenor(Str const& text) {
  int y, m, d;
  bool business;
  return Duration(text).parse(y, m, d, business).ok();
}

bool Duration::isFrequency(Str const& text) { return isTenor(text); }

}  // namespace VX
