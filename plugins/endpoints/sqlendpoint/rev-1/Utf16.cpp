/*
 * Converts UTF-8 bytes to UTF-16 units and back by decoding and encoding each sequence directly,
 * with no locale involved. Malformed bytes and lone surrogates turn into '?' instead of failing
 * the call.
 */
#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"

namespace VX::Utf16 {

std::u16string widen(Str const& text) {
  std::u16string out;
  // The byte count is always enough: each byte yields at most one unit, and a four-byte sequence
  // yields only two.
  out.reserve(text.str().size());
  append(out, text.str().data(), text.str().size());
  return out;
}

void append(std::u16string& out, char const* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // A run of ASCII, the usual text, widens byte for byte.
      std::size_t end = i + 1;
      while (end < n && static_cast<unsigned char>(s[end]) < 0x80) ++end;
      out.append(s + i, s + end);
      i = end;
      continue;
    }
    char32_t c;
    std::size_t extra;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    // Stray continuation bytes and leads of 0xF5 and above also become '?'.
    if (b >= 0xC2 && b < 0xE0) {
      c = b & 0x1F;
      extra = 1;
    } else if (b >= 0xE0 && b < 0xF0) {
      c = b & 0x0F;
      extra = 2;
    } else if (b >= 0xF0 && b < 0xF5) {
      c = b & 0x07;
      extra = 3;
    } else {
      out.push_back(u'?');
      ++i;
      continue;
    }
    // The last continuation byte sits at i + extra, so it must be below n.
    bool good = i + extra < n;  // the continuation bytes are all there
    for (std::size_t k = 1; good && k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80)
        good = false;
      else
        c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    if (good &&
        ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)))
      good = false;
    // Only the lead byte is consumed, so the bytes after it are examined again as new sequences.
    // "bad\xFF" becomes "bad?".
    if (!good) {
      out.push_back(u'?');
      ++i;
      continue;
    }
    // Code points above the BMP become a surrogate pair. For U+1F600, c - 0x10000 = 0xF600 gives
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += extra + 1;
  }
}

std::string_view narrow(std::string& buffer, char16_t const* text, std::size_t length) {
  // At most three bytes a unit (a pair of units makes four), written in place; the buffer only grows.
  if (buffer.size() < length * 3) buffer.resize(length * 3);
  char* const start = buffer.data();
  char* p = start;
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
      continue;
    }
    // A high surrogate followed by a low one joins into one code point and consumes both units.
    // Any other surrogate becomes '?', which is then written as one byte.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = U'?';
    }
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return std::string_view(start, static_cast<std::size_t>(p - start));
}

// Uses a fresh buffer on each call, so the text is copied out into the returned Str.
Str narrow(char16_t const* text, std::size_t length) {
  std::string buffer;
  std::string_view const narrowed = narrow(buffer, text, length);
  return Str(narrowed.data(), narrowed.size());
}

// text must end with a NUL unit, which is not included in the result.
Str narrow(char16_t const* text) {
  std::size_t length = 0;
  while (text[length]) ++length;
  return narrow(text, length);
}

}  // namespace VX::Utf16
