#include "table/CellForms.h"

#include <locale.h>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace VX::cellforms {

namespace {

// White space as the classic locale's stream extraction skips it.
bool isSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Number texts are always read in the classic locale, whatever the process's locale is.
locale_t classicLocale() {
  static locale_t const locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// A signed 32-bit decimal as stream extraction reads it: white space, optional sign, digits.
bool readInt(std::string const& s, std::size_t& i, int& value) {
  std::size_t n = s.size();
  while (i < n && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= n || !isDigit(s[i])) return false;
  long long v = 0;
  for (; i < n && isDigit(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int truncate(double value) noexcept {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int>(value);
  return INT_MIN;
}

bool isIntegral(double value) noexcept {
  if (!std::isfinite(value)) return false;
  double t = truncate(value);
  double m = std::fmax(std::fabs(value), std::fabs(t));
  if (m <= 1.0) m = 1.0;
  return m * 2.220446049250313e-16 >= std::fabs(t - value);
}

bool numbersEqual(double a, double b) noexcept {
  if (std::fabs(a - b) <= 0.0) return true;
  auto ba = std::bit_cast<std::int64_t>(a);
  auto bb = std::bit_cast<std::int64_t>(b);
  if ((ba < 0) != (bb < 0)) return false;
  // Same sign: the difference cannot overflow.
  return (ba > bb ? ba - bb : bb - ba) <= 1;
}

Str exactForm(double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  // "## " and two signed 32-bit numbers of at most 11 characters each, with a blank between.
  char buffer[3 + 11 + 1 + 11];
  char* const end = buffer + sizeof buffer;
  buffer[0] = buffer[1] = '#';
  buffer[2] = ' ';
  char* p = std::to_chars(buffer + 3, end - 12, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))).ptr;
  *p++ = ' ';
  p = std::to_chars(p, end, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))).ptr;
  return Str(buffer, static_cast<std::size_t>(p - buffer));
}

Str fixedForm(double value, int precision) {
  // A double has at most 1074 significant decimals after the point; any further digits are zeros.
  int digits = precision > 1100 ? 1100 : precision;
  std::string out(digits + 340, '\0');
  auto r = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, digits);
  out.resize(static_cast<std::size_t>(r.ptr - out.data()));
  if (precision > digits) out.append(static_cast<std::size_t>(precision - digits), '0');
  return Str(std::move(out));
}

bool readHalves(Str const& text, std::size_t start, AnalyticDouble& value) {
  std::string const& s = text.str();
  if (start > s.size()) return false;
  std::size_t i = start;
  int low = 0, high = 0;
  if (!readInt(s, i, low) || !readInt(s, i, high) || i != s.size()) return false;
  value = AnalyticDouble(low, high);
  return true;
}

bool readPlain(Str const& text, double& value) {
  std::string const& s = text.str();
  std::size_t i = 0, n = s.size();
  while (i < n && isSpace(s[i])) ++i;
  std::size_t start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < n && isDigit(s[i]); ++i) ++digits;
  if (i < n && s[i] == '.')
    for (++i; i < n && isDigit(s[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    for (; i < n && isDigit(s[i]); ++i) ++exponent;
    if (exponent == 0) return false;
  }
  if (i != n) return false;
  // The checked text runs to the terminating NUL, so strtod reads exactly it; hexadecimal, "inf" and
  // "nan" never get here, as stream extraction does not accept them either.
  char* end = nullptr;
  errno = 0;
  double v = strtod_l(s.c_str() + start, &end, classicLocale());
  if (end != s.c_str() + n) return false;
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

bool isErrorText(Str const& text) {
  std::string const& s = text.str();
  if (s.empty() || s[0] != '#') return false;
  std::size_t blank = s.find(' ', 1);
  std::size_t end = blank == std::string::npos ? s.size() : blank + 1;
  Str tag(s.data() + 1, end - 1);
  return tag.compare(Str("Err: "), true) == 0 || tag.compare(Str("Critical: "), true) == 0;
}

}  // namespace VX::cellforms
