#pragma once
// The error cell: a Status. Its text is the status's display form ("#Err: 7 disk full"), so the error
// shows wherever the cell is displayed and reads back as an error cell.
#include "table/CellString.h"

namespace VX {

class VX_EXPORT CellError : public CellString {
public:
  explicit CellError(Status const& status);
  ~CellError() override;

  Status const& getStatus() const noexcept { return status; }

  bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const override;
  Ptr<CellImplementation> clone() const override;
  CellType isA() const override { return ErrorCell; }
  bool empty() const override { return false; }
  // The bare message as an error with code -1, whatever the held state and code.
  Status get(Status& value) const override;
  bool lessThan(Ptr<CellImplementation> const& other) const override;
  bool compareCell(Cell const& other, bool ignoreCase) const override;
  bool lessThanCell(Cell const& other) const override;

private:
  Status status;
};

}  // namespace VX
