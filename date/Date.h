#pragma once
// Date: a calendar date held as a Julian day number (-1: undefined), read from text or from a
// spreadsheet serial number, written in the one fixed form 05-Mar-2021.

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT Date {
public:
  Date() noexcept = default;
  // A spreadsheet serial of the 1900 system: 1 is 1 January 1900, 60 the phantom 29 February 1900
  // (read as the 28th). Callers holding a number truncate it toward zero first.
  explicit Date(int serial);
  // Day, month and year (or year, month, day when the first field has four digits) separated by one
  // repeated non-digit byte, the month as a number or a name of at least three letters; or an
  // all-digit serial. A text that does not parse leaves the date undefined. format is not read.
  explicit Date(Str const& text, Str const& format = Str());

  bool isValid() const noexcept { return day >= 0; }
  // The day number; dates compare by it.
  int julianDay() const noexcept { return day; }

  // The calendar date; -1, -1, -1 and false when undefined.
  bool getDate(int& year, int& month, int& day) const;
  // Sets today's local date; "Failed to set date" when the clock gives no usable date.
  Status today();
  // "05-Mar-2021", or "Date undefined". format is not read (callers pass "dd:mmm:yyyy").
  const Str getDate(Str const& format = Str()) const;

protected:
  // Sets the date from text; false (date left as it was, or undefined) when it is not a date.
  bool parse(Str const& text);
  // Year 0 or later, month 1 to 12, day within the month; otherwise undefined and false.
  bool setDate(int year, int month, int day);

  int day = -1;
};

}  // namespace VX
