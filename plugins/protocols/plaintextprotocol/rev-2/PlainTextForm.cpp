#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"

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

bool cellText(Cell const& cell, bool lengthForm, Str& text) {
  if (cell.isA() == NumericCell) {
    AnalyticDouble number;
    if (cell.get(number).ok() && number.valid) {
      text = Cell::numberText(number.value);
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
