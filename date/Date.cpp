/*
 * Reads a date either as an all-digit spreadsheet serial or as three fields split by one repeated
 * separator, and stores only its Julian day number. setDate checks each parsed date through the
 * calendar helpers and stores it. getDate turns the number back into year, month and day, or into
 * dd-Mon-yyyy text.
 */
#include "date/Date.h"

#include <climits>
#include <cstdio>
#include <ctime>

#include "date/Calendar.h"

namespace VX {

namespace {

Str const& monthName(int month) {
  static const Str names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
  // month must be 1 to 12; callers pass only months from civilDate or the name loop.
  return names[month - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Value of a run of digits, or -1 when it is empty or too large for an int.
long long digitValue(char const* p, std::size_t n) {
  if (n == 0) return -1;
  long long v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A non-digit anywhere in the run also gives -1.
    if (!isDigit(p[i])) return -1;
    v = v * 10 + (p[i] - '0');
    if (v > INT_MAX) return -1;
  }
  return v;
}

int monthOf(Str const& field) {
  std::string const& f = field.str();
  if (f.empty()) return -1;
  // A numeric month must be digits throughout, so 3x gives -1; its range is checked later by
  // dayNumber.
  if (isDigit(f[0])) return static_cast<int>(digitValue(f.data(), f.size()));
  if (f.size() <= 2) return -1;
  // As the tests show, the field must be a prefix of a month name in any case: Sept and MARCH
  // match, Marz does not.
  for (int m = 1; m <= 12; ++m)
    if (field.comparePrefix(monthName(m), true, 1) == 0) return m;
  return -1;
}

}  // namespace

Date::Date(int serial) : day(calendar::fromSerial(serial)) {}

Date::Date(Str const& text, Str const&) {
  if (!text.empty()) parse(text);
}

bool Date::parse(Str const& text) {
  std::string const& t = text.str();
  std::size_t n = t.size();
  if (n == 0 || !isDigit(t[0])) return false;
  std::size_t first = 0;
  while (first < n && isDigit(t[first])) ++first;
  if (first == n) {
    // All digits: a serial number. One too long for an int is no date.
    long long serial = digitValue(t.data(), n);
    int jd = serial < 0 ? -1 : calendar::fromSerial(serial);
    if (jd < 0) return false;
    day = jd;
    return true;
  }
  char separator = t[first];
  // Example 2021/Dec/31: the digit run ends at 4, the separator is '/', and the second '/' is at
  // 8, leaving Dec and 31.
  std::size_t second = t.find(separator, first + 1);
  if (second == std::string::npos) return false;
  std::size_t thirdStart = second + 1;
  for (std::size_t i = thirdStart; i < n; ++i)
    if (!isDigit(t[i])) return false;
  long long a = digitValue(t.data(), first);
  int month = monthOf(Str(t.data() + first + 1, second - first - 1));
  long long c = digitValue(t.data() + thirdStart, n - thirdStart);  // -1 when empty
  // No year expansion: a two-digit year is that year.
  long long year = first == 4 ? a : c;
  long long dayOfMonth = first == 4 ? c : a;
  return setDate(static_cast<int>(year), month, static_cast<int>(dayOfMonth));
}

bool Date::setDate(int year, int month, int dayOfMonth) {
  day = calendar::dayNumber(year, month, dayOfMonth);
  return day >= 0;
}

bool Date::getDate(int& year, int& month, int& dayOfMonth) const {
  if (day < 0) {
    year = month = dayOfMonth = -1;
    return false;
  }
  calendar::civilDate(day, year, month, dayOfMonth);
  return true;
}

Status Date::today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local) ||
      !setDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) {
    day = -1;
    return Status::makeError("Failed to set date");
  }
  return Status();
}

const Str Date::getDate(Str const&) const {
  int y, m, d;
  if (!getDate(y, m, d)) return Str("Date undefined");
  char buffer[48];
  // %.3s cuts the month name to three letters and %04d pads small years, so year 21 prints as
  // 0021.
  int n = std::snprintf(buffer, sizeof buffer, "%02d-%.3s-%04d", d, monthName(m).data(), y);
  return Str(buffer, static_cast<std::size_t>(n));
}

}  // namespace VX
