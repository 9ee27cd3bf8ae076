#pragma once
// Case folding shared by Str and Status inside the Base library (not exported).
// Only a to z fold (the classic locale); every other byte, 0x80 to 0xFF included, maps to itself.

#include <cstddef>

namespace VX::detail {

// Upper-cased byte of c, as a signed 8-bit number: the case-insensitive order compares these.
inline signed char upperSigned(char c) noexcept {
  return static_cast<signed char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

// True when a sorts before b ignoring case: upper-cased bytes compared as signed numbers, a proper
// prefix first.
bool noCaseLess(char const* a, std::size_t na, char const* b, std::size_t nb) noexcept;

// True when the first n bytes of a and b agree ignoring case.
bool noCaseEqual(char const* a, char const* b, std::size_t n) noexcept;

}  // namespace VX::detail
