#pragma once
// The rows of one execution of a prepared insert: taken from the rows being written, laid out as column-wise
// arrays of wide text for SQLBindParameter, and kept as their own texts so that they can be read again as
// rows (for the literal statement that a failure reports).
#include <sql.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLRows.h"

namespace VX {

class ParameterBatch : public SQLRows {
public:
  explicit ParameterBatch(SQLRows& source);

  // Replaces the batch with the next count rows of the source (fewer when it runs out); the rows taken.
  std::size_t take(std::size_t count);
  std::size_t rows() const { return m_rows; }
  // The bytes of the values taken, as their texts give them.
  std::size_t bytes() const { return m_bytes.size(); }

  // Lays the values out for binding; false when the arrays, padded to each column's longest value, would take
  // far more memory than the values themselves (the rows then go as literal text).
  bool arrange();
  // Column j's values, each in `width(j)` wide characters, and their lengths in bytes or SQL_NULL_DATA.
  char16_t* values(std::size_t j) { return m_arrays[j].data(); }
  std::size_t width(std::size_t j) const { return m_widths[j]; }
  SQLLEN* lengths(std::size_t j) { return m_lengths[j].data(); }

  // The rows taken, from the first again.
  void rewind() { m_read = 0; }
  std::size_t columns() const override { return m_names.size(); }
  Str column(std::size_t j) const override { return m_names[j]; }
  bool more() override { return m_read < m_rows; }
  void next() override { ++m_read; }
  bool value(std::size_t j, std::string& text) override;

private:
  SQLRows& m_source;
  std::vector<Str> m_names;
  std::size_t m_rows = 0;
  std::size_t m_read = 0;
  // Row by row, column by column: each value's end in m_bytes and in m_wide; NULLs in m_null.
  std::string m_bytes;
  std::u16string m_wide;
  std::vector<std::size_t> m_byteEnds, m_wideEnds;
  std::vector<char> m_null;
  std::vector<std::u16string> m_arrays;
  std::vector<std::size_t> m_widths;
  std::vector<std::vector<SQLLEN>> m_lengths;
};

}  // namespace VX
