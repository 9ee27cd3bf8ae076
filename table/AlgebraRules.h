#pragma once
// Rules shared by the table operations, internal to vx: reaching a table's storage, key texts, padded
// copies, new results, the cell buckets behind hashed key lookup (table/KeyIndex.h), and the guard that
// stops a walk through a table that contains itself.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Cell.h"
#include "table/DenseIds.h"
#include "table/KeyIndex.h"
#include "table/Ptr.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX {

class Algebra {
public:
  // The storage of a table; a null pointer or a table without storage reads as a table without indices.
  static TableImplementation const& storage(Table const& table) noexcept;
  static TableImplementation const& storage(Ptr<Table const> const& table) noexcept;
  static TableImplementation const& storage(Ptr<Table> const& table) noexcept;
  // Whether the table's storage is the given one.
  static bool holds(Ptr<Table> const& table, TableImplementation const* storage) noexcept;

  // A new result table over new storage with that name; the table has its own empty attributes.
  static Ptr<Table> newResult(Str const& name, Ptr<TableImplementation>& storage);
  // Every index of the source, each made as wide as the source by empty cells, appended to target; an
  // index already as wide is shared whole. Refused (padding's error), target untouched, beyond TablePlaces.
  static Status paddedCopy(TableImplementation const& source, TableImplementation& target);
  // The cells a storage holds: the lengths of its indices, keys included.
  static std::size_t held(TableImplementation const& table) noexcept;
  // OK when a result of indices x width places may be made from the table (TablePlaces::padFits of the cells it
  // holds that hold a value, PadBound); else the error TablePlaces::padRefusal naming the table and the held cells
  // of the tables the result is made from.
  static Status padding(TableImplementation const& table, std::size_t indices, std::size_t width, std::size_t held);

  // The cell's key text (Cell::keyText); empty when the cell has none (the status says why).
  static Str keyText(Cell const& key, Status* failure = nullptr);
  // The marker "%D" of the cell-wise operations.
  static bool marked(Cell const& cell);

  // Name joining of two tables: a, " and ", b.
  static Str joined(Str const& a, Str const& b);
};

// The most places a result made from some tables may pad to: TablePlaces::padded of the cells they hold that hold
// a value. The values are counted on first need, once a result passes TablePlaces::Floor, and only as far as the
// places asked for need, so a call within the floor never reads its tables' cells for it. The tables must outlive
// the bound and not change while it counts.
class PadBound {
public:
  PadBound(std::initializer_list<TableImplementation const*> tables);
  PadBound(PadBound const&) = delete;
  PadBound& operator=(PadBound const&) = delete;

  // True when a result of places places may be made.
  bool fits(std::size_t places);

private:
  std::vector<TableImplementation const*> tables;
  std::size_t table = 0, index = 0;  // where the count goes on
  std::size_t values = 0;            // the cells counted so far that hold a value
};

// Hashed candidates for cell equality. An entry is a cell with a number; for a probe, the buckets
// give every entry that could compare equal to the probe, from either side, so that a caller can
// verify candidates with Cell::compare and get exactly the answer of a linear search. The order of
// cells is never used: equality within one unit in the last place, texts and numbers that meet as
// dates and empty values of every kind are all covered by their own buckets.
class CellBuckets {
public:
  CellBuckets() = default;
  CellBuckets(CellBuckets const&) = delete;
  CellBuckets& operator=(CellBuckets const&) = delete;

  void reserve(std::size_t entries);
  // Adds the cell under the number; numbers of one bucket are kept ascending.
  void add(Cell const& cell, std::size_t number);
  std::size_t size() const noexcept { return cells.size(); }

  // Calls visit(number) for every entry that could equal the probe: probeFirst when the probe is the
  // left side of Cell::compare, else the entry is. Each bucket is visited in ascending order, and
  // visit may return false to leave the rest of that bucket. A number may come from several buckets.
  template <class Visit>
  void candidates(Cell const& probe, bool probeFirst, Visit&& visit);
  // True when no entry is a number: then a text cell equals exactly the entries sameText gives.
  bool textsMeetOnlyTexts() const noexcept { return numberCount == 0; }
  // Calls visit(number), in ascending order, for every text or error entry of exactly these bytes.
  template <class Visit>
  void sameText(std::string_view text, Visit&& visit) const {
    List const* list = listOf(textIds, textLists, text);
    if (!list) return;
    for (std::uint32_t n : *list) visit(static_cast<std::size_t>(n));
  }

private:
  using List = std::vector<std::uint32_t>;
  static void put(List& list, std::size_t number);
  template <class Visit>
  static void walk(List const* list, Visit& visit) {
    if (!list) return;
    for (std::uint32_t n : *list)
      if (!visit(static_cast<std::size_t>(n))) return;
  }
  // The list of the key's entries; null for a key never added.
  template <class Ids>
  static List const* listOf(Ids const& ids, std::vector<List> const& lists, typename Ids::Key key) {
    std::uint32_t const id = ids.find(key);
    return id == Ids::Missing ? nullptr : &lists[id];
  }
  template <class Map, class Key>
  static List const* find(Map const& map, Key const& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  }
  void buildDays();
  // The day a text or number reads as when compared with the other kind; below 0 when none.
  static int dayOf(Cell const& cell);
  // What a table cell is found by: the table it gives (null for none).
  static void const* tableOf(Cell const& cell);

  std::vector<Cell> cells;    // keeps the entries' values (and the texts the map keys point into) alive
  std::deque<Str> readTexts;  // the texts of other makers' text objects, read through the interface
  std::vector<std::uint32_t> numbers;
  TextIds textIds;                                     // the texts of text and error cells ...
  std::vector<List> textLists;                         // ... and the cells of each
  NumberIds numberIds;                                 // the values of numbers, by their bits ...
  std::vector<List> numberLists;                       // ... and the cells of each
  std::unordered_map<void const*, List> tables;        // table cells by the table they hold
  std::unordered_map<int, List> textDays, numberDays;  // dates, made on first need
  List emptyKind;                                      // empty cells: equal to every empty value
  List emptyValue;                                     // every cell whose value is empty: equal to an empty cell
  std::size_t textCount = 0, numberCount = 0;
  bool daysBuilt = false;
};

}  // namespace VX

#include "table/CellNumeric.h"
#include "table/CellString.h"

template <class Visit>
void VX::CellBuckets::candidates(Cell const& probe, bool probeFirst, Visit&& visit) {
  CellType const kind = probe.isA();
  switch (kind) {
    case StringCell:
    case ErrorCell: {
      walk(listOf(textIds, textLists, probe.textOf()->str()), visit);
      if (kind == StringCell && numberCount) {
        int day = dayOf(probe);
        if (day >= 0) {
          buildDays();
          walk(find(numberDays, day), visit);
        }
      }
      break;
    }
    case NumericCell: {
      double value = probe.number().get();
      std::uint64_t b = std::bit_cast<std::uint64_t>(value);
      // Equal numbers are at most one unit in the last place apart, or the two zeros.
      walk(listOf(numberIds, numberLists, b), visit);
      walk(listOf(numberIds, numberLists, b - 1), visit);
      walk(listOf(numberIds, numberLists, b + 1), visit);
      if (value == 0.0) walk(listOf(numberIds, numberLists, b ^ (std::uint64_t(1) << 63)), visit);
      if (textCount) {
        int day = dayOf(probe);
        if (day >= 0) {
          buildDays();
          walk(find(textDays, day), visit);
        }
      }
      break;
    }
    case TableCell: walk(find(tables, tableOf(probe)), visit); break;
    default: break;
  }
  // An empty cell equals every empty value; other kinds never equal an empty cell.
  if (probeFirst) {
    if (kind == EmptyCell) walk(&emptyValue, visit);
  } else if (probe.empty()) {
    walk(&emptyKind, visit);
  }
}
