#pragma once
// A deep copy that keeps a table's shape and its sharing: for a copy of one's own (a cache, a store, a set handed
// out) that reads as its source reads and costs what the source holds.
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

}  // namespace VX
