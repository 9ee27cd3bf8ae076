/*
 * Serves one SQLResult as the row cursor a load reads. Column positions are looked up once by
 * name, next() advances, and putBack() makes the current row come up again on the following
 * next().
 */
#include "plugins/protocols/sqldravel/rev-1/StoredRows.h"

#include <iterator>

namespace VX {

namespace {

// The order must follow the Column enum, since each name is looked up at that enum's position; the
// assert checks only the count.
char const* const Names[] = {"TableId", "Tag", "Item", "Value", "RelatedTableId", "AttributeTableId"};
static_assert(std::size(Names) == StoredRows::Columns);

}  // namespace

StoredRows::StoredRows(std::unique_ptr<SQLResult> result) : m_result(std::move(result)) {
  // Without a result, every column maps to position 0, and next() returns false before any value
  // is read.
  for (std::size_t c = 0; c < Columns; ++c) m_columns[c] = m_result ? m_result->find(Names[c]) : 0;
}

bool StoredRows::next() {
  if (m_handedBack) {
    m_handedBack = false;
    ++m_read;
    return true;
  }
  if (!m_result || !m_result->next()) return false;
  ++m_read;
  return true;
}

void StoredRows::putBack() {
  m_handedBack = true;
  --m_read;
}

Cell const& StoredRows::at(Column c) const { return m_result->value(m_columns[c]); }

// A handed-back row never reports a repeat, so whoever takes it again reads its value in full.
bool StoredRows::repeated(Column c) const { return !m_handedBack && m_result && m_result->repeated(m_columns[c]); }

Status StoredRows::status() const { return m_result ? m_result->status() : Status(); }

}  // namespace VX
