#include "table/CellImplementation.h"

#include "table/Cell.h"

namespace VX {

namespace {
Status refused(char const* text) { return Status(text, Status::error, -1); }
}  // namespace

CellImplementation::~CellImplementation() = default;

Status CellImplementation::get(Date&) const {
  return refused("Cell translation to date not supported for this type");
}
Status CellImplementation::get(Ptr<Table const>&) const {
  return refused("Cell translation to const table not supported for this type");
}
Status CellImplementation::get(Ptr<Table>&) const {
  return refused("Cell translation to table not supported for this type");
}
Status CellImplementation::get(Status&) const {
  return refused("Cell translation to status not supported for this type");
}
Status CellImplementation::get(Str&, int) const {
  return refused("Cell translation to string not supported for this type");
}
Status CellImplementation::get(bool&) const {
  return refused("Cell translation to bool not supported for this type");
}
Status CellImplementation::get(int&) const {
  return refused("Cell translation to integer not supported for this type");
}
Status CellImplementation::get(AnalyticDouble&) const {
  return refused("Cell translation to AnalyticDouble not supported for this type");
}
Status CellImplementation::get(double&) const {
  return refused("Cell translation to double not supported for this type");
}

Cell CellImplementation::operation(Cell const&, Str const&) const {
  return Cell(refused("Cell operation not supported for this type"));
}

}  // namespace VX
