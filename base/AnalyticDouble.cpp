/*
 * Builds a double from its two 32-bit halves and streams values through get(), so an unset number
 * prints as NaN.
 */
#include "base/AnalyticDouble.h"

#include <bit>
#include <cstdint>
#include <ostream>

namespace VX {

// Each half is cast to uint32_t before widening, so a negative low cannot sign-extend over the
// high half.
AnalyticDouble::AnalyticDouble(int low, int high) noexcept
    : value(std::bit_cast<double>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
                                  static_cast<std::uint32_t>(low))),
      valid(true) {}

std::ostream& operator<<(std::ostream& out, AnalyticDouble const& number) { return out << number.get(); }

}  // namespace VX
