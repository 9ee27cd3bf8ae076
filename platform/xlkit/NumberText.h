#pragma once
// How the host's coercion writes a number or a boolean as text. The host and the add-ins share this one rule, so a
// range read in one piece gives each cell the text that coercing that cell alone gives. Header-only: the host links
// no part of the kit.
#include <charconv>
#include <cmath>
#include <string>

namespace xlw {

// The exponent as the host writes it: "1e+20" -> "1E+20".
inline void UpperExponent(char* begin, char* end)
{
    for (char* p = begin; p != end; ++p)
        if (*p == 'e')
            *p = 'E';
}

// 15 significant digits, the exponent written "1E+20" / "1E-07", no negative zero. False for an infinity or NaN,
// which the host refuses to turn into text; text is then left as it was.
inline bool NumberText(double number, std::string& text)
{
    if (!std::isfinite(number))
        return false;
    if (number == 0) {
        text = "0";
        return true;
    }
    char buffer[32];
    if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
        // A whole number of at most 15 digits is written out in full: the same text, much faster.
        auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
        text.assign(buffer, written.ptr);
        return true;
    }
    auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 15);
    UpperExponent(buffer, written.ptr);
    text.assign(buffer, written.ptr);
    return true;
}

inline const char* BooleanText(bool flag) { return flag ? "TRUE" : "FALSE"; }

} // namespace xlw
