/*
 * Converts text between the driver's UTF-8 strings and the UTF-16 SQLWCHAR units of the ODBC
 * calls, and copies results into the caller's buffers. narrow and widen go through code points:
 * appendUtf8 encodes them, and nextUtf8 decodes them with U+FFFD for anything malformed. copyOut,
 * copyOutBytes and their SQLSMALLINT forms all report the full length, write as much as fits with
 * a terminator, and return whether the text fitted whole. The rest folds ASCII case and writes
 * numbers as their shortest text.
 */
#include "platform/odbc/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace VX::Odbc {

namespace {

// The range picks 1 to 4 bytes. For example, U+00E9 becomes 0xC0|0x03 and 0x80|0x29, which is 0xC3
// 0xA9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `i`; malformed bytes read as U+FFFD so that nothing is silently dropped.
char32_t nextUtf8(std::string_view text, size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int extra = 0;
  char32_t c = 0;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The last continuation byte sits at i + extra, so it must be a valid index. A sequence cut off
  // by the end of the text reads as U+FFFD.
  if (i + extra >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    auto n = static_cast<unsigned char>(text[i + k]);
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is read again as the
      // start of the next character.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += extra + 1;
  if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return 0xFFFD;
  return c;
}

}  // namespace

std::string narrow(SQLWCHAR const* text, SQLLEN length) {
  std::string out;
  if (!text) return out;
  // Counts units up to the terminating zero, without the zero itself.
  if (length == SQL_NTS) {
    length = 0;
    while (text[length]) ++length;
  }
  if (length < 0) return out;
  out.reserve(static_cast<size_t>(length));
  for (SQLLEN i = 0; i < length; ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one makes one code point. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. A lone surrogate becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string narrowBytes(SQLCHAR const* text, SQLLEN length) {
  if (!text) return {};
  if (length == SQL_NTS) return std::string(reinterpret_cast<char const*>(text));
  if (length < 0) return {};
  return std::string(reinterpret_cast<char const*>(text), static_cast<size_t>(length));
}

WText widen(std::string_view text) {
  WText out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = nextUtf8(text, i);
    // The reverse of narrow's pairing: 0x1F600 becomes D83D DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<SQLWCHAR>(0xD800 + (c >> 10));
      out += static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<SQLWCHAR>(c);
    }
  }
  return out;
}

bool copyOut(std::string_view text, SQLWCHAR* buffer, SQLLEN capacity, SQLLEN* lengthOut) {
  WText wide = widen(text);
  // The length reported is that of the whole text, even when the buffer cuts it, so the caller can
  // size a second call.
  if (lengthOut) *lengthOut = static_cast<SQLLEN>(wide.size());
  if (!buffer) return true;
  // Without room even for the terminator nothing is written, and only an empty text counts as
  // fitted.
  if (capacity <= 0) return wide.empty();
  // With capacity 4 and 6 units of text, 3 units and the terminator are written and the result is
  // false.
  size_t n = std::min(wide.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, wide.data(), n * sizeof(SQLWCHAR));
  buffer[n] = 0;
  return n == wide.size();
}

bool copyOutBytes(std::string_view text, SQLPOINTER buffer, SQLLEN bytes, SQLLEN* lengthOut) {
  WText wide = widen(text);
  if (lengthOut) *lengthOut = static_cast<SQLLEN>(wide.size() * sizeof(SQLWCHAR));
  if (!buffer) return true;
  if (bytes < static_cast<SQLLEN>(sizeof(SQLWCHAR))) return wide.empty();
  // Bytes are rounded down to whole units, and one unit is kept for the terminator. For example, 7
  // bytes give 3 units and room for 2.
  size_t room = static_cast<size_t>(bytes) / sizeof(SQLWCHAR) - 1;
  size_t n = std::min(wide.size(), room);
  auto* out = static_cast<SQLWCHAR*>(buffer);
  std::memcpy(out, wide.data(), n * sizeof(SQLWCHAR));
  out[n] = 0;
  return n == wide.size();
}

bool copyOutSmall(std::string_view text, SQLWCHAR* buffer, SQLSMALLINT capacity, SQLSMALLINT* lengthOut) {
  SQLLEN full = 0;
  bool whole = copyOut(text, buffer, capacity, &full);
  // The clamp keeps a long text's length from wrapping into a negative SQLSMALLINT.
  if (lengthOut) *lengthOut = static_cast<SQLSMALLINT>(std::min<SQLLEN>(full, MaxSmallChars));
  return whole;
}

bool copyOutBytesSmall(std::string_view text, SQLPOINTER buffer, SQLSMALLINT bytes, SQLSMALLINT* lengthOut) {
  SQLLEN full = 0;
  bool whole = copyOutBytes(text, buffer, bytes, &full);
  if (lengthOut) *lengthOut = static_cast<SQLSMALLINT>(std::min<SQLLEN>(full, MaxSmallBytes));
  return whole;
}

std::string foldCase(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change, so the bytes of UTF-8 sequences pass through untouched.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string numberText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string numberText(std::int64_t value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace VX::Odbc
