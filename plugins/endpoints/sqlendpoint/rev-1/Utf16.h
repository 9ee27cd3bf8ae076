#pragma once
// UTF-8 to and from the UTF-16 that the driver manager's wide entry points take (SQLWCHAR), whatever the
// process locale. Bytes that are not UTF-8 become '?', one per byte; an unpaired surrogate becomes '?'.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/Str.h"

namespace VX::Utf16 {

std::u16string widen(Str const& text);
// Appends the wide form of length bytes at text.
void append(std::u16string& out, char const* text, std::size_t length);
Str narrow(char16_t const* text, std::size_t length);
// The same in buffer, which only grows, so that a reader narrowing value after value allocates nothing anew;
// valid until the buffer's next use.
std::string_view narrow(std::string& buffer, char16_t const* text, std::size_t length);
// Up to the first NUL.
Str narrow(char16_t const* text);

}  // namespace VX::Utf16
