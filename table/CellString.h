#pragma once
// The text cell; also the base of the error cell, which keeps its display text here.
#include "table/Cell.h"
#include "table/CellImplementation.h"
#include "table/SmallBlocks.h"

namespace VX {

class VX_EXPORT CellString : public CellImplementation {
public:
  explicit CellString(Str text);
  ~CellString() override;

  // Made by the million: recycled rather than taken from malloc each time.
  static void* operator new(std::size_t size) { return SmallBlocks::allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallBlocks::release(block, size); }

  Str const& getText() const noexcept { return text; }

  bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const override;
  Ptr<CellImplementation> clone() const override;
  std::ostream& display(std::ostream& out) const override;
  CellType isA() const override { return StringCell; }
  bool empty() const override { return text.empty(); }
  // The text read as a date; an undefined date is stored too and reported.
  Status get(Date& value) const override;
  Status get(Str& value, int precision) const override;
  // True for "TRUE" in any case.
  Status get(bool& value) const override;
  bool lessThan(Ptr<CellImplementation> const& other) const override;
  bool compareCell(Cell const& other, bool ignoreCase) const override;
  bool lessThanCell(Cell const& other) const override;

protected:
  Str text;
};

}  // namespace VX
