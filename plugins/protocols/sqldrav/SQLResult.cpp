/*
 * Matches columns by name for every result, and adapts a table already in memory to row-by-row
 * reading, with the keys as columns and items 1 and up as rows.
 */
#include "plugins/protocols/sqldrav/SQLResult.h"

#include "table/Table.h"

namespace VX {

// The first matching column wins; columns() is returned as the not-found marker, so callers
// compare against it.
std::size_t SQLResult::find(char const* name) const {
  std::size_t const count = columns();
  Str const wanted(name);
  for (std::size_t j = 0; j < count; ++j)
    if (column(j).compare(wanted, false) == 0) return j;
  return count;
}

// The base class never claims a repeat, so readers take each row's cell afresh.
bool SQLResult::repeated(std::size_t) const { return false; }

TableResult::TableResult(Ptr<Table const> table) : m_table(std::move(table)) {}

std::size_t TableResult::columns() const { return m_table.isNull() ? 0 : m_table->indices(); }

Str TableResult::column(std::size_t j) const {
  Str key;
  m_table->at(j, 0).get(key, 0).ignore();
  return key;
}

// m_item starts at 0, the keys row, so the first call moves to item 1; once the last item is
// current it stays there and next answers false.
bool TableResult::next() {
  if (m_table.isNull() || m_item + 1 >= m_table->items()) return false;
  ++m_item;
  return true;
}

Cell const& TableResult::value(std::size_t j) const {
  static Cell const empty;
  if (j >= columns()) return empty;
  return m_table->at(j, m_item);
}

Status TableResult::status() const { return Status(); }

}  // namespace VX
