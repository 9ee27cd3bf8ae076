#include "plugins/endpoints/sqlendpoint/rev-1/OdbcResult.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <type_traits>

#include "plugins/endpoints/sqlendpoint/rev-1/OdbcReport.h"
#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"
#include "table/Bounds.h"
#include "table/TextCells.h"

namespace VX {

namespace {

// Values are read in pieces of this many wide characters (the terminator included).
constexpr SQLLEN ChunkChars = 4096;

// A rowset's rows, and the place of a value in its column's array, in wide characters (the terminator
// included): most values fit, and the arrays stay small.
constexpr SQLULEN RowsetRows = 64;
constexpr std::size_t Width = 128;

static_assert(std::is_same_v<SQLLEN, long> && std::is_same_v<SQLULEN, unsigned long>);
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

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

OdbcResult::OdbcResult(void* connection, void* statement, short columns, bool owned)
    : m_connection(connection),
      m_statement(statement),
      m_owned(owned),
      m_row(columns > 0 ? static_cast<std::size_t>(columns) : 0),
      m_last(m_row.size()),
      m_repeated(m_row.size(), false) {}

OdbcResult::~OdbcResult() {
  // The driver keeps no pointer to the arrays beyond them, whoever ends the statement.
  if (m_rowset) unbindRowset();
  if (!m_owned) return;
  // The cursor ends here whatever was read, so that the statement holds nothing of the database.
  SQLFreeStmt(m_statement, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
}

bool OdbcResult::bindRowset() {
  // A value longer than its place is read again from its row: the driver must position on a row of the
  // rowset and read a bound column there.
  SQLUINTEGER extensions = 0, positions = 0;
  SQLUINTEGER const needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND;
  if (!m_connection ||
      SQLGetInfoW(m_connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr) != SQL_SUCCESS ||
      (extensions & needed) != needed ||
      SQLGetInfoW(m_connection, SQL_POS_OPERATIONS, &positions, sizeof positions, nullptr) != SQL_SUCCESS ||
      !(positions & SQL_POS_POSITION))
    return false;
  std::size_t const columns = m_row.size();
  m_values.assign(columns * RowsetRows * Width, u'\0');
  m_lengths.assign(columns * RowsetRows, 0);
  bool bound = SQLSetStmtAttrW(m_statement, SQL_ATTR_ROW_BIND_TYPE,
                               reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0) == SQL_SUCCESS &&
               SQLSetStmtAttrW(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(RowsetRows), 0) ==
                   SQL_SUCCESS &&
               SQLSetStmtAttrW(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &m_rows, 0) == SQL_SUCCESS;
  for (std::size_t j = 0; bound && j < columns; ++j)
    bound = SQLBindCol(m_statement, static_cast<SQLUSMALLINT>(j + 1), SQL_C_WCHAR, &m_values[j * RowsetRows * Width],
                       SQLLEN(Width * sizeof(SQLWCHAR)), &m_lengths[j * RowsetRows]) == SQL_SUCCESS;
  m_rowset = true;
  if (!bound) unbindRowset();
  return m_rowset;
}

void OdbcResult::unbindRowset() {
  SQLFreeStmt(m_statement, SQL_UNBIND);
  SQLSetStmtAttrW(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttrW(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
  m_rowset = false;
  m_values = {};
  m_lengths = {};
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
  if (!m_rowset) bindRowset();
  return Status();
}

std::size_t OdbcResult::columns() const { return m_names.size(); }

Str OdbcResult::column(std::size_t j) const { return m_names[j]; }

short OdbcResult::read(std::size_t j, char16_t const*& text, std::size_t& length) {
  auto const column = static_cast<SQLUSMALLINT>(j + 1);
  if (m_rowset) {
    SQLLEN const bytes = m_lengths[j * RowsetRows + m_at];
    if (bytes == SQL_NULL_DATA) {
      text = u"";
      length = 0;
      return SQL_SUCCESS;
    }
    if (bytes >= 0 && static_cast<std::size_t>(bytes) / sizeof(SQLWCHAR) < Width) {
      text = &m_values[(j * RowsetRows + m_at) * Width];
      length = static_cast<std::size_t>(bytes) / sizeof(SQLWCHAR);
      return SQL_SUCCESS;
    }
    // Longer than its place (or of a length not told): read whole from its row.
    SQLRETURN rc = SQLSetPos(m_statement, static_cast<SQLSETPOSIROW>(m_at + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return rc;
  }
  SQLRETURN rc = readValue(m_statement, column, m_wide);
  text = m_wide.data();
  length = m_wide.size();
  return rc;
}

bool OdbcResult::next() {
  if (!m_status.ok()) return false;
  if (!m_rowset || m_at + 1 >= m_rows) {
    SQLRETURN rc = SQLFetch(m_statement);
    if (rc == SQL_NO_DATA) return false;
    m_status = Odbc::report(rc, SQL_HANDLE_STMT, m_statement);
    if (!m_status.ok() || (m_rowset && m_rows == 0)) return false;
    m_at = 0;
  } else {
    ++m_at;
  }
  for (std::size_t j = 0; j < m_names.size(); ++j) {
    char16_t const* text = nullptr;
    std::size_t length = 0;
    SQLRETURN got = read(j, text, length);
    if (got != SQL_SUCCESS) {
      m_status = Odbc::report(got, SQL_HANDLE_STMT, m_statement);
      return false;
    }
    // A value as the row before's in its column is that row's cell again: the cells share one text, and a
    // column that repeats its values (a sparse table's empty places) costs no text a row. A long text is read
    // each time, as the file readers read it (Bounds::SharedText, at most three bytes a unit).
    std::u16string& last = m_last[j];
    m_repeated[j] = m_fetched && length * 3 <= Bounds::SharedText && last.size() == length &&
                    std::char_traits<char16_t>::compare(last.data(), text, length) == 0;
    if (m_repeated[j]) continue;
    std::string_view const narrow = Utf16::narrow(m_narrow, text, length);
    m_row[j] = m_asText[j] ? Cell::ofText(Str(narrow.data(), narrow.size())) : TextCells::read(narrow);
    last.assign(text, length);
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
