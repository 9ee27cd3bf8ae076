#pragma once
// The storages on the way down a depth-first walk through nested tables. A table that contains itself, directly
// or deeper, meets its own storage again on the way down; every walk that follows nested tables keeps one, so
// that such a table ends the walk with a failure instead of running away. The identity of a table is its
// storage (Table::storage()).
//
// The walks recurse once per level, so the way down is also bounded: a table nested deeper than MaxDepth ends
// the walk with the failure TooDeep instead of overflowing the stack.
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Str.h"
#include "include/Export.h"
#include "table/Bounds.h"
#include "table/Ptr.h"

namespace VX {

class Cell;
class Table;
class TableImplementation;

class VX_EXPORT TableWalk {
public:
  // The deepest way down a walk follows; TooDeep names it.
  static constexpr std::size_t MaxDepth = Bounds::WalkDepth;

  // False when the storage is already on the way down, or when the way down already holds MaxDepth storages;
  // otherwise it is added. refusal() then tells which.
  bool enter(TableImplementation const* storage);
  bool enter(Table const& table);
  // Takes the storage entered last off the way down.
  void leave() { path.pop_back(); }
  bool contains(TableImplementation const* storage) const;
  // The number of storages on the way down.
  std::size_t depth() const noexcept { return path.size(); }
  // The message of the last refused enter: Recurs or TooDeep (Recurs before any refusal).
  char const* refusal() const noexcept { return refused; }
  // The message of a walk stopped by a table that contains itself.
  static char const* const Recurs;
  // The message of a walk stopped by a table nested deeper than MaxDepth: "Tables nested deeper than 1000
  // levels".
  static char const* const TooDeep;

  // Cells may share a nested table, so a walk that goes down every cell may meet one table along many paths,
  // twice as many for each level of a table that holds the one below twice. A walk that cannot take such a
  // table only once counts the times it meets a table again and stops beyond MaxVisits with TooMany.
  static constexpr std::size_t MaxVisits = Bounds::WalkVisits;
  // Notes that the walk meets storage: true the first time, and again until more than MaxVisits meetings of
  // tables met before; then false, with refusal() TooMany.
  bool visit(TableImplementation const* storage);
  // Counts one meeting of something met before, as visit does.
  bool visitAgain();
  // The message of a walk stopped beyond MaxVisits: "Nested tables met again more than 65536 times in one
  // walk".
  static char const* const TooMany;

private:
  std::vector<TableImplementation const*> path;
  std::unordered_set<TableImplementation const*> visited;
  std::size_t visits = 0;
  char const* refused = Recurs;
};

// Counts what a form that spells out every path writes for a table whose cells may share nested tables: a
// table's weight is its own (what the form writes for it itself) and the weight of each table written within
// it, once for every place that writes it. Each distinct table is weighed once, so the count costs in
// proportion to the distinct tables met and their cells, however many paths lead to them. Sums stop at the
// largest std::size_t.
//
// A weight has two measures, both the form's own: the cells it counts (lines, elements, rows) and the bytes
// it writes (its escapes, its keys however often it names them, a number's text as it formats it). What the
// table holds (held()) is what any file of it must spell out, each distinct table once: every cell that is
// not empty CellBytes and a text its length (so each key once, and a text whose object many cells share
// once, as cells share it in memory); an empty cell nothing, however far the table reaches. A save that would write
// more than byteBound(held()) is refused before anything is written, so that neither cells that share tables level
// after level nor a long key a form repeats down its index make a file or rows far larger than the table; the sink
// stops one that writes past it all the same.
class VX_EXPORT TablePathCount {
public:
  // What a cell that is not empty holds besides its text.
  static constexpr std::size_t CellBytes = 16;
  // The bytes a save may write: ByteBoundMultiple times what the table holds, and ByteBoundFloor at least
  // (256 MB), so that a small table may still share a nested table among many cells.
  static constexpr std::size_t ByteBoundMultiple = Bounds::SaveByteMultiple;
  static constexpr std::size_t ByteBoundFloor = Bounds::SaveByteFloor;
  static std::size_t byteBound(std::size_t held) noexcept;

  struct Weight {
    std::size_t cells = 0;
    std::size_t bytes = 0;
  };

  // What one table, written in one role, writes itself (the tables written within it left out), and what it
  // holds, told by a form's weigh as it reads the table's cells once.
  class Own {
  public:
    // texts: the objects of shared texts met so far in the count, each counted once, with what the form
    // weighed each to write.
    Own(bool exact, bool leavesTexts, std::unordered_map<void const*, std::size_t>& texts) noexcept
        : exactly(exact), leaving(leavesTexts), texts(texts) {}
    // Whether the form weighs exactly what it writes. Otherwise it may weigh a text's escapes or a number's
    // text by the most they can take, sparing the work of making them: the count weighs again exactly only
    // where that passes the bound.
    bool exact() const noexcept { return exactly; }
    // Whether the table weighed is the saved one and its texts are left out (leaveSavedTexts): the form then
    // weighs a text or error cell without reading its text, as holding none and writing only what surrounds it;
    // but for a text whose object is shared (shared), which it reads and weighs as in any other table.
    bool leavesTexts() const noexcept { return leaving; }
    bool leavesText(Cell const& cell) const { return leaving && !shared(cell); }
    // Notes that the form writes cells cells and bytes bytes.
    void writes(std::size_t cells, std::size_t bytes) noexcept {
      weight.cells = sum(weight.cells, cells);
      weight.bytes = sum(weight.bytes, bytes);
    }
    // Notes a cell that is not empty, whose text (a text or error cell's; 0 for every other kind) is
    // textLength bytes.
    void holds(std::size_t textLength) noexcept {
      heldBytes = sum(heldBytes, sum(CellBytes, textLength));
      ++heldCells;
    }
    // A text whose object other cells share (shared) holds its length once in the whole count, and is
    // read once. For a text or error cell: true where it is such a text met before, with length what the form
    // weighed it to write then, which it weighs again without reading it; the cell is then held, holding no
    // text.
    bool textMetBefore(Cell const& cell, std::size_t& length);
    // As holds, for a text or error cell that textMetBefore did not take: length is what the form weighs it
    // to write, kept for the next meetings of a shared text.
    void holdsText(Cell const& cell, std::size_t textLength, std::size_t length);
    Weight const& written() const noexcept { return weight; }
    std::size_t held() const noexcept { return heldBytes; }
    std::size_t cellsHeld() const noexcept { return heldCells; }
    std::size_t writtenAgain() const noexcept { return again; }

  private:
    bool exactly;
    bool leaving;
    std::unordered_map<void const*, std::size_t>& texts;
    Weight weight;
    std::size_t heldBytes = 0;
    std::size_t heldCells = 0;
    std::size_t again = 0;
  };

  // A table written within another, in one of the ways a form writes tables (a form that leaves out an
  // attribute table's own attributes writes attribute tables in a role of their own); roles run from 0 to
  // Roles - 1.
  struct Part {
    Table const* table;  // never null: a form gives a table cell that gives none an empty table of its own
    int role;
    Ptr<Table const> kept;  // holds table while it is counted, where nothing else does
  };
  static constexpr int Roles = 4;
  // Weighs table written in role into own, reading every cell that is not empty once and each index once
  // (never an index's missing items); the tables it writes within itself go to parts. A table weighed in
  // several roles holds what it holds once.
  using Weigh = std::function<void(Table const& table, int role, Own& own, std::vector<Part>& parts)>;

  // True where the object holding cell's value is held by more than cell (other cells, copies): a text many
  // cells hold lies in memory once, and a form writes it at each of them.
  static bool shared(Cell const& cell);

  // maxDepth: the most levels a path may have, the table counted itself being level 1 (at most
  // TableWalk::MaxDepth).
  TablePathCount(Weigh weigh, int maxDepth) : weigh(std::move(weigh)), maxDepth(maxDepth) {}

  // Lets the count leave the saved table's own texts unread, for a form whose writer hands its sink the bytes
  // it writes for them (Sink::allowHeld). Each is written once and escaped to at most ByteBoundMultiple times
  // its length, so a save whose other bytes stay within ByteBoundMultiple times what the rest holds stays
  // within the bound whatever its texts: the count then takes it without reading them, sparing a read of
  // every text before the first byte, and reads them only for a save that the rest does not carry.
  void leaveSavedTexts() noexcept { leaving = true; }
  // Whether the last count took the save with the saved table's texts unread: held() leaves them out, and
  // the writer is to hand its sink the bytes it writes for them.
  bool leftSavedTexts() const noexcept { return left; }

  // The weight of table written in role, into total; a counter serves one count. False when a table contains
  // itself (refusal() Recurs) or a path is longer than maxDepth (TooDeep); culprit() is then the name of the
  // table at which it showed.
  bool count(Table const& table, int role, Weight& total);
  char const* refusal() const noexcept { return refused; }
  // A count in decimal, "18446744073709551615 or more" for one that reached the largest std::size_t.
  static Str text(std::size_t count);
  // The decimal digits of value, as the forms write numbers of items, indices and tables.
  static constexpr std::size_t digits(std::size_t value) noexcept {
    std::size_t count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
  }
  // a + b, or the largest std::size_t where that passes it.
  static constexpr std::size_t sum(std::size_t a, std::size_t b) noexcept {
    return a > std::size_t(-1) - b ? std::size_t(-1) : a + b;
  }
  Str const& culprit() const noexcept { return failedAt; }
  // What the distinct tables met by the count hold, each once.
  std::size_t held() const noexcept { return heldBytes; }
  // Whether a weight counted here stays within byteBound(held()).
  bool withinBytes(Weight const& weight) const noexcept { return weight.bytes <= byteBound(heldBytes); }
  // "it would write N bytes, more than the B a table holding H bytes may write", for a weight past it;
  // followed by Shared where the distinct tables, each written once, would stay within the bound, so that
  // it is the tables held by many cells that carry the save past it, or else by SharedText where the
  // distinct texts, each written once too, would.
  Str bytesRefusal(Weight const& weight) const;
  // "it would write N cells, more than the M a save in this form holds, from a table holding H cells", for
  // cells (a weight's, or the rows it makes) past most; followed by Shared where the distinct tables, each
  // written once, would stay within most. The one wording of every form's refusal by count.
  Str cellsRefusal(std::size_t cells, std::size_t most) const;
  // "; a table held by many cells is written out at each of them".
  static char const* const Shared;
  // "; a text held by many cells is written out at each of them".
  static char const* const SharedText;

private:
  struct Weighed {
    Weight total;
    int height;  // the levels of its deepest path, itself included
  };
  bool count(Table const& table, int role, int depth, Weighed& out);

  Weigh weigh;
  bool exact = false;
  bool leaving = false, left = false;
  TableImplementation const* counted = nullptr;  // the saved table
  int maxDepth;
  std::vector<TableImplementation const*> path;
  std::unordered_map<TableImplementation const*, Weighed> known[Roles];  // by role
  std::unordered_set<TableImplementation const*> holding;                // the tables whose cells are held
  std::unordered_map<void const*, std::size_t> texts;                    // shared texts met
  std::size_t heldBytes = 0, heldCells = 0;
  std::size_t onceBytes = 0, onceCells = 0;  // what the distinct tables write, each once in each role it is met in
  std::size_t againBytes = 0;                // of onceBytes, what shared texts met before write
  char const* refused = TableWalk::Recurs;
  Str failedAt;
};

// Takes what it entered off the walk on scope exit, whatever ends the step.
class TableWalkStep {
public:
  explicit TableWalkStep(TableWalk& walk) : walk(walk) {}
  ~TableWalkStep() {
    for (; entered; --entered) walk.leave();
  }
  TableWalkStep(TableWalkStep const&) = delete;
  TableWalkStep& operator=(TableWalkStep const&) = delete;

  // As TableWalk::enter; what entered is left again when the step ends.
  template <class Storage>
  bool enter(Storage const& storage) {
    if (!walk.enter(storage)) return false;
    ++entered;
    return true;
  }
  char const* refusal() const noexcept { return walk.refusal(); }

private:
  TableWalk& walk;
  int entered = 0;
};

}  // namespace VX
