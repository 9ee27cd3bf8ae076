/*
 * Implements the error cell on top of the text cell. The constructor stores the status's display
 * message as the inherited text. Equality and order look only at that text, and only against other
 * error cells.
 */
#include "table/CellError.h"

#include "table/Cell.h"

namespace VX {

CellError::CellError(Status const& status) : CellString(status.message(true)), status(status) {}
CellError::~CellError() = default;

bool CellError::compare(Ptr<CellImplementation> const& other, bool ignoreCase) const {
  return compareCell(Cell(other), ignoreCase);
}

bool CellError::compareCell(Cell const& other, bool ignoreCase) const {
  if (other.isA() != ErrorCell) return false;
  return text.compare(*other.textOf(), ignoreCase) == 0;
}

Ptr<CellImplementation> CellError::clone() const { return makePtr<CellError>(status); }

Status CellError::get(Status& value) const {
  value = Status::makeError(status.message(false));
  return Status();
}

bool CellError::lessThan(Ptr<CellImplementation> const& other) const { return lessThanCell(Cell(other)); }

bool CellError::lessThanCell(Cell const& other) const {
  if (other.isA() != ErrorCell) return false;
  // Ordering is case-sensitive; any cell that is not an error cell makes this false in both
  // directions.
  return text.compare(*other.textOf(), false) < 0;
}

}  // namespace VX
