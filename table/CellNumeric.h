#pragma once
// The numeric cell: an AnalyticDouble (a double with a set flag).
#include "table/CellImplementation.h"
#include "table/SmallBlocks.h"

namespace VX {

class VX_EXPORT CellNumeric : public CellImplementation {
public:
  explicit CellNumeric(AnalyticDouble const& value);
  // Reads the exact form "## low high", the form "[Numeric] low high" or a plain decimal number;
  // any other text leaves the value unset.
  explicit CellNumeric(Str const& text);
  ~CellNumeric() override;

  // Made by the million: recycled rather than taken from malloc each time.
  static void* operator new(std::size_t size) { return SmallBlocks::allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallBlocks::release(block, size); }

  // The number a text gives by those rules; unset when it gives none.
  static AnalyticDouble read(Str const& text);

  AnalyticDouble const& getValue() const noexcept { return value; }

  bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const override;
  Ptr<CellImplementation> clone() const override;
  // Integral numbers with the stream's formatting, others in the exact form, invalid ones "[Undefined]".
  std::ostream& display(std::ostream& out) const override;
  CellType isA() const override { return NumericCell; }
  bool empty() const override { return !value.isValid(); }
  Status get(Date& value) const override;
  Status get(Str& value, int precision) const override;
  Status get(bool& value) const override;
  Status get(int& value) const override;
  Status get(AnalyticDouble& value) const override;
  Status get(double& value) const override;
  Cell operation(Cell const& other, Str const& op) const override;
  bool lessThan(Ptr<CellImplementation> const& other) const override;

private:
  AnalyticDouble value;
};

}  // namespace VX
