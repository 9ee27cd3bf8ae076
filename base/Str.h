#pragma once
// Str: the text value of every interface. A thin value type over one std::string that holds any bytes
// (UTF-8 for text); comparison with or without case, prefix test, integer reading, number formatting.

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <utility>

#include "include/Export.h"

namespace VX {

class VX_EXPORT Str final {
public:
  Str() noexcept = default;
  // Bytes up to the first NUL; a null pointer gives the empty text.
  Str(char const* text) : text_(text ? text : "") {}
  Str(char const* bytes, std::size_t length) : text_(bytes, length) {}
  Str(std::string const& text) : text_(text) {}
  Str(std::string&& text) noexcept : text_(std::move(text)) {}
  Str(Str const& other) = default;
  Str(Str&& other) noexcept = default;
  Str& operator=(Str const& other) = default;
  Str& operator=(Str&& other) noexcept = default;
  // Not virtual: nothing derives from Str, and a vtable pointer in every cell text is dead weight.
  ~Str() = default;

  // NUL-terminated bytes, valid until the object changes or dies; data() and get() are the same.
  char const* data() const noexcept { return text_.c_str(); }
  char const* get() const noexcept { return text_.c_str(); }
  std::uint64_t size() const noexcept { return text_.size(); }
  bool empty() const noexcept { return text_.empty(); }
  // The underlying bytes, for code that streams or parses without copying.
  std::string const& str() const noexcept { return text_; }

  // Case-sensitive: memcmp's sign over the common length, then the shorter first.
  // Ignoring case: exactly -1, 0 or 1, comparing upper-cased bytes as signed 8-bit numbers.
  int compare(Str const& other, bool ignoreCase) const noexcept {
    return ignoreCase ? compareNoCase(other)
                      : compareBytes(text_.data(), text_.size(), other.text_.data(), other.text_.size());
  }
  bool operator==(Str const& other) const noexcept { return text_ == other.text_; }
  bool operator==(char const* other) const noexcept { return text_ == (other ? other : ""); }
  bool operator<(Str const& other) const noexcept { return compare(other, false) < 0; }

  // 0 when this text is a prefix of other; -1 when either is empty, this is shorter than
  // minimumLength or longer than other; otherwise the comparison with other's first size() bytes.
  int comparePrefix(Str const& other, bool ignoreCase, std::size_t minimumLength = 1) const noexcept;

  // Concatenation. An rvalue left side is extended in place, so a + b + c copies each piece once.
  friend Str operator+(Str const& a, Str const& b) {
    Str r;
    r.text_.reserve(a.text_.size() + b.text_.size());
    r.text_.append(a.text_).append(b.text_);
    return r;
  }
  friend Str operator+(Str&& a, Str const& b) { return std::move(a.append(b)); }
  friend Str operator+(Str const& a, char const* b) { return Str(a).append(b); }
  friend Str operator+(Str&& a, char const* b) { return std::move(a.append(b)); }

  // Appends and returns a copy of the result (as the interface has always done). Loops that build a
  // text should use append(), which returns a reference and copies nothing.
  Str operator+=(Str const& other) {
    text_.append(other.text_);
    return *this;
  }
  Str& append(Str const& other) {
    text_.append(other.text_);
    return *this;
  }
  Str& append(std::string const& other) {
    text_.append(other);
    return *this;
  }
  Str& append(char const* text) {
    if (text) text_.append(text);
    return *this;
  }
  Str& append(char const* bytes, std::size_t length) {
    text_.append(bytes, length);
    return *this;
  }
  Str& append(char c) {
    text_.push_back(c);
    return *this;
  }

  // Decimal text of an integer; a double as a stream writes it with precision 16 in general format.
  static const Str asString(int value);
  static const Str asString(double value);

  // Reads an optional "-" and decimal digits into value and returns the unread rest. When no digit
  // follows (or the number does not fit in an int) value is 0 and the whole text is returned.
  Str readInteger(int& value) const;

private:
  static int compareBytes(char const* a, std::size_t na, char const* b, std::size_t nb) noexcept {
    std::size_t n = na < nb ? na : nb;
    if (n != 0) {
      int c = std::memcmp(a, b, n);
      if (c != 0) return c;
    }
    return na < nb ? -1 : (na > nb ? 1 : 0);
  }
  int compareNoCase(Str const& other) const noexcept;

  std::string text_;
};

// Writes the text as a std::string is written: the stream's width and fill apply.
VX_EXPORT std::ostream& operator<<(std::ostream& out, Str const& text);

}  // namespace VX
