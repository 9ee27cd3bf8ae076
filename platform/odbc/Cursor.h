#pragma once
// A result set being read: the description of its columns and its rows, one at a time.
#include "platform/odbc/Database.h"
#include "platform/odbc/OdbcApi.h"
#include "platform/odbc/Value.h"

#include <string>
#include <vector>

namespace VX::Odbc {

struct ColumnInfo {
  std::string name;
  std::string typeName;
  SQLSMALLINT type = SQL_WVARCHAR;
  SQLULEN size = 0;
  SQLLEN displaySize = 0;
  SQLSMALLINT digits = 0;
  std::string table;
  bool computed = false;  // no declared type: typed by the first row's value
  SQLSMALLINT nullable = SQL_NULLABLE;
};

using Row = std::vector<Value>;

class Cursor {
public:
  virtual ~Cursor() = default;
  std::vector<ColumnInfo> const& columns() const { return columns_; }
  // The next row into `row`; false after the last. Throws SqlError.
  virtual bool fetch(Row& row) = 0;

protected:
  std::vector<ColumnInfo> columns_;
};

std::vector<ColumnInfo> describe(sqlite3_stmt* statement);
// The ODBC type, size and type name a column declared as `declared` (null: none) reads with.
void typeFromDeclaration(ColumnInfo& c, char const* declared);
// A computed column reads as a number when its first value is one, as the server types an expression by its
// result; otherwise it is text.
void typeComputed(std::vector<ColumnInfo>& columns, Row const& first);
Value columnValue(sqlite3_stmt* statement, int column);
// The same into `value`, whose text keeps its storage: a row read over the one before allocates nothing anew.
void assignColumn(Value& value, sqlite3_stmt* statement, int column);

// Steps a prepared statement as rows are fetched. The first step happens at once, so that an execution error
// is reported by the execution.
class StatementCursor : public Cursor {
public:
  StatementCursor(Database& db, Database::Lease lease);
  bool fetch(Row& row) override;

private:
  int step();
  Database& db_;
  Database::Lease lease_;
  int pending_;
  bool fresh_ = true;
};

// Rows already read, as the result set of a procedure whose last statement writes is (its savepoint ends
// before the rows are fetched).
class RowsCursor : public Cursor {
public:
  RowsCursor(std::vector<ColumnInfo> columns, std::vector<Row> rows);
  bool fetch(Row& row) override;

private:
  std::vector<Row> rows_;
  size_t next_ = 0;
};

}  // namespace VX::Odbc
