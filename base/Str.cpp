#include "base/Str.h"

#include <charconv>
#include <climits>
#include <ostream>

#include "base/NoCase.h"

namespace VX {

namespace detail {

bool noCaseLess(char const* a, std::size_t na, char const* b, std::size_t nb) noexcept {
  std::size_t n = na < nb ? na : nb;
  for (std::size_t i = 0; i < n; ++i) {
    signed char x = upperSigned(a[i]);
    signed char y = upperSigned(b[i]);
    if (x != y) return x < y;
  }
  return na < nb;
}

bool noCaseEqual(char const* a, char const* b, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i)
    if (upperSigned(a[i]) != upperSigned(b[i])) return false;
  return true;
}

}  // namespace detail

int Str::compareNoCase(Str const& other) const noexcept {
  // One walk gives the same answer as testing noCaseLess both ways.
  std::size_t na = text_.size(), nb = other.text_.size();
  std::size_t n = na < nb ? na : nb;
  char const* a = text_.data();
  char const* b = other.text_.data();
  for (std::size_t i = 0; i < n; ++i) {
    signed char x = detail::upperSigned(a[i]);
    signed char y = detail::upperSigned(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

int Str::comparePrefix(Str const& other, bool ignoreCase, std::size_t minimumLength) const noexcept {
  std::size_t n = text_.size();
  if (n == 0 || other.text_.empty() || n < minimumLength || n > other.text_.size()) return -1;
  if (ignoreCase) {
    if (detail::noCaseEqual(text_.data(), other.text_.data(), n)) return 0;
    return detail::noCaseLess(text_.data(), n, other.text_.data(), n) ? -1 : 1;
  }
  return compareBytes(text_.data(), n, other.text_.data(), n);
}

const Str Str::asString(int value) {
  char buffer[16];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Str(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

const Str Str::asString(double value) {
  // The general format at precision 16 is what an ostream writes without fixed or scientific. It is
  // written by to_chars, which always uses ".": printf would follow the process's LC_NUMERIC.
  char buffer[40];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  return Str(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

Str Str::readInteger(int& value) const {
  value = 0;
  std::size_t i = 0, n = text_.size();
  long long sign = 1;
  if (i < n && text_[i] == '-') {
    sign = -1;
    ++i;
  }
  if (i >= n || text_[i] < '0' || text_[i] > '9') return *this;
  // 64-bit accumulation that stops growing once past the int range, so no digit run can overflow.
  long long v = 0;
  bool tooLarge = false;
  for (; i < n && text_[i] >= '0' && text_[i] <= '9'; ++i) {
    if (!tooLarge) {
      v = v * 10 + (text_[i] - '0');
      if (v > static_cast<long long>(INT_MAX) + 1) tooLarge = true;
    }
  }
  v *= sign;
  if (tooLarge || v > INT_MAX || v < INT_MIN) return *this;
  value = static_cast<int>(v);
  return Str(text_.data() + i, n - i);
}

std::ostream& operator<<(std::ostream& out, Str const& text) { return out << text.str(); }

}  // namespace VX
