#include "table/TableWalk.h"

#include <algorithm>

#include "table/Table.h"

namespace VX {

char const* const TableWalk::Recurs = "Table contains itself";
char const* const TableWalk::TooDeep = "Tables nested deeper than 1000 levels";
static_assert(TableWalk::MaxDepth == 1000, "TooDeep names the bound");

bool TableWalk::enter(TableImplementation const* storage) {
  if (contains(storage)) {
    refused = Recurs;
    return false;
  }
  if (path.size() >= MaxDepth) {
    refused = TooDeep;
    return false;
  }
  path.push_back(storage);
  return true;
}

bool TableWalk::enter(Table const& table) { return enter(table.storage()); }

// The way down is at most MaxDepth long, so a linear search stays cheap.
bool TableWalk::contains(TableImplementation const* storage) const {
  return std::find(path.begin(), path.end(), storage) != path.end();
}

}  // namespace VX
