#pragma once
// A result set of the ODBC end point's connection read one row at a time, as the driver's cursor hands the rows
// over: each value read whole with SQLGetData in pieces, never cut by a bound buffer.
#include <cstddef>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLResult.h"
#include "table/Cell.h"

namespace VX {

class OdbcResult : public SQLResult {
public:
  // Over an executed statement that yields columns; when owned, its end closes and frees the statement handle.
  OdbcResult(void* statement, short columns, bool owned);
  ~OdbcResult() override;
  OdbcResult(OdbcResult const&) = delete;
  OdbcResult& operator=(OdbcResult const&) = delete;

  // Reads the column names. The values of the column named names (matched without regard to case) are names
  // and stay text cells, "007" as much as "London"; the other values become cells as text is read.
  Status describe(Str const& names);

  std::size_t columns() const override;
  Str column(std::size_t j) const override;
  bool next() override;
  Cell const& value(std::size_t j) const override;
  bool repeated(std::size_t j) const override;
  Status status() const override;

private:
  void* m_statement;
  bool m_owned;
  std::vector<Str> m_names;
  std::vector<bool> m_asText;
  std::vector<Cell> m_row;
  std::vector<std::u16string> m_last;  // each column's value in the current row
  std::vector<bool> m_repeated;        // each column's value is the row before's
  bool m_fetched = false;              // a row has been read
  std::u16string m_wide;
  Status m_status;
};

}  // namespace VX
