#pragma once
// A result set read row by row as the database hands the rows over, so that a reader holds one row, not the
// whole result. Its end (its destruction) ends the statement, whether or not every row was read.
#include <cstddef>

#include "base/Status.h"
#include "base/Str.h"
#include "table/Cell.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class SQLResult {
public:
  virtual ~SQLResult() = default;

  virtual std::size_t columns() const = 0;
  // Column j's name, as the statement gave it.
  virtual Str column(std::size_t j) const = 0;
  // The column named name (matched with regard to case), or columns() when there is none.
  std::size_t find(char const* name) const;
  // Makes the next row current (the first at the first call): false after the last, or when the read failed,
  // status() then saying why.
  virtual bool next() = 0;
  // Column j's value in the current row, as the SQL sink reads a result into a table: a cell made from the
  // value's text (numbers become numbers), NULL an empty text; an empty cell for j past the columns. Valid
  // until the next call of next().
  virtual Cell const& value(std::size_t j) const = 0;
  // True when column j's value in the current row is known to be the row before's (so its cell is that row's);
  // false when it is not, or not known.
  virtual bool repeated(std::size_t j) const;
  virtual Status status() const = 0;
};

// The rows of a result already read into a table: keys as the columns, items 1 and up as the rows.
class TableResult : public SQLResult {
public:
  explicit TableResult(Ptr<Table const> table);
  std::size_t columns() const override;
  Str column(std::size_t j) const override;
  bool next() override;
  Cell const& value(std::size_t j) const override;
  Status status() const override;

private:
  Ptr<Table const> m_table;
  std::size_t m_item = 0;
};

}  // namespace VX
