#pragma once
// Text helpers of the driver: UTF-8 inside, UTF-16 SQLWCHAR at the ODBC boundary, ASCII case folding as the
// database compares names, and the shortest text of a number.
#include "platform/odbc/OdbcApi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace VX::Odbc {

// UTF-16 text as it crosses the ODBC boundary.
using WText = std::basic_string<SQLWCHAR>;

// A wide argument of `length` characters (SQL_NTS: up to the terminating zero) as UTF-8.
std::string narrow(SQLWCHAR const* text, SQLLEN length);
// A narrow argument of `length` bytes (SQL_NTS: up to the terminating zero).
std::string narrowBytes(SQLCHAR const* text, SQLLEN length);
WText widen(std::string_view text);

// Copies `text` into a caller's wide buffer of `capacity` characters, always terminated when there is room.
// Returns true when it fitted whole.
bool copyOut(std::string_view text, SQLWCHAR* buffer, SQLLEN capacity, SQLLEN* lengthOut);
// The same for a buffer sized in bytes (the attribute calls); the length reported is in bytes.
bool copyOutBytes(std::string_view text, SQLPOINTER buffer, SQLLEN bytes, SQLLEN* lengthOut);

// The same for the calls that report the length as an SQLSMALLINT. No buffer such a length can size holds more
// than MaxSmallChars characters (MaxSmallBytes bytes) and its terminator, so a longer text always arrives cut
// (false) and its length reads as that most: never negative or wrapped, and one terminator more still sizes a
// buffer.
inline constexpr SQLSMALLINT MaxSmallChars = 32766;
inline constexpr SQLSMALLINT MaxSmallBytes = 32764;
bool copyOutSmall(std::string_view text, SQLWCHAR* buffer, SQLSMALLINT capacity, SQLSMALLINT* lengthOut);
bool copyOutBytesSmall(std::string_view text, SQLPOINTER buffer, SQLSMALLINT bytes, SQLSMALLINT* lengthOut);

std::string foldCase(std::string_view text);
bool sameNoCase(std::string_view a, std::string_view b);

// The shortest decimal text that reads back as the same number.
std::string numberText(double value);
std::string numberText(std::int64_t value);

}  // namespace VX::Odbc
