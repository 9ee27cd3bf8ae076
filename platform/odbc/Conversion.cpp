/*
 * Copies a stored Value into an application's buffer in the C type the application asks for.
 * convert is the entry point: a null sets the indicator, character and binary types go to
 * putBytes, and the fixed-size types go to putInteger or putReal after numberOf reads the value as
 * a number. The Chunk carries state between calls for the same column, so long text can be fetched
 * in pieces and a finished column then answers SQL_NO_DATA. Range and format errors are thrown as
 * SqlError, while truncations are recorded in Diagnostics and returned as SQL_SUCCESS_WITH_INFO.
 * defaultCType and elementBytes give the C type for an SQL type and the size of one element.
 */
#include "platform/odbc/Conversion.h"

#include "platform/odbc/Text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace VX::Odbc {

// Any SQL type not listed is handed out as wide text.
SQLSMALLINT defaultCType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_BIGINT: return SQL_C_SBIGINT;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    default: return SQL_C_WCHAR;
  }
}

// Fixed-size types ignore length; for every other type, length is the element's size.
SQLLEN elementBytes(SQLSMALLINT type, SQLLEN length) {
  switch (type) {
    case SQL_C_BIT:
    case SQL_C_UTINYINT:
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: return 1;
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT: return sizeof(SQLSMALLINT);
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG: return sizeof(SQLINTEGER);
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT: return sizeof(SQLBIGINT);
    case SQL_C_FLOAT: return sizeof(SQLREAL);
    case SQL_C_DOUBLE: return sizeof(SQLDOUBLE);
    default: return length;
  }
}

namespace {

[[noreturn]] void invalidCharacter() { throw SqlError("22018", 0, "Invalid character value for the requested type."); }

[[noreturn]] void outOfRange() { throw SqlError("22003", 0, "Numeric value out of range."); }

// whole is set when integer holds the exact value; real is set in every case.
struct Number {
  bool whole = false;
  std::int64_t integer = 0;
  double real = 0;
};

Number numberOf(Value const& value) {
  Number n;
  if (value.kind == Value::Kind::Integer) {
    n.whole = true;
    n.integer = value.integer;
    n.real = static_cast<double>(value.integer);
    return n;
  }
  if (value.kind == Value::Kind::Real) {
    n.real = value.real;
    return n;
  }
  // Text loses spaces at both ends and a leading '+', which std::from_chars refuses. It counts as
  // whole only when the integer reading takes every character: "12" does, while "12.5" and
  // "99999999999999999999" (beyond int64) are read as doubles. Empty or trailing text is 22018,
  // and a double out of range is 22003.
  std::string_view text = value.text;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  char const* end = text.data() + text.size();
  auto whole = std::from_chars(text.data(), end, n.integer);
  if (!text.empty() && whole.ec == std::errc() && whole.ptr == end) {
    n.whole = true;
    n.real = static_cast<double>(n.integer);
    return n;
  }
  auto real = std::from_chars(text.data(), end, n.real);
  if (text.empty() || real.ptr != end) invalidCharacter();
  if (real.ec != std::errc()) outOfRange();
  return n;
}

template <class T>
SQLRETURN putInteger(Value const& value, SQLPOINTER target, SQLLEN* indicator, Diagnostics& diag) {
  Number n = numberOf(value);
  SQLRETURN rc = SQL_SUCCESS;
  T result;
  if (n.whole) {
    if constexpr (std::is_signed_v<T>) {
      if (n.integer < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          n.integer > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        outOfRange();
    } else {
      if (n.integer < 0 || static_cast<std::uint64_t>(n.integer) > std::numeric_limits<T>::max()) outOfRange();
    }
    result = static_cast<T>(n.integer);
  } else {
    // The upper bound 2^digits is exclusive. For SQLSMALLINT, digits is 15, so 32767.9 truncates
    // to 32767 and is taken, but 32768.0 is refused. For an unsigned type, -0.5 truncates to -0,
    // which passes the lower bound and stores 0.
    double whole = std::trunc(n.real);
    if (!std::isfinite(n.real) || whole < static_cast<double>(std::numeric_limits<T>::min()) ||
        whole >= std::ldexp(1.0, std::numeric_limits<T>::digits))
      outOfRange();
    result = static_cast<T>(whole);
    // The dropped fraction is reported as 01S07, but the value is still stored.
    if (whole != n.real) {
      diag.add("01S07", 0, "Fractional truncation.");
      rc = SQL_SUCCESS_WITH_INFO;
    }
  }
  // With no target only the indicator is written, and it still takes the type's size.
  if (target) std::memcpy(target, &result, sizeof result);
  if (indicator) *indicator = sizeof result;
  return rc;
}

template <class T>
SQLRETURN putReal(Value const& value, SQLPOINTER target, SQLLEN* indicator) {
  Number n = numberOf(value);
  double d = n.whole ? static_cast<double>(n.integer) : n.real;
  if constexpr (sizeof(T) == sizeof(float)) {
    // Only finite values beyond float's range are refused; an infinity converts to a float
    // infinity.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) outOfRange();
  }
  T result = static_cast<T>(d);
  if (target) std::memcpy(target, &result, sizeof result);
  if (indicator) *indicator = sizeof result;
  return SQL_SUCCESS;
}

// The number of bytes of `bytes` from `offset` that fit in `room`, never splitting a character.
size_t fitting(std::string const& bytes, size_t offset, size_t room, SQLSMALLINT type) {
  // Wide text is cut at a whole SQLWCHAR and before a trailing high surrogate, so a pair is never
  // split. Narrow text backs up while the first byte left out is a UTF-8 continuation byte, and
  // binary takes the whole room. Example: 7 bytes of room for wide text take 6.
  size_t remaining = bytes.size() - offset;
  if (remaining <= room) return remaining;
  size_t n = room;
  if (type == SQL_C_WCHAR) {
    n -= n % sizeof(SQLWCHAR);
    if (n >= sizeof(SQLWCHAR)) {
      SQLWCHAR last;
      std::memcpy(&last, bytes.data() + offset + n - sizeof(SQLWCHAR), sizeof last);
      if (last >= 0xD800 && last < 0xDC00) n -= sizeof(SQLWCHAR);
    }
  } else if (type == SQL_C_CHAR) {
    while (n > 0 && (static_cast<unsigned char>(bytes[offset + n]) & 0xC0) == 0x80) --n;
  }
  return n;
}

// The value whole into a wide buffer where it fits, when its text is ASCII (a number's always is), each
// character widened in place: no copy of the text is made. False, with nothing written, when it is not so.
bool putWholeAscii(Value const& value, SQLPOINTER target, SQLLEN length, SQLLEN* indicator) {
  char digits[64];
  std::string_view text;
  switch (value.kind) {
    case Value::Kind::Integer:
      text = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value.integer).ptr);
      break;
    case Value::Kind::Real: {
      // A whole number below 2^53 that ends in a digit other than 0 has no shorter text than its digits:
      // written as an integer, it is what the shortest form of the double gives, for less work.
      double const real = value.real;
      if (real > -9007199254740992.0 && real < 9007199254740992.0 && real == std::trunc(real) &&
          static_cast<std::int64_t>(real) % 10 != 0) {
        text = std::string_view(digits,
                                std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(real)).ptr);
        break;
      }
      text = std::string_view(digits, std::to_chars(digits, digits + sizeof digits, real).ptr);
      break;
    }
    case Value::Kind::Text: text = value.text; break;
    case Value::Kind::Null: return false;
  }
  // The text and a terminator must fit in whole SQLWCHARs: 8 bytes with a 2-byte SQLWCHAR hold 3
  // characters. A text too long, a null target or a non-ASCII text returns false, and putBytes
  // then cuts the text into pieces.
  if (!target || length < SQLLEN(sizeof(SQLWCHAR)) || text.size() > size_t(length) / sizeof(SQLWCHAR) - 1) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  auto* out = static_cast<unsigned char*>(target);
  for (char c : text) {
    SQLWCHAR const wide = static_cast<unsigned char>(c);
    std::memcpy(out, &wide, sizeof wide);
    out += sizeof wide;
  }
  std::memset(out, 0, sizeof(SQLWCHAR));
  // The indicator counts the text's bytes, not the terminator.
  if (indicator) *indicator = static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR));
  return true;
}

SQLRETURN putBytes(Value const& value, SQLSMALLINT type, SQLPOINTER target, SQLLEN length, SQLLEN* indicator,
                   Chunk& chunk, Diagnostics& diag) {
  if (!chunk.started && type == SQL_C_WCHAR && putWholeAscii(value, target, length, indicator)) {
    // Read whole: a further call for the column has no more data.
    chunk.started = chunk.finished = true;
    return SQL_SUCCESS;
  }
  if (!chunk.started) {
    chunk.started = true;
    chunk.offset = 0;
    // The first call converts the whole text once into chunk.bytes; later calls copy onward from
    // chunk.offset.
    std::string text = value.asText();
    if (type == SQL_C_WCHAR) {
      WText wide = widen(text);
      chunk.bytes.assign(reinterpret_cast<char const*>(wide.data()), wide.size() * sizeof(SQLWCHAR));
    } else {
      chunk.bytes = std::move(text);
    }
  } else if (chunk.offset >= chunk.bytes.size()) {
    return SQL_NO_DATA;
  }
  size_t terminator = type == SQL_C_WCHAR ? sizeof(SQLWCHAR) : type == SQL_C_CHAR ? 1 : 0;
  size_t remaining = chunk.bytes.size() - chunk.offset;
  // The indicator gives the bytes left before this piece, so it shrinks from call to call.
  if (indicator) *indicator = static_cast<SQLLEN>(remaining);
  // A buffer too small for the terminator gets room 0, so nothing is copied or written.
  size_t room = length > 0 && static_cast<size_t>(length) >= terminator ? static_cast<size_t>(length) - terminator : 0;
  size_t n = target ? fitting(chunk.bytes, chunk.offset, room, type) : 0;
  if (target && static_cast<size_t>(length) >= terminator && length > 0) {
    std::memcpy(target, chunk.bytes.data() + chunk.offset, n);
    std::memset(static_cast<char*>(target) + n, 0, terminator);
  }
  chunk.offset += n;
  // Example: 10 bytes of wide text into a 6-byte buffer copy 4 bytes plus a terminator, set the
  // indicator to 10 and warn 01004. The next call reports 6 and continues at offset 4.
  if (n < remaining) {
    diag.add("01004", 0, "String data, right truncated.");
    return SQL_SUCCESS_WITH_INFO;
  }
  return SQL_SUCCESS;
}

}  // namespace

SQLRETURN convert(Value const& value, SQLSMALLINT type, SQLPOINTER target, SQLLEN length, SQLLEN* indicator,
                  Chunk& chunk, Diagnostics& diag) {
  // Once a column is read whole, further calls with the same chunk return SQL_NO_DATA.
  if (chunk.finished) return SQL_NO_DATA;
  bool chunked = type == SQL_C_CHAR || type == SQL_C_WCHAR || type == SQL_C_BINARY;
  if (value.isNull()) {
    if (!indicator) throw SqlError("22002", 0, "Indicator variable required but not supplied.");
    *indicator = SQL_NULL_DATA;
    chunk.finished = true;
    return SQL_SUCCESS;
  }
  if (chunked) return putBytes(value, type, target, length, indicator, chunk, diag);
  // Fixed-size types are delivered in one call, so the chunk is marked finished before converting.
  chunk.finished = true;
  switch (type) {
    case SQL_C_BIT:
    // SQL_C_BIT shares unsigned char's range, so any value from 0 to 255 is stored as it is.
    case SQL_C_UTINYINT: return putInteger<unsigned char>(value, target, indicator, diag);
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: return putInteger<signed char>(value, target, indicator, diag);
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return putInteger<SQLSMALLINT>(value, target, indicator, diag);
    case SQL_C_USHORT: return putInteger<SQLUSMALLINT>(value, target, indicator, diag);
    case SQL_C_LONG:
    case SQL_C_SLONG: return putInteger<SQLINTEGER>(value, target, indicator, diag);
    case SQL_C_ULONG: return putInteger<SQLUINTEGER>(value, target, indicator, diag);
    case SQL_C_SBIGINT: return putInteger<SQLBIGINT>(value, target, indicator, diag);
    case SQL_C_UBIGINT: return putInteger<SQLUBIGINT>(value, target, indicator, diag);
    case SQL_C_FLOAT: return putReal<SQLREAL>(value, target, indicator);
    case SQL_C_DOUBLE: return putReal<SQLDOUBLE>(value, target, indicator);
    default:
      // An unoffered type leaves the chunk unfinished, as it was on entry.
      chunk.finished = false;
      throw SqlError("07006", 0,
                     "Restricted data type attribute violation: C type " + std::to_string(type) + " is not offered.");
  }
}

}  // namespace VX::Odbc
