#pragma once
// A deep copy that keeps a table's shape and its sharing: for a copy of one's own (a cache, a store, a set handed
// out) that reads as its source reads and costs what the source holds.
#include <memory>

#include "include/Export.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace VX {

// A deep copy (data and attributes copied, nested tables copied recursively, other cells shared), each index kept
// as long as it is: nothing is padded, so it is never refused for its shape. Each distinct table is copied once
// and the copy keeps the source's sharing: cells (or tables' attributes) that hold one table, or one storage, in
// the source hold one copy of it in the copy, so a table shared level after level costs what it holds, not one
// copy for each path to it. The copy is independent of its source: a write to either never shows in the other.
// Throws Except "Table contains itself and cannot be copied" for a table that contains itself, and
// TableWalk::TooDeep for one nested deeper than TableWalk::MaxDepth.
VX_EXPORT Ptr<Table> deepCopy(Table const& table);

// Deep copies of several tables made one after another, as deepCopy makes each, that copy each distinct table
// once across them all: a table (or storage, or attribute table) that two of the sources hold is copied when first
// met and that copy is given again, so the copies share what their sources share, as the one copy of a table
// holding them all would. For the sets of a file that many cells share, each copied apart with a failure of its
// own. The copier holds each table it is given and each copy it made until it goes; the tables given, and all
// they hold, must not change while it lives.
class VX_EXPORT TableCopier {
public:
  TableCopier();
  ~TableCopier();
  TableCopier(TableCopier const&) = delete;
  TableCopier& operator=(TableCopier const&) = delete;

  // A deep copy of table, sharing with the copies this copier made before the copy of every table they have in
  // common; the same table given again gives the same copy. An empty pointer gives an empty one. Throws as
  // deepCopy does, and std::bad_alloc (or std::length_error) when memory runs out; a copy that throws leaves
  // nothing of itself behind, so the copies asked for later are made as if it had never been asked for.
  Ptr<Table> copy(Ptr<Table> const& table);

  // What the copies are made with; deepCopy makes one for its one copy.
  class Memo;

private:
  std::unique_ptr<Memo> m_memo;
};

}  // namespace VX
