/*
 * Parses table paths made of segments such as "key" or "key[k]", one segment at a time. Each
 * TblPath holds the text with its leading separators dropped. Walks take the first segment with
 * currentPath and go on with a new TblPath built from nextPath's remainder. finalPath, stripPath
 * and parent reuse that same split-and-reparse step.
 */
#include "table/TblPath.h"

#include <cstdint>
#include <string>

#include "table/Npos.h"

namespace VX {

namespace {

bool isSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An unsigned 64-bit number as stream extraction reads it: white space, an optional sign (a minus
// negates modulo 2^64, so "-1" is npos), then digits up to the first other character. No digits, or
// a value beyond 64 bits, fails.
bool readItem(std::string const& s, std::size_t i, std::uint64_t& value) {
  std::size_t n = s.size();
  while (i < n && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= n || s[i] < '0' || s[i] > '9') return false;
  std::uint64_t v = 0;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    std::uint64_t digit = static_cast<std::uint64_t>(s[i] - '0');
    // Fails before v * 10 + digit can wrap: with v = 1844674407370955161, digit 5 still fits
    // (giving UINT64_MAX) but digit 6 fails.
    if (v > (UINT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = negative ? 0 - v : v;
  return true;
}

}  // namespace

TblPath::TblPath(Str const& text, char separator) : separator(separator) {
  std::string const& s = text.str();
  std::size_t start = s.find_first_not_of(separator);
  // Text that is empty or only separators leaves path empty; "//a/b" keeps "a/b".
  if (start != std::string::npos) path = start == 0 ? text : Str(s.data() + start, s.size() - start);
}

Status TblPath::currentPath(Str& name, std::size_t& index, bool final) const {
  index = npos;
  std::string const& s = path.str();
  std::size_t end = s.find(separator);
  if (final && end == std::string::npos) {
    Status status;
    status << "final table";
    return status;
  }
  // With no separator, substr(0, npos) takes the whole path as the segment.
  std::string segment = s.substr(0, end);
  std::size_t bracket = segment.find('[');
  if (bracket == std::string::npos) {
    name = Str(std::move(segment));
    return Status();
  }
  std::uint64_t number = 0;
  // Only the number after '[' is checked; what follows it, such as the closing ']', is not. So
  // "a[3]" gives a and 3, "a[x]" fails, and "a[-1]" gives npos.
  if (!readItem(segment, bracket + 1, number)) return Status::makeError(Str("Invalid format Xpath ") + Str(segment));
  name = Str(segment.data(), bracket);
  index = static_cast<std::size_t>(number);
  return Status();
}

Status TblPath::nextPath(Str& rest) const {
  std::string const& s = path.str();
  std::size_t end = s.find(separator);
  // "a/b/c" leaves "b/c".
  rest = end == std::string::npos ? Str() : Str(s.data() + end + 1, s.size() - end - 1);
  return Status();
}

Status TblPath::finalPath(Str& name, std::size_t& index) const {
  std::string const& s = path.str();
  std::size_t last = s.rfind(separator);
  if (last == std::string::npos) return currentPath(name, index, false);
  // The piece starts at the separator itself, which the constructor strips: "a/b[2]" gives b and
  // 2, and a trailing separator gives an empty name.
  return TblPath(Str(s.data() + last, s.size() - last), separator).currentPath(name, index, false);
}

Str TblPath::stripPath() const {
  Str out;
  if (path.empty()) return out.append(separator);
  TblPath rest = *this;
  for (;;) {
    std::string const& s = rest.path.str();
    std::size_t end = s.find(separator);
    std::size_t keyEnd = s.find('[');
    // A '[' past the next separator belongs to a later segment, so the key ends at the separator.
    if (keyEnd > end) keyEnd = end;
    out.append(separator).append(s.data(), keyEnd == std::string::npos ? s.size() : keyEnd);
    if (end == std::string::npos) break;
    Str next;
    rest.nextPath(next).ignore();
    rest = TblPath(next, separator);
    // A trailing separator adds no empty segment.
    if (rest.path.empty()) break;
  }
  return out;
}

Str TblPath::parent() const {
  Str out;
  TblPath rest = *this;
  for (;;) {
    std::string const& s = rest.path.str();
    std::size_t end = s.find(separator);
    if (end == std::string::npos) break;  // the last segment is left out
    Str name;
    std::size_t index = npos;
    if (rest.currentPath(name, index, false).ok())
      out.append(separator).append(name).append('[').append(std::to_string(index)).append(']');
    else
      out.append(separator).append(s.data(), end);  // kept as it was, so it stays invalid
    Str next;
    rest.nextPath(next).ignore();
    rest = TblPath(next, separator);
  }
  return out;
}

}  // namespace VX
