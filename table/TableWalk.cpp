#include "table/TableWalk.h"

#include <algorithm>

#include "table/Table.h"

namespace VX {

char const* const TableWalk::Recurs = "Table contains itself";

bool TableWalk::enter(TableImplementation const* storage) {
  if (contains(storage)) return false;
  path.push_back(storage);
  return true;
}

bool TableWalk::enter(Table const& table) { return enter(table.storage()); }

bool TableWalk::contains(TableImplementation const* storage) const {
  return std::find(path.begin(), path.end(), storage) != path.end();
}

}  // namespace VX
