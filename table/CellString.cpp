#include "table/CellString.h"

#include <ostream>
#include <utility>

#include "date/Date.h"
#include "table/Cell.h"
#include "table/CellNumeric.h"

namespace VX {

// Text cells are made by the million, most with a block of their own: with their count block they fit
// malloc's 64-byte chunk.
static_assert(JointBlock<CellString>::size <= 56);

namespace {
// A text read as a date, or undefined.
int dayOf(Str const& text) { return Date(text, Str()).julianDay(); }
int dayOf(AnalyticDouble const& number) {
  Date date;
  CellNumeric::dateOf(number, date).ignore();
  return date.julianDay();
}
}  // namespace

CellString::CellString(Str text) : text(std::move(text)) {}
CellString::~CellString() = default;

bool CellString::compare(Ptr<CellImplementation> const& other, bool ignoreCase) const {
  return compareCell(Cell(other), ignoreCase);
}

bool CellString::compareCell(Cell const& other, bool ignoreCase) const {
  switch (other.isA()) {
    case StringCell:
    case ErrorCell: return text.compare(*other.textOf(), ignoreCase) == 0;
    case NumericCell: {
      int day = dayOf(text);
      return day >= 0 && day == dayOf(other.number());
    }
    default: return false;
  }
}

Ptr<CellImplementation> CellString::clone() const { return makeJointPtr<CellString>(text); }

std::ostream& CellString::display(std::ostream& out) const { return out << text; }

Status CellString::get(Date& value) const {
  value = Date(text, Str());
  if (value.isValid()) return Status();
  return Status::makeError(Str("String ") + text + " is not a recognised date");
}

Status CellString::get(Str& value, int) const {
  value = text;
  return Status();
}

Status CellString::get(bool& value) const {
  value = text.compare(Str("TRUE"), true) == 0;
  return Status();
}

bool CellString::lessThan(Ptr<CellImplementation> const& other) const { return lessThanCell(Cell(other)); }

bool CellString::lessThanCell(Cell const& other) const {
  switch (other.isA()) {
    case StringCell:
    case ErrorCell: return text.compare(*other.textOf(), false) < 0;
    case NumericCell: {
      // Between a date text and a number the later date comes first.
      int day = dayOf(text);
      if (day < 0) return false;
      return dayOf(other.number()) < day;
    }
    default: return true;
  }
}

}  // namespace VX
