#include "plugins/endpoints/sqlendpoint/rev-1/OdbcResult.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "plugins/endpoints/sqlendpoint/rev-1/OdbcReport.h"
#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"
#include "table/Bounds.h"

namespace VX {

namespace {

// Values are read in pieces of this many wide characters (the terminator included).
constexpr SQLLEN ChunkChars = 4096;

// The column's whole value; a NULL reads as an empty text.
SQLRETURN readValue(SQLHSTMT statement, SQLUSMALLINT column, std::u16string& value) {
  value.clear();
  SQLWCHAR buffer[ChunkChars];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) return SQL_SUCCESS;
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return rc;
    if (indicator == SQL_NULL_DATA) return SQL_SUCCESS;
    std::size_t room = ChunkChars - 1;
    std::size_t got = room;
    if (indicator != SQL_NO_TOTAL && indicator >= 0 && static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) < room)
      got = static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    value.append(reinterpret_cast<char16_t const*>(buffer), got);
    if (rc == SQL_SUCCESS) return SQL_SUCCESS;  // the last piece
  }
}

}  // namespace

OdbcResult::OdbcResult(void* statement, short columns, bool owned)
    : m_statement(statement),
      m_owned(owned),
      m_row(columns > 0 ? static_cast<std::size_t>(columns) : 0),
      m_last(m_row.size()),
      m_repeated(m_row.size(), false) {}

OdbcResult::~OdbcResult() {
  if (!m_owned) return;
  // The cursor ends here whatever was read, so that the statement holds nothing of the database.
  SQLFreeStmt(m_statement, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
}

Status OdbcResult::describe(Str const& names) {
  m_names.clear();
  m_asText.assign(m_row.size(), false);
  for (SQLUSMALLINT column = 1; column <= m_row.size(); ++column) {
    SQLWCHAR name[4000] = {0};
    SQLSMALLINT length = 0;
    Status status =
        Odbc::report(SQLColAttributeW(m_statement, column, SQL_DESC_NAME, name, sizeof name, &length, nullptr),
                     SQL_HANDLE_STMT, m_statement);
    if (!status.ok()) return status;
    name[3999] = 0;
    m_names.push_back(Utf16::narrow(reinterpret_cast<char16_t const*>(name)));
    m_asText[column - 1] = !names.empty() && m_names.back().compare(names, true) == 0;
  }
  return Status();
}

std::size_t OdbcResult::columns() const { return m_names.size(); }

Str OdbcResult::column(std::size_t j) const { return m_names[j]; }

bool OdbcResult::next() {
  if (!m_status.ok()) return false;
  SQLRETURN rc = SQLFetch(m_statement);
  if (rc == SQL_NO_DATA) return false;
  m_status = Odbc::report(rc, SQL_HANDLE_STMT, m_statement);
  if (!m_status.ok()) return false;
  for (SQLUSMALLINT column = 1; column <= m_names.size(); ++column) {
    SQLRETURN got = readValue(m_statement, column, m_wide);
    if (got != SQL_SUCCESS) {
      m_status = Odbc::report(got, SQL_HANDLE_STMT, m_statement);
      return false;
    }
    // A value as the row before's in its column is that row's cell again: the cells share one text, and a
    // column that repeats its values (a sparse table's empty places) costs no text a row. A long text is read
    // each time, as the file readers read it (Bounds::SharedText, at most three bytes a unit).
    std::size_t const j = column - 1;
    m_repeated[j] = m_fetched && m_wide.size() * 3 <= Bounds::SharedText && m_wide == m_last[j];
    if (m_repeated[j]) continue;
    Str text = Utf16::narrow(m_wide.data(), m_wide.size());
    m_row[j] = m_asText[j] ? Cell::ofText(text) : Cell(text);
    m_last[j].swap(m_wide);
  }
  m_fetched = true;
  return true;
}

Cell const& OdbcResult::value(std::size_t j) const {
  static Cell const empty;
  return j < m_names.size() ? m_row[j] : empty;
}

bool OdbcResult::repeated(std::size_t j) const { return j < m_repeated.size() && m_repeated[j]; }

Status OdbcResult::status() const { return m_status; }

}  // namespace VX
