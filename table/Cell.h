#pragma once
// Cell: one value of a table. A small handle on a shared, never-changing implementation (empty, text,
// number, nested table or error); copying a cell shares the implementation. A number (value and flag) and
// the empty value are held in the handle itself, without an object: tables hold them by the million.
//
// One thread: a cell's implementation is shared through a reference count that is not atomic (table/Ptr.h),
// so cells, and the tables holding them, are made, copied and dropped on one thread by design. The
// small-block pools cells come from serve only the first thread that makes one (table/SmallBlocks.h).
#include <bit>
#include <cstdint>
#include <iosfwd>

#include "base/AnalyticDouble.h"
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/CellImplementation.h"
#include "table/CellType.h"
#include "table/Ptr.h"

namespace VX {

class Date;
class IndexBlock;
class Table;

// The name of the empty table a table cell made of no table holds, and that display and the stored forms show
// for a table cell that gives none.
inline constexpr char NullTableName[] = "Null Table";

class VX_EXPORT Cell final {
public:
  // An empty cell; it allocates nothing.
  Cell() noexcept = default;
  Cell(Cell const& other) noexcept : payload(other.payload), control(other.control) {
    if (control >= Held) heldBlock()->increment();
  }
  // The source keeps a valid (empty) value.
  Cell(Cell&& other) noexcept : payload(other.payload), control(other.control) { other.control = EmptyTag; }
  Cell& operator=(Cell const& other);
  Cell& operator=(Cell&& other) noexcept {
    std::swap(payload, other.payload);
    std::swap(control, other.control);
    return *this;
  }
  ~Cell() {
    if (control >= Held) release();
  }

  // Wraps the implementation, shared, whatever its kind; an empty pointer gives an empty cell.
  Cell(Ptr<CellImplementation> const& implementation);
  // Reads a text: number forms, then error texts, then "[Empty]", else a text cell.
  Cell(Str const& text);
  Cell(char const* text);
  Cell(double value) noexcept : payload(std::bit_cast<std::uintptr_t>(value)), control(NumberTag) {}
  Cell(AnalyticDouble const& value) noexcept
      : payload(std::bit_cast<std::uintptr_t>(value.value)), control(value.valid ? NumberTag : UnsetNumberTag) {}
  Cell(Status const& status);
  // A text cell holding the text as it is: no number, error or empty form is read from it.
  static Cell ofText(Str const& text);
  // Shares the table; an empty pointer gives a new empty table named "Null Table".
  Cell(Ptr<Table> const& table);
  // Holds a deep copy of the table as Table::clone makes it, and throws what clone throws (a table that would pad
  // past its bound is refused before anything is copied); an empty pointer gives a new empty table named "Null
  // Table".
  Cell(Ptr<Table const> const& table);

  // Both are read from the handle, without touching a held object: the cell notes them when it takes one.
  CellType isA() const {
    if (control >= Held) {
      std::uintptr_t const mark = control & Marks;
      return mark ? markedKinds[mark] : object()->isA();
    }
    return control == EmptyTag ? EmptyCell : NumericCell;
  }
  bool empty() const {
    if (control >= Held) {
      std::uintptr_t const mark = control & Marks;
      return mark ? markedEmpty[mark] : object()->empty();
    }
    return control == EmptyTag || !inlineAnalytic().isValid();
  }

  Status get(Date& value) const;
  Status get(Ptr<Table const>& value) const;
  Status get(Ptr<Table>& value) const;
  Status get(Status& value) const;
  // The persistent text form: precision -1 writes non-integral numbers exactly, > 0 in fixed notation.
  Status get(Str& value, int precision = 0) const;
  // The text for reading, as get(Str&, precision) gives it; empty where that fails (a nested table).
  Str text(int precision = 0) const;
  // The text that finds this cell again as a key (keyed reads, paths, the algebra): the text at
  // precision 0, except that a number whose 16-digit text reads back as another number gets the
  // shortest text that reads back as exactly this number.
  Status keyText(Str& value) const;
  // The text of a number that reads back as exactly that number, the form keys and stored files use: the
  // 16-digit text (Str::asString) where that reads back, else the shortest text that does, in whichever of
  // fixed and exponent notation is shorter or, with generalNotation, in the general (%g) notation of the
  // SQL layer. Infinities and NaN give Str::asString.
  static Str numberText(double value, bool generalNotation = false);
  // The same text written into out, which has room for NumberTextRoom bytes; its length. For writers that
  // put numbers by the million.
  static constexpr std::size_t NumberTextRoom = 40;
  static std::size_t numberText(double value, char* out, bool generalNotation = false);
  Status get(bool& value) const;
  Status get(int& value) const;
  Status get(AnalyticDouble& value) const;
  Status get(double& value) const;

  std::ostream& display(std::ostream& out) const;
  // Equality and order are decided by this cell's kind; neither is symmetric across kinds, and the
  // order is not a strict weak ordering: use it in node-based trees, never with std::sort.
  bool compare(Cell const& other, bool ignoreCase) const;
  bool operator<(Cell const& other) const;
  // Arithmetic "+", "-", "*", "/", "%" on numeric cells; never throws.
  Cell operation(Cell const& other, Str const& op) const;

  // Direct reads for the algebra and the stored forms, without a status.
  // The implementation object the cell holds; null for a number or an empty value held in the cell itself.
  CellImplementation const* object() const noexcept {
    return control >= Held ? std::bit_cast<CellImplementation*>(payload) : nullptr;
  }
  // True for a number held in the cell itself.
  bool inlineNumber() const noexcept { return control == NumberTag || control == UnsetNumberTag; }
  // The number of a numeric cell, held inline or not; an unset number for every other kind.
  AnalyticDouble number() const { return inlineNumber() ? inlineAnalytic() : heldNumber(); }
  // The text of a text or error cell, read where it lies from vx's own objects and through get(Str&) from
  // another maker's (whose kind says text without it being vx's text cell); null for every other kind.
  // It lasts while both the answer and the cell's value do: keep the answer, not the pointer.
  class VX_EXPORT TextOf {
  public:
    TextOf(TextOf const&) = delete;
    TextOf& operator=(TextOf const&) = delete;
    explicit operator bool() const noexcept { return at != nullptr; }
    Str const& operator*() const noexcept { return *at; }
    Str const* operator->() const noexcept { return at; }

  private:
    friend class Cell;
    explicit TextOf(Cell const& cell);
    Str const* at = nullptr;
    Str read;
  };
  TextOf textOf() const { return TextOf(*this); }
  // The text of vx's own text or error object, read where it lies; null for every other value, another maker's
  // objects included.
  Str const* heldText() const noexcept;
  // The table of a table cell, read where it lies from vx's own objects and through get(Ptr<Table>&) from
  // another maker's (whose kind says table without it being vx's table cell); null for every other kind and
  // for a cell that gives no table. It lasts while both the answer and the cell's value do. Asking costs next
  // to nothing for a cell of another kind.
  class TableOf;
  TableOf tableOf() const;
  // The table of vx's own table object, where it lies; null for every other value, another maker's objects
  // included.
  Ptr<Table> const* heldTable() const noexcept;
  // A share of the implementation: the one held, or for a cell holding its value itself an object made
  // now (for interfaces that must receive one; each is counted, see table/InlineObjects.h).
  Ptr<CellImplementation> implementationShare() const;

  // The text of an empty cell, and the prefix of the exact form of a number.
  static const Str EmptyText;
  static const Str ExactPrefix;

private:
  friend class IndexBlock;
  // A plain copy, sharing nothing: for a block whose copies' values other blocks hold (table/IndexStorage.h).
  // It is never released; the memory it lies in goes without it.
  struct Uncounted {};
  Cell(Uncounted, Cell const& other) noexcept : payload(other.payload), control(other.control) {}

  // A cell is two words. control: the count block of a held implementation, whose address is in payload;
  // or one of these tags (no count block lies at such an address), with a number's bits or nothing in
  // payload.
  static constexpr std::uintptr_t EmptyTag = 0, UnsetNumberTag = 1, NumberTag = 2, Held = 8;
  // A held cell's control also carries, in the three low bits of its block's address (a count block is
  // aligned to 8), the object's kind and whether it is empty (both fixed for an object's life), so walks
  // over a table need not touch the object to learn them. Seven pairs have a mark; the rest (an empty
  // error, table or a non-empty empty kind, from objects of other makers) take 0, which sends both questions
  // to the object, as do other makers' texts, errors and tables, whose marks would read them as vx's own.
  static constexpr std::uintptr_t Marks = 7;
  static constexpr CellType markedKinds[Marks + 1] = {EmptyCell, StringCell,  StringCell,  ErrorCell,
                                                      TableCell, NumericCell, NumericCell, EmptyCell};
  static constexpr bool markedEmpty[Marks + 1] = {false, false, true, false, false, false, true, true};
  static constexpr std::uintptr_t markOf(CellType kind, bool empty) noexcept {
    for (std::uintptr_t mark = 1; mark <= Marks; ++mark)
      if (markedKinds[mark] == kind && markedEmpty[mark] == empty) return mark;
    return 0;
  }

  PtrRefCount* heldBlock() const noexcept { return std::bit_cast<PtrRefCount*>(control & ~Marks); }
  double inlineValue() const noexcept { return std::bit_cast<double>(payload); }
  AnalyticDouble inlineAnalytic() const noexcept {
    AnalyticDouble value;
    value.value = inlineValue();
    value.valid = control == NumberTag;
    return value;
  }
  AnalyticDouble heldNumber() const;
  void hold(Ptr<CellImplementation> const& implementation) noexcept;
  void hold(Ptr<CellImplementation> const& implementation, std::uintptr_t mark) noexcept;
  void release() noexcept;

  std::uintptr_t payload = 0;
  std::uintptr_t control = EmptyTag;
};

class VX_EXPORT Cell::TableOf {
public:
  TableOf(TableOf const&) = delete;
  TableOf& operator=(TableOf const&) = delete;
  explicit operator bool() const noexcept { return at != nullptr; }
  Ptr<Table> const& operator*() const noexcept { return *at; }
  Ptr<Table> const* operator->() const noexcept { return at; }

private:
  friend class Cell;
  explicit TableOf(Cell const& cell) {
    if (cell.control < Held) return;
    std::uintptr_t const mark = cell.control & Marks;
    if (mark == markOf(TableCell, false))
      at = cell.heldTable();
    else if (mark == 0)
      readThrough(cell);
  }
  // For a held object without a mark: vx's own table, or another maker's read through its interface.
  void readThrough(Cell const& cell);

  Ptr<Table> const* at = nullptr;
  Cell kept;  // for another maker's table: a cell of vx's sharing the table it gave
};

inline Cell::TableOf Cell::tableOf() const { return TableOf(*this); }

VX_EXPORT std::ostream& operator<<(std::ostream& out, Cell const& cell);

}  // namespace VX
