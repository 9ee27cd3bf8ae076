/*
 * Implements numeric cells. Every rule is a static taking the number as an argument, so numbers
 * held inline by a cell and CellNumeric objects share one equality, order, display, conversion and
 * arithmetic. readNumber parses text by trying the exact form, then the "[Numeric]" form, then a
 * plain decimal. Numbers meet numbers by value and texts by date. Arithmetic maps the operator
 * text once through operatorOf, then apply does the work.
 */
#include "table/CellNumeric.h"

#include <climits>
#include <limits>
#include <ostream>

#include "date/Date.h"
#include "table/Cell.h"
#include "table/CellForms.h"

namespace VX {

namespace {

// Prefixes of the two exact forms, and how much of the text each one skips.
Str const& analyticPrefix() {
  static Str const prefix("[Numeric]");
  return prefix;
}

AnalyticDouble readNumber(Str const& text) {
  AnalyticDouble value;
  // A reader that fails leaves value as default-constructed, so unreadable text yields the unset
  // number.
  if (Cell::ExactPrefix.comparePrefix(text, false, 1) == 0) {
    cellforms::readHalves(text, 3, value);
  } else if (analyticPrefix().comparePrefix(text, false, 1) == 0) {
    // Start 10 passes the nine-character prefix and one more character; readHalves then skips any
    // further white space.
    cellforms::readHalves(text, 10, value);
  } else {
    double plain = 0.0;
    if (cellforms::readPlain(text, plain)) value = AnalyticDouble(plain);
  }
  return value;
}

// A text that is no date gives a negative day, which equal and less test for.
int dayOfText(Str const& text) { return Date(text, Str()).julianDay(); }

int dayOfNumber(AnalyticDouble const& value) {
  Date date;
  // The status is dropped: dateOf stores the date even when it is invalid, so its day is returned
  // either way.
  CellNumeric::dateOf(value, date).ignore();
  return date.julianDay();
}

// Made only where it is the answer: the plain message of an error status, read back as text (a text
// cell, not an error cell).
Cell notNumeric() { return Cell(Status::makeError("that cell is not numeric").message(false)); }

}  // namespace

CellNumeric::CellNumeric(AnalyticDouble const& value) : value(value) {}
CellNumeric::CellNumeric(Str const& text) : value(readNumber(text)) {}
AnalyticDouble CellNumeric::read(Str const& text) { return readNumber(text); }
CellNumeric::~CellNumeric() = default;

// ignoreCase has no meaning for numbers and is ignored in both equality paths.
bool CellNumeric::compare(Ptr<CellImplementation> const& other, bool) const { return equal(value, Cell(other)); }
bool CellNumeric::compareCell(Cell const& other, bool) const { return equal(value, other); }
bool CellNumeric::lessThan(Ptr<CellImplementation> const& other) const { return less(value, Cell(other)); }
bool CellNumeric::lessThanCell(Cell const& other) const { return less(value, other); }

Ptr<CellImplementation> CellNumeric::clone() const { return makeJointPtr<CellNumeric>(value); }

std::ostream& CellNumeric::display(std::ostream& out) const { return show(value, out); }
Status CellNumeric::get(Date& date) const { return dateOf(value, date); }
Status CellNumeric::get(Str& text, int precision) const { return textOf(value, text, precision); }

Status CellNumeric::get(bool& flag) const {
  // A NaN is unequal to 0.0 and so reads as true.
  flag = value.get() != 0.0;
  return Status();
}

Status CellNumeric::get(int& number) const { return integerOf(value, number); }

Status CellNumeric::get(AnalyticDouble& number) const {
  number = value;
  return Status();
}

Status CellNumeric::get(double& number) const {
  number = value.get();
  return Status();
}

Cell CellNumeric::operation(Cell const& other, Str const& op) const { return operate(value, other, operatorOf(op)); }

bool CellNumeric::equal(AnalyticDouble const& value, Cell const& other) {
  switch (other.isA()) {
    // Within one unit in the last place counts as equal, so tiny rounding differences do not split
    // values.
    case NumericCell: return cellforms::numbersEqual(value.get(), other.number().get());
    case StringCell: {
      int day = dayOfText(*other.textOf());
      // A number equals a text only when the text reads as a date with the same Julian day as the
      // date the truncated number makes.
      return day >= 0 && day == dayOfNumber(value);
    }
    default: return false;
  }
}

bool CellNumeric::less(AnalyticDouble const& value, Cell const& other) {
  switch (other.isA()) {
    // Order uses the raw doubles without the equality tolerance; a NaN is never less, nor is
    // anything less than it.
    case NumericCell: return value.value < other.number().value;
    case StringCell: {
      // A text that is no date follows every number; between dates the later comes first.
      int day = dayOfText(*other.textOf());
      if (day < 0) return true;
      return day < dayOfNumber(value);
    }
    // A number is never less than an empty, table or error cell, and never equal to one.
    default: return false;
  }
}

std::ostream& CellNumeric::show(AnalyticDouble const& value, std::ostream& out) {
  if (!value.isValid()) return out << "[Undefined]";
  if (cellforms::isIntegral(value.value)) return out << value.value;
  return out << cellforms::exactForm(value.value);
}

Status CellNumeric::dateOf(AnalyticDouble const& value, Date& date) {
  // Out-of-range numbers truncate to INT_MIN, which Date then judges like any other day.
  date = Date(cellforms::truncate(value.get()));
  if (date.isValid()) return Status();
  return Status::makeError("Not a valid date");
}

Status CellNumeric::textOf(AnalyticDouble const& value, Str& text, int precision) {
  bool integral = cellforms::isIntegral(value.get());
  // The cases in order: for 2.5, precision 3 gives fixedForm "2.500" and precision -1 the exact
  // form. An integral 3.0 always goes to Str::asString, whatever the precision. An unset number
  // gives "NULL" unless the precision is 0.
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

Status CellNumeric::integerOf(AnalyticDouble const& value, int& number) {
  double v = value.get();
  // number is set even when the status is an error: 2.7 stores 2 and reports that it is not
  // equivalent.
  number = cellforms::truncate(v);
  if (cellforms::isIntegral(v)) return Status();
  return Status::makeError("Integer not equivalent to number");
}

CellNumeric::Operator CellNumeric::operatorOf(Str const& op) noexcept {
  std::string const& o = op.str();
  // Only single-character texts name an operator; "+=" or an empty text is Other.
  if (o.size() != 1) return Operator::Other;
  switch (o[0]) {
    case '+': return Operator::Plus;
    case '-': return Operator::Minus;
    case '*': return Operator::Times;
    case '/': return Operator::Divide;
    case '%': return Operator::Remainder;
    default: return Operator::Other;
  }
}

Cell CellNumeric::operate(AnalyticDouble const& value, Cell const& other, Operator op) {
  AnalyticDouble right;
  // A cell without an inline number must convert through get; any kind whose get(AnalyticDouble)
  // fails gives the not-numeric text cell.
  if (other.inlineNumber())
    right = other.number();
  else if (!other.get(right).ok())
    return notNumeric();
  return apply(value, right, op);
}

Cell CellNumeric::apply(AnalyticDouble const& left, AnalyticDouble const& right, Operator op) {
  switch (op) {
    case Operator::Plus: return Cell(left + right);
    case Operator::Minus: return Cell(left - right);
    case Operator::Times: return Cell(left * right);
    case Operator::Divide: return Cell(left / right);
    case Operator::Remainder: {
      // Operands are truncated toward zero, and out-of-range ones become INT_MIN. So 7.9 % -2.3
      // works on 7 and -2 and gives 1, its sign following the left operand. INT_MIN % -1 is
      // excluded because it overflows.
      int a = cellforms::truncate(left.get());
      int b = cellforms::truncate(right.get());
      // No integer remainder exists here: an invalid number, as "/" gives for a zero divisor.
      if (b == 0 || (a == INT_MIN && b == -1)) return Cell(std::numeric_limits<double>::quiet_NaN());
      return Cell(static_cast<double>(a % b));
    }
    // Unknown operator texts give the same not-numeric text cell as a non-numeric operand.
    default: return notNumeric();
  }
}

}  // namespace VX
