#pragma once
// AnalyticDouble: a double with a flag saying whether it was set; the value of numeric cells.
// The flag is set for any number given, NaN and infinities included; isValid() also needs a finite value.

#include <cmath>
#include <iosfwd>
#include <limits>

#include "include/Export.h"

namespace VX {

class VX_EXPORT AnalyticDouble {
public:
  AnalyticDouble() noexcept = default;
  AnalyticDouble(double v) noexcept : value(v), valid(true) {}
  // From the double's bit pattern: high is the upper 32 bits, low the lower, each a signed int
  // reinterpreted as unsigned (the exact text form of numbers).
  AnalyticDouble(int low, int high) noexcept;

  // The value, or a quiet NaN when the flag is clear.
  double get() const noexcept { return valid ? value : std::numeric_limits<double>::quiet_NaN(); }
  bool isValid() const noexcept { return valid && std::isfinite(value); }

  // IEEE-754 arithmetic when both flags are set (whatever the values), else a cleared result.
  AnalyticDouble operator+(AnalyticDouble const& o) const noexcept {
    return valid && o.valid ? AnalyticDouble(value + o.value) : AnalyticDouble();
  }
  AnalyticDouble operator-(AnalyticDouble const& o) const noexcept {
    return valid && o.valid ? AnalyticDouble(value - o.value) : AnalyticDouble();
  }
  AnalyticDouble operator*(AnalyticDouble const& o) const noexcept {
    return valid && o.valid ? AnalyticDouble(value * o.value) : AnalyticDouble();
  }
  AnalyticDouble operator/(AnalyticDouble const& o) const noexcept {
    return valid && o.valid ? AnalyticDouble(value / o.value) : AnalyticDouble();
  }

  // The stored number (0.0 while the flag is clear); ordering of numeric cells reads it directly.
  double value = 0.0;
  bool valid = false;
};

// Writes get() with the stream's current formatting.
VX_EXPORT std::ostream& operator<<(std::ostream& out, AnalyticDouble const& number);

}  // namespace VX
