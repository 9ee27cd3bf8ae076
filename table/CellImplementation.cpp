/*
 * Supplies the defaults that every cell kind inherits. Each get overload refuses with an error
 * status naming the target type. operation answers a cell made from an error status. compareCell
 * and lessThanCell fall back to the pure compare and lessThan. A kind overrides only the
 * conversions and operations it supports.
 */
#include "table/CellImplementation.h"

#include "table/Cell.h"

namespace VX {

CellImplementation::~CellImplementation() = default;

// Callers must test the returned status before trusting the argument, since these defaults assign
// nothing.
Status CellImplementation::get(Date&) const {
  return Status::makeError("Cell translation to date not supported for this type");
}
Status CellImplementation::get(Ptr<Table const>&) const {
  return Status::makeError("Cell translation to const table not supported for this type");
}
Status CellImplementation::get(Ptr<Table>&) const {
  return Status::makeError("Cell translation to table not supported for this type");
}
Status CellImplementation::get(Status&) const {
  return Status::makeError("Cell translation to status not supported for this type");
}
Status CellImplementation::get(Str&, int) const {
  return Status::makeError("Cell translation to string not supported for this type");
}
Status CellImplementation::get(bool&) const {
  return Status::makeError("Cell translation to bool not supported for this type");
}
Status CellImplementation::get(int&) const {
  return Status::makeError("Cell translation to integer not supported for this type");
}
Status CellImplementation::get(AnalyticDouble&) const {
  return Status::makeError("Cell translation to AnalyticDouble not supported for this type");
}
Status CellImplementation::get(double&) const {
  return Status::makeError("Cell translation to double not supported for this type");
}

// Both arguments are ignored; the failure travels inside the result cell, as operation returns no
// Status.
Cell CellImplementation::operation(Cell const&, Str const&) const {
  return Cell(Status::makeError("Cell operation not supported for this type"));
}

// A kind that can read the other cell directly overrides this to skip building an implementation.
bool CellImplementation::compareCell(Cell const& other, bool ignoreCase) const {
  return compare(other.implementationShare(), ignoreCase);
}

bool CellImplementation::lessThanCell(Cell const& other) const { return lessThan(other.implementationShare()); }

}  // namespace VX
