#pragma once
// Small makers and readers shared by the tagged-XML tests.
#include <cstddef>

#include "table/Cell.h"
#include "table/Table.h"

namespace VX::xmltest {

inline Ptr<Table> table(char const* name) { return makePtr<Table>(Str(name)); }

inline Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

inline Cell const& at(Ptr<Table> const& t, char const* key, std::size_t item) {
  return static_cast<Table const&>(*t).at(Str(key), item);
}

}  // namespace VX::xmltest
