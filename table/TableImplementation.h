#pragma once
// The storage behind a Table: a name and a list of indices, each a list of cells whose item 0 is the
// key. Indices may differ in length; the longest length (the width) is kept up to date, so asking for
// it costs nothing. An index's items are held in runs that other indices and tables may share
// (table/IndexStorage.h): results of the algebra take whole stretches of their sources without copying.
#include <cstddef>
#include <span>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Cell.h"
#include "table/IndexStorage.h"
#include "table/LargeBlocks.h"
#include "table/Npos.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT TableImplementation {
public:
  // A whole index built at once, item 0 its key; large ones in blocks that are kept for the next table
  // (table/LargeBlocks.h).
  using Index = CellVector;

  TableImplementation();
  explicit TableImplementation(Str name);
  // Copies would silently duplicate every index: build new storage explicitly instead.
  TableImplementation(TableImplementation const&) = delete;
  TableImplementation& operator=(TableImplementation const&) = delete;
  virtual ~TableImplementation();

  Str const& name() const noexcept { return tableName; }
  void setName(Str name);

  std::size_t indices() const noexcept { return cells.size(); }
  // The width: the length of the longest index, its key included (0 when no index holds a cell).
  std::size_t items() const noexcept { return width; }
  // The length of one index; 0 beyond the end.
  std::size_t length(std::size_t index) const noexcept { return index < cells.size() ? cells[index].length : 0; }
  // One whole index; an empty one beyond the end.
  IndexView index(std::size_t index) const noexcept;

  // Reading: outside the table (or with npos) a shared empty cell that is no part of any table.
  Cell const& at(std::size_t index, std::size_t item) const noexcept;
  // Growing: index npos appends an index (and item npos then means item 0); item npos appends to the
  // index; missing indices and items are made as empty cells. The reference lasts until the table next
  // grows. It lends the index: results of the algebra copy the index rather than share it for as long as its
  // items lie where the reference points, so a write through it, even one held too long, changes this table
  // alone. Builders that keep no reference store instead.
  Cell& at(std::size_t index, std::size_t item);
  // Storing: value at (index, item), growing as at() does; with npos (either) nothing is stored. No reference
  // is handed out, so nothing is lent: results of the algebra go on sharing the index's cells.
  void store(std::size_t index, std::size_t item, Cell value);

  // The first index, passing over indices without cells, whose key compares equal to the probe from
  // the stored key's side (case-sensitive); npos when none does.
  std::size_t findIndex(Cell const& probe) const;
  // The same for the cell that the key text reads as (so "12" finds the number 12).
  std::size_t findIndex(Str const& key) const;
  // Appends an index holding only the key; returns its number.
  std::size_t addIndex(Str const& key);
  std::size_t addIndex(Cell const& key);
  // Appends a whole index at once (moved in); returns its number.
  std::size_t appendIndex(Index index);
  // Gives table, which has no cells, the indices whole (moved in) in new storage of its own, keeping its
  // name and attributes: how a reader hands over the indices it gathered.
  static void fill(Table& table, std::vector<Index> indices);
  // Appends cells.size() / perIndex indices at once, each perIndex cells of cells in turn (its key first),
  // all held in one block.
  void appendIndices(Index cells, std::size_t perIndex);
  // Appends an index keyed by key whose items are those of the source's index i (none when it has no
  // cells), shared; returns its number.
  std::size_t shareItems(TableImplementation const& source, std::size_t i, Cell const& key);
  // Appends the source's items 1 to count of index i (empty cells past its end) to the end of index, shared,
  // growing the table to reach that index; an index without cells gets an empty key first.
  void appendItems(std::size_t index, TableImplementation const& source, std::size_t i, std::size_t count);
  // Appends one index for each of the source's indices, whose item k is the source's item rows[k] (an empty
  // cell past its end); indices without cells for no rows. Where the rows keep a sixteenth or more of the cells
  // of the blocks that hold the index's values, the result holds plain copies of the source's cells side by
  // side in the rows' order, keeping those blocks rather than counting a share of each; it reads as fast as a
  // table built in that order, and holds at most sixteen times its own cells. Requires (checked in debug
  // builds): source is another table; rows is empty or lists row 0, the keys, first and never again.
  void gatherRows(TableImplementation const& source, std::span<std::size_t const> rows);
  // Puts a share of the source's index i (an empty index beyond its end) at index at, growing the table
  // to reach it, or after the last index for npos; returns its number. The index is copied when either
  // table next changes it, so neither sees the other's changes.
  std::size_t shareIndex(TableImplementation const& source, std::size_t i, std::size_t at = npos);
  // Appends one cell at the end of an index, growing the table to reach that index; as store, it lends nothing.
  void append(std::size_t index, Cell value);

  // Capacity hints for builders that know the final size.
  void reserve(std::size_t indices);
  void reserveItems(std::size_t index, std::size_t items);

  // The shared cells handed out for reads with npos and reads beyond the end, and the scratch cell.
  static Cell const& nposCell() noexcept;
  static Cell const& outsideCell() noexcept;
  static Cell& scratchCell();

  // The table algebra on this storage; Table's members of the same names forward here.
  Status merge(Ptr<Table const> const& other, Ptr<Table>& result, bool overwrite) const;
  Status fill(Ptr<Table const> const& fillTable, Ptr<Table>& result, int length) const;
  Status append(Ptr<Table const> const& other, Ptr<Table>& result, bool appendKeys, bool uniqueItems) const;
  Status overlay(Ptr<Table const> const& other, Ptr<Table>& result, bool overwriteOnly, bool overwriteWithBlanks,
                 bool extend) const;
  // The rows of this storage without repeats (rows alike in every cell's display), first ones kept.
  Status uniqueItems(Ptr<Table>& result) const;
  Status select(Ptr<Table const> const& selection, Ptr<Table>& result, bool includeBlanks, bool distinct,
                bool notInSelection) const;
  Status filter(Ptr<Table const> const& filterTable, Ptr<Table>& result, bool includeBlanks, bool notInFilter) const;
  Status transpose(Ptr<Table>& result) const;
  Status sort(Ptr<Table const> const& keys, Ptr<Table>& result, bool ascending) const;
  Status compare(Ptr<Table const> const& other, Ptr<Table>& result, bool caseless) const;
  Status operation(Ptr<Table const> const& right, Str const& op, Ptr<Table const> const& templateTable,
                   Ptr<Table>& result) const;
  Status makeTemplate(Ptr<Table const> const& source, Ptr<Table>& result) const;
  // Adds to result the sum of the numbers at the template's marked positions.
  Status unaryOperation(Str const& op, Ptr<Table const> const& templateTable, double& result) const;
  // OK when both have as many indices and the same width; else "do not have matching indices" or
  // "do not have matching items".
  static Status checkStructure(TableImplementation const& left, TableImplementation const& right);

private:
  // The index, grown to at least length items (the table to reach it), with its items in a block of its
  // own; item j >= 1 is then cell j - 1 of slotCells(slot).
  IndexSlot& grow(std::size_t index, std::size_t length);
  static Cell* slotCells(IndexSlot& slot) noexcept;
  // The index, made to hold at least its key (an empty cell when it had none), growing the table to reach it.
  IndexSlot& keyed(std::size_t index);
  // Makes the slot's items one run at the end of a block that holds its cells and is no other's.
  static CellVector& own(IndexSlot& slot);
  void widen(std::size_t length) noexcept {
    if (length > width) width = length;
  }
  void recomputeWidth() noexcept;
  // The source's index i (an empty one beyond its end) to be held by another index: a share of its runs or,
  // while a reference it lent may still reach its items, a copy of its cells.
  static IndexSlot shareOf(TableImplementation const& source, std::size_t i);

  Str tableName;
  std::vector<IndexSlot> cells;
  std::size_t width = 0;
};

}  // namespace VX
