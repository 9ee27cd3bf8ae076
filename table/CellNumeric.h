#pragma once
// The numeric cell: an AnalyticDouble (a double with a set flag). Cells hold most numbers themselves; the
// rules of a number are here once, as statics that both forms use.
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
  bool compareCell(Cell const& other, bool ignoreCase) const override;
  bool lessThanCell(Cell const& other) const override;

  // The rules of a number, whether a cell holds it itself or through this object.
  static bool equal(AnalyticDouble const& value, Cell const& other);
  static bool less(AnalyticDouble const& value, Cell const& other);
  static std::ostream& show(AnalyticDouble const& value, std::ostream& out);
  static Status dateOf(AnalyticDouble const& value, Date& date);
  static Status textOf(AnalyticDouble const& value, Str& text, int precision);
  static Status integerOf(AnalyticDouble const& value, int& number);
  // The operators of operation, read once from their text; Other for any other text.
  enum class Operator { Plus, Minus, Times, Divide, Remainder, Other };
  static Operator operatorOf(Str const& op) noexcept;
  // value op other as operation gives it: "that cell is not numeric" when other is no number.
  static Cell operate(AnalyticDouble const& value, Cell const& other, Operator op);
  // Two numbers: what operate gives when other is a number.
  static Cell apply(AnalyticDouble const& left, AnalyticDouble const& right, Operator op);

private:
  AnalyticDouble value;
};

}  // namespace VX
