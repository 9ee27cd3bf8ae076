#pragma once
// A result set of the ODBC end point's connection read one row at a time, as the driver's cursor hands the rows
// over, each value whole, never cut by a bound buffer. Where the driver offers it, the rows come a rowset at a
// time into bound arrays, and only a value longer than its place there is read again with SQLGetData; else
// each value is read with SQLGetData in pieces.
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
  // Over an executed statement of the connection that yields columns; when owned, its end closes and frees the
  // statement handle.
  OdbcResult(void* connection, void* statement, short columns, bool owned);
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
  // Binds the columns to arrays of a rowset, when the driver reads a value of a bound row again; false, with
  // the statement as it was, when it does not.
  bool bindRowset();
  void unbindRowset();
  // Column j's value in the current row: text and length, in the rowset's array or, read whole, in m_wide.
  short read(std::size_t j, char16_t const*& text, std::size_t& length);

  void* m_connection;
  void* m_statement;
  bool m_owned;
  bool m_rowset = false;
  std::vector<char16_t> m_values;  // column j's array of the rowset's values, each in a place of Width characters
  std::vector<long> m_lengths;     // column j's array of their lengths in bytes, or SQL_NULL_DATA
  unsigned long m_rows = 0;        // the rows of the last fetch
  unsigned long m_at = 0;          // the current row among them
  std::vector<Str> m_names;
  std::vector<char> m_asText;
  std::vector<Cell> m_row;
  std::vector<std::u16string> m_last;  // each column's value in the current row
  std::vector<char> m_repeated;        // each column's value is the row before's
  bool m_fetched = false;              // a row has been read
  std::u16string m_wide;
  std::string m_narrow;  // the value being made a cell, as UTF-8
  Status m_status;
};

}  // namespace VX
