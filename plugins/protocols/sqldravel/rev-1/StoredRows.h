#pragma once
// The rows of one nested-table save as a load reads them: one row current at a time, taken from the result as
// it comes, so that a load holds no more of the rows than the one it is at. A row may be handed back once, for
// the table it belongs to to take it.
#include <cstddef>
#include <memory>

#include "base/Status.h"
#include "plugins/protocols/sqldrav/SQLResult.h"
#include "table/Cell.h"

namespace VX {

class StoredRows {
public:
  enum Column { TableId, Tag, Item, Value, RelatedTableId, AttributeTableId, Columns };

  // The rows of result (none when it is empty), its columns found by name; a column it lacks reads as empty.
  explicit StoredRows(std::unique_ptr<SQLResult> result);

  // Makes the next row current: the one handed back, if any, else the result's next. False after the last or
  // when the read failed (status()).
  bool next();
  // Hands the current row back: the next call of next() makes it current again.
  void putBack();
  // The rows taken so far, the current one included (those handed back excluded).
  std::size_t read() const { return m_read; }
  // The current row's value in column c, as the SQL sink reads it.
  Cell const& at(Column c) const;
  // Whether the current row's value in column c is known to be that of the row read just before it.
  bool repeated(Column c) const;
  Status status() const;

private:
  std::unique_ptr<SQLResult> m_result;
  std::size_t m_columns[Columns];
  std::size_t m_read = 0;
  bool m_handedBack = false;
};

}  // namespace VX
