#pragma once
// Duration: a period written as text, a count followed by a unit (3M, 1Y, 10BUS, 2W), applied to and
// compared as day numbers. The unit is any non-empty prefix, in any case, of Years, Months, Days
// (business days), Calendar Days, Business Days or Weeks.

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT Duration {
public:
  explicit Duration(Str const& text) : text(text) {}
  Duration(Duration const&) = default;
  Duration& operator=(Duration const&) = default;
  virtual ~Duration();

  // The counts of the period (exactly one set by a valid text); "Invalid Duration" otherwise.
  Status parse(int& years, int& months, int& days, bool& businessDays) const;

  // Applies the period count times (backwards when negative) to the day number date. A period text
  // that is itself a date gives that date. Business days are not defined anywhere, so a business-day
  // period applied a non-zero number of times is an error.
  virtual Status addTo(int date, int& result, int count) const;
  // Moves date by the period's day count (years and months ignored); business days are an error.
  virtual Status roll(int date, int& result) const;
  // Same counts and business-day flag; texts that are not periods count as zero.
  virtual bool equals(Duration const& other) const;

  static bool isTenor(Str const& text);
  static bool isFrequency(Str const& text);

protected:
  Str text;
};

}  // namespace VX
