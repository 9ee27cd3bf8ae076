#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"

#include <string>
#include <string_view>

#include "base/AnalyticDouble.h"
#include "table/CellType.h"
#include "table/TableWalk.h"

namespace VX::plaintext {

namespace {

// Read byte by byte: a library search loads whole vectors from the text's start, and past a short text's
// last byte those reach the next cell's memory, a second miss for each cell.
bool needsLengthForm(std::string_view bytes) {
  constexpr std::size_t flag = sizeof TableFlag - 1;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\n') return true;
    if (bytes[k] == TableFlag[0] && bytes.substr(k, flag) == TableFlag) return true;
  }
  return bytes.starts_with(LengthPrefix);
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
      char digits[Cell::NumberTextRoom];
      out.append(digits, Cell::numberText(number.value, digits));
      return true;
    }
    case StringCell:
    case ErrorCell: {
      Cell::TextOf const held = cell.textOf();
      std::string const& text = held->str();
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

bool cellTextLength(Cell const& cell, bool lengthForm, bool exact, std::size_t& length, std::size_t& held) {
  held = 0;
  switch (cell.isA()) {
    case NumericCell: {
      AnalyticDouble const number = cell.number();
      if (!number.valid) break;
      if (!exact) {
        length = Cell::NumberTextRoom;
        return true;
      }
      char digits[Cell::NumberTextRoom];
      length = Cell::numberText(number.value, digits);
      return true;
    }
    case StringCell:
    case ErrorCell: {
      Cell::TextOf const text = cell.textOf();
      held = length = text->size();
      if (lengthForm && (!exact || needsLengthForm(text->str())))
        length += sizeof LengthPrefix + TablePathCount::digits(held);  // the prefix, the length and a blank
      return true;
    }
    default: break;
  }
  Str text;
  if (!cellText(cell, lengthForm, text)) return false;
  length = text.size();
  return true;
}

}  // namespace VX::plaintext
