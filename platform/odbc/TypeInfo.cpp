// SQLGetTypeInfo's result set.
#include "platform/odbc/Catalog.h"
#include "platform/odbc/DeclaredTypes.h"

#include <algorithm>

namespace VX::Odbc {

namespace {

// The nineteen result columns in the order ODBC defines for SQLGetTypeInfo. typeInfo pushes one
// cell per column in this same order, index by index, so the two lists must change together.
std::vector<ColumnInfo> typeColumns() {
  return {catalogColumn("TYPE_NAME", SQL_WVARCHAR, false),
          catalogColumn("DATA_TYPE", SQL_SMALLINT, false),
          catalogColumn("COLUMN_SIZE", SQL_INTEGER),
          catalogColumn("LITERAL_PREFIX", SQL_WVARCHAR),
          catalogColumn("LITERAL_SUFFIX", SQL_WVARCHAR),
          catalogColumn("CREATE_PARAMS", SQL_WVARCHAR),
          catalogColumn("NULLABLE", SQL_SMALLINT, false),
          catalogColumn("CASE_SENSITIVE", SQL_SMALLINT, false),
          catalogColumn("SEARCHABLE", SQL_SMALLINT, false),
          catalogColumn("UNSIGNED_ATTRIBUTE", SQL_SMALLINT),
          catalogColumn("FIXED_PREC_SCALE", SQL_SMALLINT, false),
          catalogColumn("AUTO_UNIQUE_VALUE", SQL_SMALLINT),
          catalogColumn("LOCAL_TYPE_NAME", SQL_WVARCHAR),
          catalogColumn("MINIMUM_SCALE", SQL_SMALLINT),
          catalogColumn("MAXIMUM_SCALE", SQL_SMALLINT),
          catalogColumn("SQL_DATA_TYPE", SQL_SMALLINT, false),
          catalogColumn("SQL_DATETIME_SUB", SQL_SMALLINT),
          catalogColumn("NUM_PREC_RADIX", SQL_INTEGER),
          catalogColumn("INTERVAL_PRECISION", SQL_SMALLINT)};
}

}  // namespace

// DATA_TYPE and COLUMN_SIZE come from running each DeclaredTypes name through typeFromDeclaration.
// That keeps every offered type identical to what a column declared with that name reads as.
std::unique_ptr<Cursor> typeInfo(SQLSMALLINT dataType) {
  std::vector<Row> rows;
  auto whole = [](auto v) { return Value::ofInteger(static_cast<std::int64_t>(v)); };
  for (DeclaredType const& t : DeclaredTypes) {
    ColumnInfo c;
    std::string name(t.name);
    // typeFromDeclaration is given the NUL-terminated copy in name rather than t.name itself.
    typeFromDeclaration(c, name.c_str());
    // The filter is applied after derivation, against the derived type. For SQL_BIGINT, every
    // entry whose declaration maps to SQL_BIGINT stays, whatever its name.
    if (dataType != SQL_ALL_TYPES && dataType != c.type) continue;
    // Text types get "'" as both LITERAL_PREFIX and LITERAL_SUFFIX; other types get NULL.
    Value quote = t.text ? Value::ofText("'") : Value();
    // UNSIGNED_ATTRIBUTE is NULL for text, SQL_TRUE for tinyint and bit, and SQL_FALSE for other
    // numbers. Further down, AUTO_UNIQUE_VALUE is NULL for text, and NUM_PREC_RADIX is NULL for
    // text, 2 for SQL_DOUBLE and 10 for the rest.
    Value flag = t.text ? Value() : whole(t.name == "tinyint" || t.name == "bit" ? SQL_TRUE : SQL_FALSE);
    // Text compares without case, as the columns are made.
    rows.push_back({Value::ofText(name), whole(c.type), whole(c.size), quote, quote,
                    t.createParams ? Value::ofText(t.createParams) : Value(), whole(SQL_NULLABLE), whole(SQL_FALSE),
                    whole(SQL_PRED_BASIC), flag, whole(SQL_FALSE), t.text ? Value() : whole(SQL_FALSE), Value(),
                    Value(), Value(), whole(c.type), Value(), t.text ? Value() : whole(c.type == SQL_DOUBLE ? 2 : 10),
                    Value()});
  }
  // Rows are ordered by DATA_TYPE; cell 1 of every row is made by whole(), so .integer holds it.
  // The sort is stable, so types sharing a DATA_TYPE keep their DeclaredTypes order, which decides
  // which name comes first for a filtered request.
  std::stable_sort(rows.begin(), rows.end(), [](Row const& a, Row const& b) { return a[1].integer < b[1].integer; });
  // The cursor is handed the rows by move, along with a fresh list of the column descriptions.
  return std::make_unique<RowsCursor>(typeColumns(), std::move(rows));
}

}  // namespace VX::Odbc
