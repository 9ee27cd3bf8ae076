#pragma once
// Proleptic Gregorian calendar on Julian day numbers, shared by Date and Duration inside the
// Timestamp library (not exported). All arithmetic is 64-bit: out-of-range input gives -1, never overflow.

#include <cstdint>

namespace VX::calendar {

bool isLeapYear(std::int64_t year) noexcept;

// Days in month (1 to 12) of year; 0 for a month out of range.
int monthLength(std::int64_t year, std::int64_t month) noexcept;

// The day number of a calendar date with year 0 or later, or -1 when the date does not exist or its
// day number does not fit in an int.
int dayNumber(std::int64_t year, std::int64_t month, std::int64_t day) noexcept;

// Year, month and day of a day number of 0 or more.
void civilDate(int dayNumber, int& year, int& month, int& day) noexcept;

// The day number of a spreadsheet serial (1900 system, whose phantom 29 Feb 1900 is serial 60), or -1.
int fromSerial(std::int64_t serial) noexcept;

}  // namespace VX::calendar
