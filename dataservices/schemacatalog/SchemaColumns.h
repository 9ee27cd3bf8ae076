#pragma once
// Reads the row layout of the schema and "Types" tables (internal): each column an index found by its key
// once, row k item k of every index; a missing column or an unreadable cell reads as the default.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "base/Str.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace VX {

class SchemaColumns {
public:
  SchemaColumns(Table const& rows, std::initializer_list<char const*> keys) : rows(rows) {
    for (char const* key : keys) found.push_back(indexOf(rows, Str(key)));
  }

  // The first index whose key equals the key text's cell, compared from the stored key's side (as
  // Table::at(key) finds it); npos when none does.
  static std::size_t indexOf(Table const& table, Str const& key) {
    Cell const probe(key);
    for (std::size_t i = 0; i < table.indices(); ++i)
      if (table.at(i, 0).compare(probe, false)) return i;
    return npos;
  }

  Cell const& cell(std::size_t column, std::size_t item) const { return rows.at(found[column], item); }
  Str text(std::size_t column, std::size_t item) const {
    Str value;
    Cell const& c = cell(column, item);
    if (c.empty() || !c.get(value, 0).ok()) return Str();
    return value;
  }
  int integer(std::size_t column, std::size_t item, int absent) const {
    int value = 0;
    return cell(column, item).get(value).ok() ? value : absent;
  }
  bool boolean(std::size_t column, std::size_t item) const {
    bool value = false;
    return cell(column, item).get(value).ok() && value;
  }
  Ptr<Table> table(std::size_t column, std::size_t item) const {
    Ptr<Table> value;
    Cell const& c = cell(column, item);
    if (c.isA() != TableCell || !c.get(value).ok()) return Ptr<Table>();
    return value;
  }

private:
  Table const& rows;
  std::vector<std::size_t> found;
};

}  // namespace VX
