#pragma once
// A table cell of another module's making whose table getter gives none: its kind says table, yet every read
// of its table answers an empty pointer.
#include <ostream>

#include "table/CellImplementation.h"
#include "table/Table.h"

namespace VX::test {

class EmptyShelf final : public CellImplementation {
public:
  bool compare(Ptr<CellImplementation> const& other, bool) const override { return other->isA() == TableCell; }
  Ptr<CellImplementation> clone() const override { return makePtr<EmptyShelf>(); }
  std::ostream& display(std::ostream& out) const override { return out << "empty shelf"; }
  CellType isA() const override { return TableCell; }
  bool empty() const override { return false; }
  Status get(Ptr<Table const>& value) const override {
    value.reset();
    return Status();
  }
  Status get(Ptr<Table>& value) const override {
    value.reset();
    return Status();
  }
  bool lessThan(Ptr<CellImplementation> const&) const override { return false; }
};

// A cell holding an EmptyShelf.
inline Cell emptyShelf() { return Cell(Ptr<CellImplementation>(makePtr<EmptyShelf>())); }

}  // namespace VX::test
