/*
 * Takes rows from a source SQLRows into flat buffers, as UTF-8 bytes and as UTF-16, recording each
 * value's end in both and whether it is NULL. arrange then copies the UTF-16 values into
 * per-column arrays padded to each column's longest value, for SQLBindParameter. The same buffers
 * let the batch serve as an SQLRows of its own after rewind. take replaces the previous batch, so
 * arrange and reading again apply to the last rows taken.
 */
#include "plugins/endpoints/sqlendpoint/rev-1/ParameterBatch.h"

#include <algorithm>

#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"

namespace VX {

ParameterBatch::ParameterBatch(SQLRows& source) : m_source(source) {
  std::size_t columns = source.columns();
  m_names.reserve(columns);
  for (std::size_t j = 0; j < columns; ++j) m_names.push_back(source.column(j));
  m_arrays.resize(columns);
  m_widths.resize(columns);
  m_lengths.resize(columns);
}

std::size_t ParameterBatch::take(std::size_t count) {
  m_rows = m_read = 0;
  m_bytes.clear();
  m_wide.clear();
  m_byteEnds.clear();
  m_wideEnds.clear();
  m_null.clear();
  std::size_t columns = m_names.size();
  std::string text;
  while (m_rows < count && m_source.more()) {
    m_source.next();
    for (std::size_t j = 0; j < columns; ++j) {
      // false is a NULL: it adds no text, so its end equals the one before and its length is 0.
      bool present = m_source.value(j, text);
      if (present) {
        m_bytes.append(text);
        Utf16::append(m_wide, text.data(), text.size());
      }
      m_null.push_back(!present);
      // Value k of row r and column j sits at r * columns + j; its start is the end before it.
      // Example: "ab", NULL, "c" give byte ends 2, 2, 3.
      m_byteEnds.push_back(m_bytes.size());
      m_wideEnds.push_back(m_wide.size());
    }
    ++m_rows;
  }
  return m_rows;
}

bool ParameterBatch::arrange() {
  std::size_t columns = m_names.size();
  std::size_t padded = 0;
  for (std::size_t j = 0; j < columns; ++j) {
    std::size_t longest = 0;
    for (std::size_t r = 0, k = j; r < m_rows; ++r, k += columns)
      longest = std::max(longest, m_wideEnds[k] - (k ? m_wideEnds[k - 1] : 0));
    m_widths[j] = longest + 1;
    // Widths and padded count wide characters, terminator included. Example: 1000 rows where one
    // value holds 100000 characters pad that column to about 100 million, far beyond four times
    // the text plus 1 << 20, so the batch goes literal.
    padded += m_widths[j] * m_rows;
  }
  // One long value would make every row of its column as long.
  if (padded > 4 * m_wide.size() + (std::size_t(1) << 20)) return false;
  for (std::size_t j = 0; j < columns; ++j) {
    std::u16string& array = m_arrays[j];
    std::vector<SQLLEN>& lengths = m_lengths[j];
    std::size_t width = m_widths[j];
    // Zero fill terminates each value, since width exceeds every length in its column.
    array.assign(width * m_rows, u'\0');
    lengths.resize(m_rows);
    for (std::size_t r = 0, k = j; r < m_rows; ++r, k += columns) {
      if (m_null[k]) {
        lengths[r] = SQL_NULL_DATA;
        continue;
      }
      std::size_t start = k ? m_wideEnds[k - 1] : 0, length = m_wideEnds[k] - start;
      std::copy_n(m_wide.data() + start, length, array.data() + r * width);
      // Lengths are in bytes and leave out the terminator.
      lengths[r] = static_cast<SQLLEN>(length * sizeof(char16_t));
    }
  }
  return true;
}

bool ParameterBatch::value(std::size_t j, std::string& text) {
  // next has already advanced m_read, so the current row is m_read - 1; value is valid only after
  // next.
  std::size_t k = (m_read - 1) * m_names.size() + j;
  if (m_null[k]) return false;
  std::size_t start = k ? m_byteEnds[k - 1] : 0;
  text.assign(m_bytes, start, m_byteEnds[k] - start);
  return true;
}

}  // namespace VX
