#pragma once
// A table cell of another maker's whose table getter gives none: its kind says table, yet it holds no table.
#include "table/Cell.h"
#include "table/CellImplementation.h"

namespace VX::testing {

class Tableless final : public CellImplementation {
public:
  bool compare(Ptr<CellImplementation> const& other, bool) const override { return other->isA() == TableCell; }
  Ptr<CellImplementation> clone() const override { return makePtr<Tableless>(); }
  std::ostream& display(std::ostream& out) const override { return out; }
  CellType isA() const override { return TableCell; }
  bool empty() const override { return false; }
  bool lessThan(Ptr<CellImplementation> const&) const override { return false; }
};

inline Cell tablelessCell() { return Cell(Ptr<CellImplementation>(makePtr<Tableless>())); }

}  // namespace VX::testing
