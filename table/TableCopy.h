#pragma once
// A deep copy that keeps a table's shape: for a copy of one's own (a cache, a store, a set handed out) that reads
// as its source reads and costs what the source holds.
#include "include/Export.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace VX {

// A deep copy as Table::clone makes it (data and attributes copied, nested tables copied recursively, other cells
// shared), but each index kept as long as it is: nothing is padded, so it is never refused for its shape. Throws
// Except "Table contains itself and cannot be copied" for a table that contains itself, and TableWalk::TooDeep for
// one nested deeper than TableWalk::MaxDepth.
VX_EXPORT Ptr<Table> deepCopy(Table const& table);

}  // namespace VX
