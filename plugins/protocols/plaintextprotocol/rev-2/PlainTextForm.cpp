#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/AnalyticDouble.h"
#include "table/CellType.h"

namespace VX::plaintext {

namespace {

bool needsLengthForm(std::string const& text) {
  return text.find('\n') != std::string::npos || text.find(TableFlag) != std::string::npos ||
         text.compare(0, sizeof LengthPrefix - 1, LengthPrefix) == 0;
}

}  // namespace

Str numberText(double value) {
  if (!std::isfinite(value)) return Str::asString(value);
  // The general form with 16 significant digits (as printf's %.16g writes it), when it reads back exactly.
  char buffer[40];
  auto general = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  double back = 0;
  auto read = std::from_chars(buffer, general.ptr, back);
  if (read.ec == std::errc() && back == value && std::signbit(back) == std::signbit(value))
    return Str(buffer, static_cast<std::size_t>(general.ptr - buffer));
  // Sixteen digits were not enough: the shortest text that reads back exactly (17 digits at most).
  auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Str(buffer, static_cast<std::size_t>(shortest.ptr - buffer));
}

bool cellText(Cell const& cell, bool lengthForm, Str& text) {
  if (cell.isA() == NumericCell) {
    AnalyticDouble number;
    if (cell.get(number).ok() && number.valid) {
      text = numberText(number.value);
      return true;
    }
  }
  if (!cell.get(text, 0).ok()) return false;
  if (lengthForm && needsLengthForm(text.str())) {
    Str framed(LengthPrefix);
    framed.append(std::to_string(text.size())).append(' ').append(text);
    text = std::move(framed);
  }
  return true;
}

}  // namespace VX::plaintext
