#pragma once
// The number rules and text forms that the cell kinds share (internal to vx).
#include <cstddef>

#include "base/AnalyticDouble.h"
#include "base/Str.h"

namespace VX::cellforms {

// Truncated toward zero to a signed 32-bit integer; out of range or NaN gives -2147483648.
int truncate(double value) noexcept;

// Equal to its truncation within one epsilon relative to the larger magnitude (at least 1).
// NaN, the infinities and magnitudes of 2^31 and above (except -2^31) are not integral.
bool isIntegral(double value) noexcept;

// Equal, or the same sign and bit patterns at most one unit in the last place apart.
bool numbersEqual(double a, double b) noexcept;

// "## low high": the lower and upper 32 bits of the double as signed decimal integers.
Str exactForm(double value);

// value in fixed notation with that many digits after the point.
Str fixedForm(double value, int precision);

// Two signed 32-bit integers from position start on, separated by white space and ending the text.
bool readHalves(Str const& text, std::size_t start, AnalyticDouble& value);

// A plain decimal or exponent number, leading white space allowed, nothing after it; overflow refused.
bool readPlain(Str const& text, double& value);

// "#" then a tag up to and including the first blank that is "Err: " or "Critical: " in any case.
bool isErrorText(Str const& text);

}  // namespace VX::cellforms
