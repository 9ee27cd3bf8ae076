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

// Asks for the object of a text cell ahead of its turn, so that a walk over many cells overlaps reaching
// their texts' bytes; nothing for the other kinds, whose values lie in the cell or are rarely read so.
inline void fetchText(Cell const& cell) noexcept {
  if (cell.isA() != StringCell) return;
  char const* const object = reinterpret_cast<char const*>(cell.object());
  __builtin_prefetch(object);
  __builtin_prefetch(object + sizeof(CellString) - 1);
}

}  // namespace VX
