/*
 * Turns a prepared SQLite statement, or rows already read, into a Cursor that gives out one row at
 * a time along with an ODBC description of each column. describe reads each column's name,
 * declared type and table, and typeFromDeclaration maps that declared type to an ODBC type by
 * substring. typeComputed then retypes the columns that have no declared type, using the first
 * row's values. StatementCursor steps once in its constructor, keeps that result in pending_ and
 * describes the columns only after it. Its fetch hands out that pending row first, then steps
 * again, and releases the statement when the rows run out. RowsCursor moves its stored rows out in
 * order.
 */
#include "platform/odbc/Cursor.h"

#include "platform/odbc/Text.h"

#include <charconv>

namespace VX::Odbc {

namespace {

// Callers pass an already case-folded name, so "bigint", "smallint" and "integer" all match "int".
bool has(std::string const& folded, char const* part) { return folded.find(part) != std::string::npos; }

}  // namespace

// Columns take their ODBC type from the declared type, as the database's affinity rules read it; a computed
// column is text.
void typeFromDeclaration(ColumnInfo& c, char const* declared) {
  // A null declaration folds to empty text, which the text branch below takes.
  std::string folded = declared ? foldCase(declared) : std::string();
  c.typeName = declared ? declared : "nvarchar";
  // Tested before the text words, so a name containing both "int" and "char" reads as SQL_BIGINT.
  if (has(folded, "int")) {
    c.type = SQL_BIGINT;
    c.size = 19;
    c.displaySize = 20;
  } else if (folded.empty() || has(folded, "char") || has(folded, "text") || has(folded, "clob")) {
    c.type = SQL_WVARCHAR;
    c.size = 4000;
    // A length in brackets overrides 4000: "nvarchar(50)" gives size 50. "nvarchar(max)" fails to
    // parse and a "(0)" is refused, so both keep 4000.
    auto open = folded.find('(');
    if (open != std::string::npos) {
      size_t length = 0;
      auto result = std::from_chars(folded.data() + open + 1, folded.data() + folded.size(), length);
      if (result.ec == std::errc() && length > 0) c.size = length;
    }
    c.displaySize = static_cast<SQLLEN>(c.size);
  } else {
    // Every other name, such as "float", "real", "decimal(10,2)" or "bit", reads as a double.
    c.type = SQL_DOUBLE;
    c.size = 15;
    c.displaySize = 24;
  }
}

std::vector<ColumnInfo> describe(sqlite3_stmt* statement) {
  // sqlite3_column_count is 0 for a statement that returns no columns, which gives an empty
  // description.
  std::vector<ColumnInfo> columns(static_cast<size_t>(sqlite3_column_count(statement)));
  for (size_t i = 0; i < columns.size(); ++i) {
    int column = static_cast<int>(i);
    ColumnInfo& c = columns[i];
    char const* name = sqlite3_column_name(statement, column);
    c.name = name ? name : "";
    char const* declared = sqlite3_column_decltype(statement, column);
    typeFromDeclaration(c, declared);
    // Set after typeFromDeclaration has run; typeComputed later retypes only the columns marked
    // here.
    c.computed = declared == nullptr;
    char const* table = sqlite3_column_table_name(statement, column);
    c.table = table ? table : "";
  }
  return columns;
}

void typeComputed(std::vector<ColumnInfo>& columns, Row const& first) {
  // Only computed columns whose first value is an integer or a real change. A null or text first
  // value leaves the column as nvarchar.
  for (size_t i = 0; i < columns.size() && i < first.size(); ++i) {
    if (!columns[i].computed) continue;
    if (first[i].kind == Value::Kind::Integer)
      typeFromDeclaration(columns[i], "bigint");
    else if (first[i].kind == Value::Kind::Real)
      typeFromDeclaration(columns[i], "float");
  }
}

void assignColumn(Value& value, sqlite3_stmt* statement, int column) {
  // Cleared on every read, so the flag never carries over from the value this slot held in the
  // previous row.
  value.bareNumber = false;
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: value.kind = Value::Kind::Null; return;
    case SQLITE_INTEGER:
      value.kind = Value::Kind::Integer;
      value.integer = sqlite3_column_int64(statement, column);
      return;
    case SQLITE_FLOAT:
      value.kind = Value::Kind::Real;
      value.real = sqlite3_column_double(statement, column);
      return;
    // Text and blob both arrive here through sqlite3_column_text. The byte count is taken after
    // that call, so it measures the text form; a null pointer yields an empty string.
    default: {
      auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, column));
      value.kind = Value::Kind::Text;
      value.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    }
  }
}

Value columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return Value::ofInteger(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return Value::ofReal(sqlite3_column_double(statement, column));
    default: {
      auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, column));
      return Value::ofText(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column))));
    }
  }
}

StatementCursor::StatementCursor(Database& db, Database::Lease lease) : db_(db), lease_(std::move(lease)) {
  // Described after the first step: a statement kept from before a schema change is prepared again by that
  // step, and only then declares the columns as the table has them now.
  pending_ = step();
  columns_ = describe(lease_.get());
  // Only the computed columns are read from the first row; the other slots stay null, and
  // typeComputed skips them.
  if (pending_ == SQLITE_ROW) {
    Row first(columns_.size());
    for (size_t i = 0; i < first.size(); ++i)
      if (columns_[i].computed) first[i] = columnValue(lease_.get(), static_cast<int>(i));
    typeComputed(columns_, first);
  }
}

int StatementCursor::step() {
  int rc = sqlite3_step(lease_.get());
  // Any result other than a row or the end throws the connection's error through fail.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) db_.fail();
  return rc;
}

bool StatementCursor::fetch(Row& row) {
  if (!lease_.get()) return false;
  // The first fetch uses the row the constructor already stepped to; stepping here would skip that
  // row.
  if (!fresh_) pending_ = step();
  fresh_ = false;
  if (pending_ != SQLITE_ROW) {
    // Hands the statement back to the cache. Afterwards get() is null, so every later fetch
    // returns false at once.
    lease_.release();
    return false;
  }
  sqlite3_stmt* s = lease_.get();
  row.resize(columns_.size());
  for (size_t i = 0; i < columns_.size(); ++i) assignColumn(row[i], s, static_cast<int>(i));
  return true;
}

RowsCursor::RowsCursor(std::vector<ColumnInfo> columns, std::vector<Row> rows) : rows_(std::move(rows)) {
  columns_ = std::move(columns);
  if (!rows_.empty()) typeComputed(columns_, rows_.front());
}

bool RowsCursor::fetch(Row& row) {
  if (next_ >= rows_.size()) return false;
  // Rows are moved out, so each stored row can be fetched only once.
  row = std::move(rows_[next_++]);
  return true;
}

}  // namespace VX::Odbc
