/*
 * Converts between proleptic Gregorian dates and Julian day numbers using 64-bit arithmetic, and
 * maps 1900-system spreadsheet serials onto day numbers. Over valid dates, civilDate undoes
 * dayNumber.
 */
#include "date/Calendar.h"

#include <climits>

namespace VX::calendar {

// Century years are leap only when divisible by 400: 2000 is, 1900 and 2100 are not.
bool isLeapYear(std::int64_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int monthLength(std::int64_t year, std::int64_t month) noexcept {
  static constexpr int common[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  static constexpr int leap[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return isLeapYear(year) ? leap[month] : common[month];
}

int dayNumber(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
  // Years this large already lie beyond the int day range; the bound keeps the formula in 64 bits.
  if (year < 0 || year > 10'000'000 || day < 1 || day > monthLength(year, month)) return -1;
  // Fliegel and Van Flandern.
  std::int64_t a = (14 - month) / 12;
  // Example for 1 January 2000: a = 1, y = 6799, m = 10, and jd = 1 + 306 + 2481635 + 1699 - 67 +
  // 16 - 32045 = 2451545.
  std::int64_t y = year + 4800 - a;
  std::int64_t m = month + 12 * a - 3;
  std::int64_t jd = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  return jd > INT_MAX ? -1 : static_cast<int>(jd);
}

void civilDate(int dayNumber, int& year, int& month, int& day) noexcept {
  std::int64_t l = static_cast<std::int64_t>(dayNumber) + 68569;
  std::int64_t n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  std::int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  std::int64_t j = 80 * l / 2447;
  day = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  month = static_cast<int>(j + 2 - 12 * l);
  year = static_cast<int>(100 * (n - 49) + i + l);
}

int fromSerial(std::int64_t serial) noexcept {
  // Serials below 60 sit one day further from the base, so 59 and 60 both give 2415079 and 61
  // gives 2415080.
  std::int64_t jd = serial + (serial >= 60 ? 2415019 : 2415020);
  return jd < 0 || jd > INT_MAX ? -1 : static_cast<int>(jd);
}

}  // namespace VX::calendar
