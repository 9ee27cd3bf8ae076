#pragma once
// Table: a named two-dimensional array of cells with a second table of attributes. A Table is a
// handle: copies share its cell storage and its attribute storage.
//
// One thread: tables and their cells are shared through reference counts that are not atomic (table/Ptr.h).
// A table, and every table sharing its storage or its cells, is used on one thread at a time; reading is no
// exception, since reading shares cells.
#include <cstddef>
#include <iosfwd>
#include <unordered_set>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Ptr.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX {

class TblPath;

class VX_EXPORT Table {
public:
  // A new, empty table with its own empty attribute table.
  Table();
  explicit Table(Str const& name);
  // Shares the given storage (left empty for an empty pointer), with a new empty attribute table.
  explicit Table(Ptr<TableImplementation> const& implementation);
  // Share both storages of the other table.
  Table(Table const& other);
  Table& operator=(Table const& other);
  virtual ~Table();

  // Nested tables first, numbered from number + 1, then "Table - " and the name (number -1) or the
  // number, then one line per index. A table that contains itself shows an error where it recurs, and one
  // nested deeper than TableWalk::MaxDepth shows TableWalk::TooDeep where the walk stops.
  virtual std::ostream& display(std::ostream& out, int number) const;

  Str const& name() const;
  std::size_t indices() const;
  // The width: the length of the longest index, key included. The argument is not used.
  std::size_t items(std::size_t index = npos) const;
  // Identity: true only when other points at this very Table object.
  bool operator==(Ptr<Table> other) const;
  // Identity of the cell storage: handles sharing one storage are the same table. Null only for a table
  // made on an empty pointer.
  TableImplementation const* storage() const noexcept { return data.get(); }

  // Reading; never changes the table. Outside the table, a shared empty cell.
  Cell const& at(std::size_t index, std::size_t item) const;
  Cell const& get(std::size_t index, std::size_t item) const { return at(index, item); }
  // The key text is read as a cell first (so "12" finds the number 12), then matched case-sensitively
  // from the stored key's side.
  Cell const& at(Str const& key, std::size_t item) const;
  Cell const& get(Str const& key, std::size_t item) const { return at(key, item); }

  // Growing: index npos appends an index, item npos appends an item; what is missing is made empty.
  // References last until the table next grows; a write through one changes this table alone. Until the
  // index's cells next move, the algebra's results copy it rather than share its cells.
  Cell& at(std::size_t index, std::size_t item);
  // A missing key adds its index, and item npos then means item 1.
  Cell& at(Str const& key, std::size_t item);

  // Storing (shares value's implementation). With npos nothing is stored and a scratch cell is
  // returned; the keyed form still adds a missing index. The reference is the growing at()'s.
  Cell& at(std::size_t index, std::size_t item, Cell const& value);
  Cell& at(Str const& key, std::size_t item, Cell const& value);
  // Storing without a reference, for a program that builds a table cell by cell: value at (index, item),
  // growing as the growing at() does; with npos (either) nothing is stored. It lends nothing: the algebra's
  // results share the index's cells, as those of a table read from a file, unless a reference from at() may
  // still reach them.
  void store(std::size_t index, std::size_t item, Cell value);

  // Paths: segments "key" or "key[k]" separated by separator. XPath collects every cell the path
  // addresses into a table named "results" (the start table "Xpath" for an empty path); always OK.
  Status XPath(Str const& path, Ptr<Table>& result, char separator = '/') const;
  // The first cell the path addresses; an empty cell when it addresses none (defaultValue unused).
  Cell atXPath(Str const& path, Cell const& defaultValue, char separator = '/') const;
  // The one cell the path addresses, creating what is missing when create is true. Throws Except
  // "No value at specified xpath '<path>'" when the path cannot be reached.
  Cell& atXPath(Str const& path, bool create, char separator = '/');
  Cell& atXPath(Str const& path, bool create, char separator = '/') const = delete;

  // A new Table sharing this table's attribute storage.
  Ptr<Table> getAttributes() const;
  // This table's attributes become a share of the given table's cell storage.
  void setAttributes(Ptr<Table> attributeTable);
  // Stores value at the path in the attributes, creating what is missing; the path's Except passes.
  Status setAttribute(Str const& path, Cell const& value);
  // value = the first attribute cell at the path (empty when none); always OK.
  Status getAttribute(Str const& path, Cell& value) const;

  // A deep copy: every index as wide as the widest, nested tables and attributes copied recursively, a table
  // that cells share copied again at each, so that no two cells of the copy share a table. What it will make is
  // weighed first, each distinct table read once, and the copy refused before anything is made: Except for a
  // table that contains itself, TableWalk::TooDeep for one nested deeper than TableWalk::MaxDepth,
  // TablePlaces::padRefusal for a table whose own copy would make more than TablePlaces::padded of its cells that
  // hold a value, TableWalk::TooMany for a copy that would meet tables again more than TableWalk::MaxVisits times,
  // and TablePlaces::copyRefusal for one whose tables, padded at every cell that holds them, would make more places
  // in all than TablePlaces::padded of the values it holds, each distinct table's counted once. deepCopy
  // (table/TableCopy.h) copies without padding, keeping the sharing.
  Ptr<Table> clone() const;
  // Not implemented: always the error "Not Implemented"; result untouched.
  Status alias(Ptr<Table const> source, Ptr<Table>& result) const;
  // False when the table contains itself, directly or deeper; any depth of nesting is checked.
  bool check() const;

  // The table algebra. Each operation reads this table (and its arguments, never changed) and hands
  // a new table, with its own empty attributes and sharing the cells it takes, back through result.
  // A result stays itself: no later write to a source, through these members or through a reference
  // taken before the call, changes it, and no write to it changes a source. A nested table is the one
  // exception: both hold the same table, so a change inside it shows in both. Overlay makes a new table for each
  // pair of nested tables it overlays (the one below, or none, and the one above), once: where one pair meets at
  // several cells (a source holding one table at two cells), the result holds one made table at all of them, so
  // a change inside it through one cell shows at the others; the sources' nested tables never change.
  // A result padded to a table's width (merge, fill, append, overlay, select, filter, transpose, sort, the
  // cell-wise operation, makeTemplate) is refused before it is made, with TablePlaces::padRefusal, when it would
  // pass TablePlaces::padded of the cells its tables hold that hold a value; operation throws it as Except, the
  // others answer it.
  // A result shares memory with its sources: the values it takes are counted in common with theirs, and it
  // may keep whole blocks of a source's cells after the source is dropped (a sorted or filtered result at
  // most sixteen times the cells it takes). So a result and its sources belong to one thread, as tables
  // sharing storage do.
  Status merge(Ptr<Table const> const& other, Ptr<Table>& result, bool overwrite) const;
  Status fill(Ptr<Table const> const& fillTable, Ptr<Table>& result, int length) const;
  Status append(Ptr<Table const> const& other, Ptr<Table>& result, bool appendKeys, bool uniqueItems) const;
  Status overlay(Ptr<Table const> const& other, Ptr<Table>& result, bool overwriteOnly, bool overwriteWithBlanks,
                 bool extend) const;
  Status select(Ptr<Table const> const& selection, Ptr<Table>& result, bool includeBlanks, bool distinct,
                bool notInSelection) const;
  Status filter(Ptr<Table const> const& filterTable, Ptr<Table>& result, bool includeBlanks, bool notInFilter) const;
  Status transpose(Ptr<Table>& result) const;
  Status sort(Ptr<Table const> const& keys, Ptr<Table>& result, bool ascending) const;
  // compare: every difference, cell by cell and through nested tables, as rows of a table named with both
  // names joined by " and ", with the indices "Xpath", "Left" (this table's cell, or "missing") and "Right" (other's);
  // a table without indices when there is none. Indices meet one to one, once a level, the same pairs whichever table
  // comes first. Two keys are the same key when they have the same text and kind (a number and a text that reads as
  // it are two keys), and the k-th index with a key in one table meets the k-th index with that key in the other. So
  // a repeated key meets the repeat of the same turn, and a table meets itself and its copies. Then an index left
  // over meets the first left-over index of the other table that its key text finds (as at() finds a key: a number a
  // unit in the last place away, a date and its day number), when that one's key text finds it in turn; and one whose
  // key gives no text, or an empty one, meets the left-over index of the same number whose key gives none either.
  // An index left without a partner is missing: its cells are listed against "missing". So the other table's compare
  // lists the same differences with the sides swapped (where Cell::compare answers alike both ways, which an empty
  // cell and an empty text do not), and a table with an index or a cell more never matches. A path names a key by its
  // text, this table's where the two indices meet, "/A[1]", whichever turn of the key it is; rows follow this table's
  // indices in order, then the other's.
  Status compare(Ptr<Table const> const& other, Ptr<Table>& result, bool caseless) const;
  // True when compare finds no difference; with exact, also as many indices and items, with keys alike index by index
  // (keys that both hold tables being alike by what their tables hold, which compare walks).
  bool match(Ptr<Table const> const& other, bool exact) const;
  Status operation(Ptr<Table const> const& right, Str const& op, Ptr<Table const> const& templateTable,
                   Ptr<Table>& result) const;
  Status makeTemplate(Ptr<Table const> const& source, Ptr<Table>& result) const;
  // result = 0, then the sum of the numbers at the template's marked positions.
  Status unaryOperation(Str const& op, Ptr<Table const> const& templateTable, double& result) const;

protected:
  Ptr<TableImplementation> getImplementation() const { return data; }

private:
  friend class Algebra;  // the algebra reads its argument tables' storage

  // Shares storage and attribute storage as given, making nothing.
  struct Shared {};
  Table(Shared, Ptr<TableImplementation> const& data, Ptr<TableImplementation> const& attributes);

  // The table "Xpath" whose index "base" holds, as item 1, a handle sharing this table's storage.
  Ptr<Table> startTable() const;
  // Walks the path's segments (all but the last when final), replacing current by the "results" table
  // of each; create makes missing indices and tables on the way. False when a segment is invalid.
  static bool walk(TblPath const& path, Ptr<Table>& current, bool final, bool create);

  // The recursive walks carry the storages on the current path, so a table that contains itself
  // ends them with an error instead of running away.
  using Path = TableWalk;
  // Weighs what clone() of a table will make, refusing as it does, before anything is copied.
  class CloneWeight;
  Ptr<Table> cloneOnPath(Path& path) const;
  static void cloneCells(TableImplementation const& source, TableImplementation& target, Path& path);
  std::ostream& displayOnPath(std::ostream& out, int number, Path& path) const;

  Ptr<TableImplementation> data;
  Ptr<TableImplementation> attributes;
};

}  // namespace VX
