/*
 * Carries statements over the end point's ODBC connection, whose handle is read through a pointer
 * at every call. run and open both go through execute, which allocates a statement handle and
 * executes the text on it. run reads a result set whole into a table through fetch; open hands the
 * handle to an OdbcResult that reads row by row. writeRows allocates one handle for insertRows,
 * which cuts the rows into ParameterBatch batches, prepares one parameterized insert and binds and
 * executes it per batch. A batch too costly to bind goes instead as a literal statement through
 * run.
 */
#include "plugins/endpoints/sqlendpoint/rev-1/ODBCSink.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "plugins/endpoints/sqlendpoint/rev-1/OdbcReport.h"
#include "plugins/endpoints/sqlendpoint/rev-1/OdbcResult.h"
#include "plugins/endpoints/sqlendpoint/rev-1/ParameterBatch.h"
#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"
#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX {

namespace {

// The batch's rows as the literal statement they stand for.
Str literal(ParameterBatch& batch, Str const& head) {
  // rowsText reads the batch through more() and next(), so it starts again from the first row; a
  // batch already read to its end would otherwise give no rows.
  batch.rewind();
  return head + SQLSink::rowsText(batch, batch.rows());
}

// The statement's diagnostics, " SQL: " and the batch's literal statement, its long values cut.
Status failed(SQLHSTMT statement, ParameterBatch& batch, Str const& head) {
  Status status = Odbc::statementDiagnostics(statement);
  status << " SQL: " << SqlText::echo(literal(batch, head));
  return status;
}

// The insert with one parameter marker per column of the batch.
Str parameterizedInsert(ParameterBatch const& batch, Str const& head) {
  // Example: head H and columns a and b give "H (a, b) values (?, ?)", each name as
  // SqlText::identifier renders it; the text depends only on the head and the names.
  std::size_t const columns = batch.columns();
  Str text = head + " (";
  for (std::size_t j = 0; j < columns; ++j) {
    if (j) text.append(", ");
    text.append(SqlText::identifier(batch.column(j)));
  }
  text.append(") values (");
  for (std::size_t j = 0; j < columns; ++j) text.append(j ? ", ?" : "?");
  text.append(")");
  return text;
}

// Binds the batch's rows as one array of wide texts per column, a row's outcome to go to outcomes (as
// many as the rows); the first return code that is not SQL_SUCCESS, or SQL_SUCCESS.
SQLRETURN bind(SQLHSTMT statement, ParameterBatch& batch, std::vector<SQLUSMALLINT>& outcomes) {
  // The parameter set size is the number of rows insertRows put in outcomes, so one SQLExecute
  // inserts all of them, and the driver writes each row's outcome into outcomes. Each call runs
  // only while the ones before returned SQL_SUCCESS.
  SQLRETURN rc = SQLSetStmtAttrW(statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(outcomes.size()), 0);
  if (rc == SQL_SUCCESS) rc = SQLSetStmtAttrW(statement, SQL_ATTR_PARAM_STATUS_PTR, outcomes.data(), 0);
  for (std::size_t j = 0; j < batch.columns() && rc == SQL_SUCCESS; ++j) {
    std::size_t width = batch.width(j);
    // Texts of more than 4000 characters go as long texts, as SQL Server's drivers want them.
    SQLSMALLINT type = width - 1 > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    // width counts the terminator, so width - 1 is the longest value; a column whose values are
    // all empty or NULL has width 1 and still declares a size of 1. Example: width 4002 gives size
    // 4001, over 4000, so SQL_WLONGVARCHAR.
    rc = SQLBindParameter(statement, static_cast<SQLUSMALLINT>(j + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, type,
                          std::max<std::size_t>(width - 1, 1), 0, batch.values(j),
                          static_cast<SQLLEN>(width * sizeof(char16_t)), batch.lengths(j));
  }
  return rc;
}

}  // namespace

// A null pointer, or a null handle behind it, reads as not connected in every method.
ODBCSink::ODBCSink(void* const* connection, Str const* arena, Str const& genre)
    : SQLSink(arena, genre), m_connection(connection) {}
ODBCSink::~ODBCSink() = default;

Status ODBCSink::report(short returnCode, std::size_t handleType, void* handle) const {
  return Odbc::report(returnCode, handleType, handle);
}

Status ODBCSink::execute(Str const& statementText, void*& statement, short& rc) const {
  // Reset first so that the caller can tell from statement alone whether a handle exists to close
  // and free.
  statement = SQL_NULL_HSTMT;
  rc = SQL_SUCCESS;
  void* connection = m_connection ? *m_connection : nullptr;
  if (!connection) return Status::makeError(Str("Not connected to the database"));
  // No statement exists yet, so an allocation failure is read from the connection's diagnostics.
  Status status = report(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection);
  if (!status.ok()) return status;
  std::u16string wide = Utf16::widen(statementText);
  rc = SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
  // Only SQL_ERROR makes the status an error here; SQL_SUCCESS_WITH_INFO, SQL_NO_DATA and other
  // codes come back in rc for the caller to judge.
  if (rc == SQL_ERROR) {
    status = Odbc::statementDiagnostics(statement);
    status << " SQL: " << SqlText::echo(statementText);
  }
  return status;
}

Status ODBCSink::run(Str const& statementText, Ptr<Table>& result, Str const& names) const {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  Status status;
  try {
    SQLRETURN rc = SQL_SUCCESS;
    status = execute(statementText, statement, rc);
    // No handle means not connected or allocation failed: there is nothing to close or free.
    if (statement == SQL_NULL_HSTMT) return status;
    switch (rc) {
      case SQL_ERROR: break;
      case SQL_SUCCESS_WITH_INFO:
      case SQL_SUCCESS: {
        SQLSMALLINT columns = 0;
        status = report(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement);
        if (!status.ok()) break;
        // Fewer than one column means no result set; only whether SQLRowCount succeeds shapes the
        // status.
        if (columns < 1) {
          SQLLEN count = 0;
          status = report(SQLRowCount(statement, &count), SQL_HANDLE_STMT, statement);
        } else {
          status = fetch(statement, columns, names, result);
        }
        break;
      }
      // SQLExecDirect gives SQL_NO_DATA, for example, for a searched update or delete that touched
      // no rows; no table is made.
      case SQL_NO_DATA: break;
      default: status << "Unexpected return code " << static_cast<int>(rc); break;
    }
  } catch (std::bad_alloc const&) {
    status = Status::makeError(Str("Out of memory!"));
  }
  if (statement == SQL_NULL_HSTMT) return status;
  SQLRETURN closed = SQLFreeStmt(statement, SQL_CLOSE);
  // The close's failure is reported only when nothing failed before, so the first error is the one
  // returned; the handle is freed either way.
  if (status.ok()) status = report(closed, SQL_HANDLE_STMT, statement);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return status;
}

Status ODBCSink::writeRows(SQLRows& rows, std::size_t count, bool more) {
  void* connection = m_connection ? *m_connection : nullptr;
  // Without a connection or without columns the base class's writeRows takes the rows.
  if (!connection || rows.columns() == 0) return SQLSink::writeRows(rows, count, more);
  // clearSlice runs before any handle is allocated; its failure ends the write.
  Status status = clearSlice(more);
  if (!status.ok()) return status;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  status = report(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection);
  if (!status.ok()) return status;
  try {
    status = insertRows(statement, rows, count);
  } catch (std::bad_alloc const&) {
    status = Status::makeError(Str("Out of memory!"));
  }
  // Drops the parameter bindings, whose arrays belonged to the batch inside insertRows, before the
  // handle is freed.
  SQLFreeStmt(statement, SQL_RESET_PARAMS);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return status;
}

Status ODBCSink::insertRows(void* statement, SQLRows& rows, std::size_t count) {
  ParameterBatch batch(rows);
  Str const head = insertHead();
  bool prepared = false;
  Status status;
  std::vector<SQLUSMALLINT> outcomes;
  for (std::size_t left = count; left > 0 && status.ok();) {
    // Example: with count 2500 the first batch takes min(2500, SqlText::MaxInsertRows) rows, and
    // left shrinks by what was taken.
    std::size_t taken = batch.take(std::min(left, SqlText::MaxInsertRows));
    // The source ran out before count rows.
    if (taken == 0) break;
    left -= taken;
    // The batch's bytes go to take before anything is sent; a failed status ends the loop.
    status = take(batch.bytes());
    if (!status.ok()) break;
    if (!batch.arrange()) {
      // Values that cannot go as parameters: the rows go as a literal statement.
      Ptr<Table> none;
      // run uses a handle of its own, so the prepared insert on statement survives; a failure here
      // ends the loop through its condition.
      status = run(literal(batch, head), none, Str());
      continue;
    }
    // Every batch has the same columns and head, so the insert is prepared once; a batch that went
    // literal before leaves it unprepared.
    if (!prepared) {
      std::u16string wide = Utf16::widen(parameterizedInsert(batch, head));
      SQLRETURN rc = SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
      // A failed prepare returns at once with the diagnostics and the literal statement of the
      // current batch.
      if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return failed(statement, batch, head);
      prepared = true;
    }
    // Resized each batch, as the last may be shorter; rows the driver never processes keep
    // SQL_PARAM_UNUSED and do not count as failed.
    outcomes.assign(taken, SQL_PARAM_UNUSED);
    SQLRETURN rc = bind(statement, batch, outcomes);
    if (rc != SQL_SUCCESS) {
      status = report(rc, SQL_HANDLE_STMT, statement);
      // bind stops on any code but SQL_SUCCESS, including SQL_SUCCESS_WITH_INFO, which report
      // takes as OK; the appended text then carries the code.
      if (status.ok()) status << "ODBC call failed with return code " << static_cast<int>(rc);
      break;
    }
    rc = SQLExecute(statement);
    // A row can fail while SQLExecute still returns success, so each row's outcome is checked.
    bool setFailed = std::any_of(outcomes.begin(), outcomes.end(), [](SQLUSMALLINT o) {
      return o == SQL_PARAM_ERROR || o == SQL_PARAM_DIAG_UNAVAILABLE;
    });
    if (rc == SQL_ERROR || ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && setFailed))
      status = failed(statement, batch, head);
    else if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA)
      status << "Unexpected return code " << static_cast<int>(rc);
    // SQL_CLOSE ends any cursor but keeps the prepared statement, so the next batch can bind and
    // execute again.
    SQLFreeStmt(statement, SQL_CLOSE);
  }
  return status;
}

Status ODBCSink::fetch(void* statement, short columns, Str const& names, Ptr<Table>& result) const {
  // An empty result pointer gets a new table; a given table is filled in place.
  if (result.isNull()) result = makePtr<Table>(Str("SQL Results"));
  Table& table = *result;
  // Not owned: run, which allocated the statement, closes and frees it.
  OdbcResult rows(m_connection ? *m_connection : nullptr, statement, columns, false);
  Status status = rows.describe(names);
  if (!status.ok()) return status;
  // A column name is a text, even when it reads as a number. The core makes the cell, so copies of the
  // table that share it outlive this plug-in.
  if (table.items() == 0) {
    // A table without cells gets the columns whole, gathered as the rows come: nothing of it is replaced.
    std::vector<TableImplementation::Index> columns(rows.columns());
    // Row 0 of each column holds its name as a text cell, the values follow from row 1.
    for (std::size_t j = 0; j < columns.size(); ++j) columns[j].push_back(Cell::ofText(rows.column(j)));
    while (rows.next())
      for (std::size_t j = 0; j < columns.size(); ++j) columns[j].push_back(rows.value(j));
    TableImplementation::fill(table, std::move(columns));
    // next returns false on a failure as well as at the end, so the reader's status tells which.
    return rows.status();
  }
  // A table that already has cells gets each value stored one by one at its column and row, names
  // in row 0.
  for (std::size_t j = 0; j < rows.columns(); ++j) table.store(j, 0, Cell::ofText(rows.column(j)));
  for (std::size_t row = 1; rows.next(); ++row)
    for (std::size_t j = 0; j < rows.columns(); ++j) table.store(j, row, rows.value(j));
  return rows.status();
}

Status ODBCSink::open(Str const& statementText, std::unique_ptr<SQLResult>& result) const {
  // Cleared first so that any failure leaves the caller without a reader.
  result.reset();
  SQLHSTMT statement = SQL_NULL_HSTMT;
  Status status;
  try {
    SQLRETURN rc = SQL_SUCCESS;
    status = execute(statementText, statement, rc);
    if (statement == SQL_NULL_HSTMT) return status;
    SQLSMALLINT columns = 0;
    switch (rc) {
      case SQL_ERROR: break;
      case SQL_SUCCESS_WITH_INFO:
      // Only a successful execution asks for the column count; every other case keeps columns at 0
      // and gives no reader.
      case SQL_SUCCESS: status = report(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement); break;
      case SQL_NO_DATA: break;
      default: status << "Unexpected return code " << static_cast<int>(rc); break;
    }
    if (status.ok() && columns > 0) {
      // From here the reader owns the statement: it ends the cursor however the caller's reading ends.
      auto rows = std::make_unique<OdbcResult>(m_connection ? *m_connection : nullptr, statement, columns, true);
      // The handle is the reader's now; nulling it keeps the cleanup below from freeing it, and a
      // failed describe frees it through the reader's destructor.
      statement = SQL_NULL_HSTMT;
      status = rows->describe(Str());
      if (status.ok()) result = std::move(rows);
    }
  } catch (std::bad_alloc const&) {
    status = Status::makeError(Str("Out of memory!"));
  }
  // Reached when no reader took the handle: a failure or a statement without columns.
  if (statement != SQL_NULL_HSTMT) {
    SQLFreeStmt(statement, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
  }
  return status;
}

}  // namespace VX
