#pragma once
// Reads one statement of the accepted dialect and turns it into the database's own SQL. Names become quoted
// identifiers, every string literal becomes a bound parameter (so its text reaches the database byte for byte),
// and anything outside the dialect is a syntax error naming where it went wrong.
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VX::Odbc {

struct Plan {
  enum class Kind { Query, Insert, Delete, Exec, CreateDatabase, CreateTable, DropTable };
  Kind kind = Kind::Query;
  std::string arena;     // the database the statement works in; empty when it names none
  bool catalog = false;  // reads the list of databases
  std::string sql;       // the database's text; ?N stand for params[N-1]
  std::vector<Value> params;
  // An insert of plain values runs `sql` (one row of ? markers) once per row over `params`.
  bool rowwise = false;
  size_t insertColumns = 0;
  size_t insertRows = 0;
  // The places in `params` of the insert's parameter markers, in the order they are numbered; those values are
  // the application's, bound at each execution.
  std::vector<size_t> markers;
  // An insert: the table (folded) and the columns it names (none: all, in order). Rows of other expressions
  // are the rows of `values`, a query over `params`, inserted as rows of plain values are.
  std::string table;
  std::vector<std::string> insertColumnNames;
  std::string values;
  std::string procedure;  // Exec: the procedure's name and its arguments
  std::vector<Value> arguments;
  std::string objectName;  // CreateTable, DropTable: the table as written (A..T)
  // Tables the statement names, folded, with the name as written, for "Invalid object name" messages.
  std::vector<std::pair<std::string, std::string>> objects;
};

// Throws SqlError for a statement outside the dialect.
Plan translate(std::string_view statement);

// The database's quoted form of a name.
std::string quoteName(std::string_view name);

inline constexpr size_t MaxInsertRows = 1000;

// The most parameter markers a statement may hold, as on the server; SQLNumParams counts them in an SQLSMALLINT.
inline constexpr size_t MaxParameters = 2100;

// The deepest nesting a statement may have: parentheses, function calls and "not" inside each other. Each level
// costs the translator a few stack frames, and the database's own parser stops short of this depth, so no deeper
// statement could run.
inline constexpr size_t MaxNestingDepth = 100;

// The error for a statement nested deeper than MaxNestingDepth or than the database's parser takes.
SqlError nestedTooDeeply();

}  // namespace VX::Odbc
