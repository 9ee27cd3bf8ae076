/*
 * Turns the statement's bare numbers into Value and gives any Value back as text.
 */
#include "platform/odbc/Value.h"

#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Text.h"

#include <charconv>

namespace VX::Odbc {

// Only digits with no '.', 'e' or 'E' try the exact path, and from_chars must then use the whole
// string. "9223372036854775808" is out of range for std::int64_t, so it falls through and becomes
// a double.
Value Value::ofNumber(std::string const& digits) {
  if (digits.find_first_of(".eE") == std::string::npos) {
    std::int64_t i = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), i);
    if (result.ec == std::errc() && result.ptr == digits.data() + digits.size()) return ofInteger(i);
  }
  // from_chars ignores the process locale, which a host may have changed.
  double d = 0;
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), d);
  // Only an out-of-range double such as "1e999" reaches this, and it is reported as arithmetic
  // overflow with state 22003.
  if (result.ec != std::errc())
    throw SqlError("22003", 8115, "Arithmetic overflow error converting " + digits + " to data type float.");
  return ofReal(d);
}

std::string Value::asText() const {
  switch (kind) {
    // Null reads as empty text, the same as an empty string.
    case Kind::Null: return {};
    case Kind::Integer: return numberText(integer);
    case Kind::Real: return numberText(real);
    case Kind::Text: return text;
  }
  // Reached only for a kind outside the four the enum lists.
  return {};
}

}  // namespace VX::Odbc
