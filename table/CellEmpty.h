#pragma once
// The empty cell: no value. One shared instance serves every empty cell.
#include "table/CellImplementation.h"

namespace VX {

class VX_EXPORT CellEmpty : public CellImplementation {
public:
  CellEmpty() = default;
  ~CellEmpty() override;

  // The one implementation that every empty cell shares.
  static Ptr<CellImplementation> const& shared();

  bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const override;
  Ptr<CellImplementation> clone() const override;
  std::ostream& display(std::ostream& out) const override;
  CellType isA() const override { return EmptyCell; }
  bool empty() const override { return true; }
  Status get(Str& value, int precision) const override;
  Status get(bool& value) const override;
  bool lessThan(Ptr<CellImplementation> const& other) const override;
  bool compareCell(Cell const& other, bool ignoreCase) const override;
  bool lessThanCell(Cell const& other) const override;
};

}  // namespace VX
