#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "base/AnalyticDouble.h"
#include "table/CellType.h"

namespace VX::plaintext {

namespace {

// Number texts are read in the classic locale, as the cell's own text reading does.
locale_t classicLocale() {
  static locale_t const locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool readsBackAs(Str const& text, double value) {
  char* end = nullptr;
  double back = strtod_l(text.data(), &end, classicLocale());
  return end == text.data() + text.size() && back == value && std::signbit(back) == std::signbit(value);
}

bool needsLengthForm(std::string const& text) {
  return text.find('\n') != std::string::npos || text.find(TableFlag) != std::string::npos ||
         text.compare(0, sizeof LengthPrefix - 1, LengthPrefix) == 0;
}

}  // namespace

Str numberText(double value) {
  Str general = Str::asString(value);
  if (!std::isfinite(value) || readsBackAs(general, value)) return general;
  // Sixteen digits were not enough: the shortest text that reads back exactly (at most 17 digits).
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Str(buffer, static_cast<std::size_t>(r.ptr - buffer));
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
