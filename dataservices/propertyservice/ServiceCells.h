#pragma once
// Reading cells and keyed entries of tables that belong to a caller: always through Table const&, so a read
// never adds a missing key to the caller's table. Internal to PropertyService.
#include "base/Status.h"
#include "base/Str.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace VX::service {

// The table in item 1 of key; empty when there is none.
inline Ptr<Table> tableAt(Table const& table, Str const& key) {
  Ptr<Table> found;
  if (!table.at(key, 1).get(found).ok()) return Ptr<Table>();
  return found;
}

// The cell read as an integer into a temporary: value changes only when the cell is one.
inline Status readInteger(Cell const& cell, int& value) {
  int read = 0;
  Status status = cell.get(read);
  if (status.ok()) value = read;
  return status;
}

}  // namespace VX::service
