/*
 * Converts between UTF-8 bytes and wide strings one code point per wchar_t, ignoring the locale
 * argument. Bytes that start no valid sequence become '?', and wide values that are not Unicode
 * scalar values become the fallback, or '?' when that is not one either.
 */
#include <cstdint>

#include "environment/Environment.h"

namespace VX {

namespace {

// Length of the UTF-8 sequence at text and its code point; 0 when the bytes there are not UTF-8 (stray
// continuation, overlong form, surrogate, beyond U+10FFFF, or cut short).
std::size_t decode(unsigned char const* text, char32_t& code) {
  unsigned char lead = text[0];
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating NUL
    code = (code << 6) | (text[i] & 0x3F);
  }
  // E0 80 80 decodes to 0, below the three-byte minimum 0x800, so this overlong form is rejected;
  // F4 90 80 80 decodes to 0x110000 and is rejected as too large.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool isScalar(std::uint32_t code) { return code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

void encode(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::wstring Environment::ToWide(char const* text, std::locale const&) {
  std::wstring wide;
  if (!text) return wide;
  auto const* bytes = reinterpret_cast<unsigned char const*>(text);
  while (*bytes) {
    char32_t code = 0;
    std::size_t length = decode(bytes, code);
    // A rejected sequence costs only its first byte, so the bytes after it are tried again as
    // leads, and each stray continuation byte gives its own '?'.
    if (length == 0) {
      wide.push_back(L'?');
      ++bytes;
    } else {
      wide.push_back(static_cast<wchar_t>(code));
      bytes += length;
    }
  }
  return wide;
}

std::string Environment::ToNarrow(wchar_t const* text, wchar_t defaultChar, std::locale const&) {
  std::string narrow;
  if (!text) return narrow;
  std::uint32_t fallback = static_cast<std::uint32_t>(defaultChar);
  if (!isScalar(fallback)) fallback = '?';
  for (; *text; ++text) {
    std::uint32_t code = static_cast<std::uint32_t>(*text);
    encode(isScalar(code) ? code : fallback, narrow);
  }
  return narrow;
}

Str Environment::CompanyName() { return "Morvane Software"; }

}  // namespace VX
