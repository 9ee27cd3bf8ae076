#pragma once
// The table cell: a shared nested table.
#include "table/CellImplementation.h"

namespace VX {

class VX_EXPORT CellTable : public CellImplementation {
public:
  // Shares the table; an empty pointer gives a new empty table named "Null Table".
  explicit CellTable(Ptr<Table> const& table);
  ~CellTable() override;

  Ptr<Table> const& getTable() const noexcept { return table; }

  // Equal only to a cell holding the very same Table object.
  bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const override;
  // A deep copy of the held table.
  Ptr<CellImplementation> clone() const override;
  std::ostream& display(std::ostream& out) const override;
  CellType isA() const override { return TableCell; }
  bool empty() const override { return table.isNull(); }
  Status get(Ptr<Table const>& value) const override;
  Status get(Ptr<Table>& value) const override;
  bool lessThan(Ptr<CellImplementation> const& other) const override;
  bool compareCell(Cell const& other, bool ignoreCase) const override;
  bool lessThanCell(Cell const& other) const override;

private:
  Ptr<Table> table;
};

}  // namespace VX
