#pragma once
// The SQL sink over the ODBC end point's connection: runs each statement on a statement handle of its own and
// reads result sets whole into tables, or row by row through an OdbcResult.
#include <cstddef>
#include <memory>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLSink.h"
#include "table/Ptr.h"

namespace VX {

class ODBCSink : public SQLSink {
public:
  // connection and arena are the end point's fields, read at every statement: the sink must not outlive it.
  ODBCSink(void* const* connection, Str const* arena, Str const& genre);
  ~ODBCSink() override;

  // ODBC return code to status, as the end point's report.
  virtual Status report(short returnCode, std::size_t handleType, void* handle) const;

  // One prepared insert whose values go as arrays of wide-text parameters, 1000 rows per execution (a row's
  // NULL as NULL). A failed execution reports the statement's diagnostics, " SQL: " and the literal statement of
  // those rows, its long values cut (SqlText::echo).
  Status writeRows(SQLRows& rows, std::size_t count, bool flag) override;
  // The rows come from the driver's cursor as the reader asks for them, one row held at a time; the statement
  // handle is the reader's, closed and freed when it ends.
  Status open(Str const& statement, std::unique_ptr<SQLResult>& result) const override;

protected:
  // Result tables: one index per column keyed by its name, one item per row; every value arrives as text and
  // becomes a cell as text is read (numbers become numbers), a NULL an empty text; the values of the column
  // names stay text cells. An empty result pointer becomes a new "SQL Results" table when the statement yields
  // columns.
  Status run(Str const& statement, Ptr<Table>& result, Str const& names) const override;

private:
  // Allocates a statement handle on the connection into statement (SQL_NULL_HSTMT when none; else the caller's
  // to close and free) and executes statementText on it, its return code into rc. A SQL_ERROR gives the
  // statement's diagnostics, " SQL: " and the text as SqlText::echo cuts its long values.
  Status execute(Str const& statementText, void*& statement, short& rc) const;
  // writeRows on an allocated statement handle: the rows in batches, each executed as one prepared insert.
  Status insertRows(void* statement, SQLRows& rows, std::size_t count);
  Status fetch(void* statement, short columns, Str const& names, Ptr<Table>& result) const;

  void* const* m_connection;
};

}  // namespace VX
