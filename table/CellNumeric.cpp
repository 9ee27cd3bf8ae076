#include "table/CellNumeric.h"

#include <climits>
#include <limits>
#include <ostream>

#include "date/Date.h"
#include "table/Cell.h"
#include "table/CellForms.h"
#include "table/CellString.h"

namespace VX {

namespace {

// Prefixes of the two exact forms, and how much of the text each one skips.
Str const& analyticPrefix() {
  static Str const prefix("[Numeric]");
  return prefix;
}

AnalyticDouble readNumber(Str const& text) {
  AnalyticDouble value;
  if (Cell::ExactPrefix.comparePrefix(text, false, 1) == 0) {
    cellforms::readHalves(text, 3, value);
  } else if (analyticPrefix().comparePrefix(text, false, 1) == 0) {
    cellforms::readHalves(text, 10, value);
  } else {
    double plain = 0.0;
    if (cellforms::readPlain(text, plain)) value = AnalyticDouble(plain);
  }
  return value;
}

int dayOfText(CellImplementation const& cell) {
  return Date(static_cast<CellString const&>(cell).getText(), Str()).julianDay();
}

}  // namespace

CellNumeric::CellNumeric(AnalyticDouble const& value) : value(value) {}
CellNumeric::CellNumeric(Str const& text) : value(readNumber(text)) {}
AnalyticDouble CellNumeric::read(Str const& text) { return readNumber(text); }
CellNumeric::~CellNumeric() = default;

bool CellNumeric::compare(Ptr<CellImplementation> const& other, bool) const {
  switch (other->isA()) {
    case NumericCell:
      return cellforms::numbersEqual(value.get(), static_cast<CellNumeric const*>(other.get())->value.get());
    case StringCell: {
      int day = dayOfText(*other);
      Date mine;
      get(mine).ignore();
      return day >= 0 && day == mine.julianDay();
    }
    default: return false;
  }
}

Ptr<CellImplementation> CellNumeric::clone() const { return makeJointPtr<CellNumeric>(value); }

std::ostream& CellNumeric::display(std::ostream& out) const {
  if (!value.isValid()) return out << "[Undefined]";
  if (cellforms::isIntegral(value.value)) return out << value.value;
  return out << cellforms::exactForm(value.value);
}

Status CellNumeric::get(Date& date) const {
  date = Date(cellforms::truncate(value.get()));
  if (date.isValid()) return Status();
  return Status::makeError("Not a valid date");
}

Status CellNumeric::get(Str& text, int precision) const {
  bool integral = cellforms::isIntegral(value.get());
  if (!value.isValid() && precision != 0)
    text = Str("NULL");
  else if (!integral && precision == -1)
    text = cellforms::exactForm(value.value);
  else if (precision > 0 && !integral)
    text = cellforms::fixedForm(value.value, precision);
  else
    text = Str::asString(value.get());
  return Status();
}

Status CellNumeric::get(bool& flag) const {
  flag = value.get() != 0.0;
  return Status();
}

Status CellNumeric::get(int& number) const {
  double v = value.get();
  number = cellforms::truncate(v);
  if (cellforms::isIntegral(v)) return Status();
  return Status::makeError("Integer not equivalent to number");
}

Status CellNumeric::get(AnalyticDouble& number) const {
  number = value;
  return Status();
}

Status CellNumeric::get(double& number) const {
  number = value.get();
  return Status();
}

Cell CellNumeric::operation(Cell const& other, Str const& op) const {
  // Made only where it is the answer: the plain message of an error status, read back as text (a text
  // cell, not an error cell).
  auto notNumeric = [] { return Cell(Status::makeError("that cell is not numeric").message(false)); };
  std::string const& o = op.str();
  // Two numbers need no status: read the other's value directly.
  CellImplementation const* impl = other.implementation().get();
  AnalyticDouble right;
  if (impl->isA() == NumericCell)
    right = static_cast<CellNumeric const*>(impl)->value;
  else if (!other.get(right).ok())
    return notNumeric();
  if (o.size() != 1) return notNumeric();
  switch (o[0]) {
    case '+': return Cell(value + right);
    case '-': return Cell(value - right);
    case '*': return Cell(value * right);
    case '/': return Cell(value / right);
    case '%': {
      int a = cellforms::truncate(value.get());
      int b = cellforms::truncate(right.get());
      // No integer remainder exists here: an invalid number, as "/" gives for a zero divisor.
      if (b == 0 || (a == INT_MIN && b == -1)) return Cell(std::numeric_limits<double>::quiet_NaN());
      return Cell(static_cast<double>(a % b));
    }
    default: return notNumeric();
  }
}

bool CellNumeric::lessThan(Ptr<CellImplementation> const& other) const {
  switch (other->isA()) {
    case NumericCell: return value.value < static_cast<CellNumeric const*>(other.get())->value.value;
    case StringCell: {
      // A text that is no date follows every number; between dates the later comes first.
      int day = dayOfText(*other);
      if (day < 0) return true;
      Date mine;
      get(mine).ignore();
      return day < mine.julianDay();
    }
    default: return false;
  }
}

}  // namespace VX
