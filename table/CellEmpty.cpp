#include "table/CellEmpty.h"

#include <ostream>

#include "table/Cell.h"
#include "table/KeptToTheEnd.h"

namespace VX {

CellEmpty::~CellEmpty() = default;

Ptr<CellImplementation> const& CellEmpty::shared() {
  // Made on first use and kept to the end of vx: empty cells in other modules' statics may outlive ours.
  static Ptr<CellImplementation> const* const empty =
      detail::keptToTheEnd(new Ptr<CellImplementation>(makePtr<CellEmpty>()));
  return *empty;
}

bool CellEmpty::compare(Ptr<CellImplementation> const& other, bool) const { return other->empty(); }

Ptr<CellImplementation> CellEmpty::clone() const { return makePtr<CellEmpty>(); }

std::ostream& CellEmpty::display(std::ostream& out) const { return out << Cell::EmptyText; }

Status CellEmpty::get(Str& value, int) const {
  value = Str();
  return Status();
}

Status CellEmpty::get(bool& value) const {
  value = false;
  return Status();
}

bool CellEmpty::lessThan(Ptr<CellImplementation> const&) const { return true; }
bool CellEmpty::compareCell(Cell const& other, bool) const { return other.empty(); }
bool CellEmpty::lessThanCell(Cell const&) const { return true; }

}  // namespace VX
