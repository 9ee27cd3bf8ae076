#include "platform/odbc/NameFilter.h"

#include "platform/odbc/Text.h"

namespace VX::Odbc {

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether the whole name matches the whole pattern. On a mismatch the last "%" seen takes one more character of
// the name and matching resumes after it: returning to earlier "%"s never finds a match that this misses.
bool match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pattern.size()) {
      if (pattern[p] == '_') {
        ++p;
        ++n;
        while (n < name.size() && continuation(name[n])) ++n;
        continue;
      }
      char literal = pattern[p] == '\\' && p + 1 < pattern.size() ? pattern[p + 1] : pattern[p];
      size_t width = pattern[p] == '\\' && p + 1 < pattern.size() ? 2 : 1;
      if (literal == name[n]) {
        p += width;
        ++n;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    ++starN;
    while (starN < name.size() && continuation(name[starN])) ++starN;
    n = starN;
    p = starP;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

}  // namespace

NameFilter NameFilter::pattern(std::optional<std::string> const& text) {
  NameFilter filter;
  if (!text) return filter;
  filter.any_ = false;
  std::string folded = foldCase(*text);
  // A trailing lone escape stands for itself.
  for (size_t i = 0; i < folded.size(); ++i) {
    if (folded[i] == '\\') {
      filter.pattern_ += '\\';
      filter.pattern_ += i + 1 < folded.size() ? folded[++i] : '\\';
    } else {
      filter.pattern_ += folded[i];
    }
  }
  return filter;
}

NameFilter NameFilter::exactly(std::string_view name) {
  NameFilter filter;
  filter.any_ = false;
  for (char c : foldCase(name)) {
    if (c == '%' || c == '_' || c == '\\') filter.pattern_ += '\\';
    filter.pattern_ += c;
  }
  return filter;
}

bool NameFilter::matches(std::string_view name) const { return any_ || match(pattern_, foldCase(name)); }

}  // namespace VX::Odbc
