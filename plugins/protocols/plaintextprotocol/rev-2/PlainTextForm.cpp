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

bool appendCellText(Cell const& cell, bool lengthForm, std::string& out) {
  // The usual kinds are read straight from the cell's value; the rest as cellText gives them.
  switch (cell.isA()) {
    case NumericCell: {
      AnalyticDouble const number = cell.number();
      if (!number.valid) break;
      out.append(Cell::numberText(number.value).str());
      return true;
    }
    case StringCell:
    case ErrorCell: {
      std::string const& text = cell.textOf()->str();
      if (lengthForm && needsLengthForm(text)) break;
      out.append(text);
      return true;
    }
    default: break;
  }
  Str text;
  if (!cellText(cell, lengthForm, text)) return false;
  out.append(text.str());
  return true;
}

}  // namespace VX::plaintext
