#pragma once
// UTF-8 to and from the UTF-16 that the driver manager's wide entry points take (SQLWCHAR), whatever the
// process locale. Bytes that are not UTF-8 become '?', one per byte; an unpaired surrogate becomes '?'.
#include <cstddef>
#include <string>

#include "base/Str.h"

namespace VX::Utf16 {

std::u16string widen(Str const& text);
// Appends the wide form of length bytes at text.
void append(std::u16string& out, char const* text, std::size_t length);
Str narrow(char16_t const* text, std::size_t length);
// Up to the first NUL.
Str narrow(char16_t const* text);

}  // namespace VX::Utf16
