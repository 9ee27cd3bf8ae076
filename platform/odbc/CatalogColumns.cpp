// SQLColumns' result set.
#include "platform/odbc/Catalog.h"
#include "platform/odbc/Lexer.h"
#include "platform/odbc/Text.h"

#include <algorithm>

namespace VX::Odbc {

namespace {

// The SQLColumns columns in ODBC's order. The row built in catalogColumns lists its values in this
// same order, so both must change together.
std::vector<ColumnInfo> columnColumns() {
  return {catalogColumn("TABLE_CAT", SQL_WVARCHAR),
          catalogColumn("TABLE_SCHEM", SQL_WVARCHAR),
          catalogColumn("TABLE_NAME", SQL_WVARCHAR, false),
          catalogColumn("COLUMN_NAME", SQL_WVARCHAR, false),
          catalogColumn("DATA_TYPE", SQL_SMALLINT, false),
          catalogColumn("TYPE_NAME", SQL_WVARCHAR, false),
          catalogColumn("COLUMN_SIZE", SQL_INTEGER),
          catalogColumn("BUFFER_LENGTH", SQL_INTEGER),
          catalogColumn("DECIMAL_DIGITS", SQL_SMALLINT),
          catalogColumn("NUM_PREC_RADIX", SQL_SMALLINT),
          catalogColumn("NULLABLE", SQL_SMALLINT, false),
          catalogColumn("REMARKS", SQL_WVARCHAR),
          catalogColumn("COLUMN_DEF", SQL_WVARCHAR),
          catalogColumn("SQL_DATA_TYPE", SQL_SMALLINT, false),
          catalogColumn("SQL_DATETIME_SUB", SQL_SMALLINT),
          catalogColumn("CHAR_OCTET_LENGTH", SQL_INTEGER),
          catalogColumn("ORDINAL_POSITION", SQL_INTEGER, false),
          catalogColumn("IS_NULLABLE", SQL_WVARCHAR)};
}

// What the request selects: a table name written as the dialect qualifies it names its catalogue and schema,
// each part taken as a name, not a pattern.
struct Selection {
  // A part left unset keeps the default filter, the one a null catalogue gets, which selects every
  // name.
  NameFilter catalog, schema, table;
};

// Only a bare table argument is split; otherwise the arguments stand as given. Every token but the
// last is read: a dot opens a part, and a name may only start one, so "[A]..[T]" gives A, empty,
// T. On false, out may be partly set, so the caller assigns all three filters.
bool qualified(CatalogRequest const& request, Selection& out) {
  if (request.catalog || request.schema || !request.table || request.identifiers) return false;
  std::vector<Token> tokens;
  try {
    tokens = tokenize(*request.table);
  } catch (SqlError const&) {
    return false;  // a pattern the dialect would not read, such as "St%"
  }
  std::vector<std::string> parts{std::string()};
  bool delimited = false;
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    Token const& t = tokens[i];
    if (t.is(".")) {
      parts.emplace_back();
    } else if (t.isName() && parts.back().empty() && (i == 0 || tokens[i - 1].is("."))) {
      parts.back() = t.text;
      delimited |= t.kind == Token::Kind::Name;
    } else {
      return false;
    }
  }
  // Refused: more than three parts, a trailing dot, or a single part whose token is not of kind
  // Token::Kind::Name, which is then read as a pattern.
  if (parts.size() > 3 || parts.back().empty() || (parts.size() == 1 && !delimited)) return false;
  out.table = NameFilter::exactly(parts.back());
  // An empty middle part, as in "[A]..[T]", leaves every schema selected.
  if (parts.size() >= 2 && !parts[parts.size() - 2].empty()) out.schema = NameFilter::exactly(parts[parts.size() - 2]);
  if (parts.size() == 3) {
    if (parts[0].empty()) return false;
    out.catalog = NameFilter::exactly(parts[0]);
  }
  return true;
}

// "nvarchar(20)" is "nvarchar"; the engine gives some names back in upper case.
std::string baseTypeName(std::string const& declared) {
  // With no bracket the whole text is taken. An empty or all-blank base ends empty, because npos +
  // 1 wraps to 0.
  std::string base = foldCase(declared.substr(0, declared.find('(')));
  base.erase(base.find_last_not_of(' ') + 1);
  return base;
}

}  // namespace

std::unique_ptr<Cursor> catalogColumns(Server& server, CatalogRequest const& request, PassedOver& passedOver) {
  // Under SQL_ATTR_METADATA_ID the schema, table and column must not be null; the catalogue may
  // be.
  if (request.identifiers && (!request.schema || !request.table || !request.column))
    throw SqlError("HY009", 0, "Invalid use of null pointer.");
  Selection selection;
  if (!qualified(request, selection)) {
    // The catalogue is an ordinary argument: a name, never a pattern.
    selection.catalog = request.catalog ? NameFilter::exactly(*request.catalog) : NameFilter();
    selection.schema = argumentFilter(request.schema, request.identifiers);
    selection.table = argumentFilter(request.table, request.identifiers);
  }
  NameFilter const column = argumentFilter(request.column, request.identifiers);
  std::vector<Row> rows;
  // Every table lies in the one schema, so a schema filter rejecting it gives the heading with no
  // rows.
  if (!selection.schema.matches(CatalogSchema)) return std::make_unique<RowsCursor>(columnColumns(), std::move(rows));
  for (Catalogue const& arena : catalogues(server, selection.catalog, passedOver)) {
    Database& db = *arena.db;
    // cid counts from 0, so cid + 1 is the 1-based ORDINAL_POSITION; the ORDER BY keeps each
    // table's columns together.
    Database::Lease columns = db.prepare(
        "SELECT o.name, c.name, c.type, c.\"notnull\", c.dflt_value, c.cid + 1 "
        "FROM temp.vx_sys_objects AS o JOIN pragma_table_info(o.name, 'main') AS c ORDER BY o.name, c.cid");
    sqlite3_stmt* s = columns.get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      Value table = columnValue(s, 0), name = columnValue(s, 1);
      // The table and column filters are applied here, row by row, since NameFilter does the
      // matching rather than the query.
      if (!selection.table.matches(table.text) || !column.matches(name.text)) continue;
      std::string declared = columnValue(s, 2).text;
      ColumnInfo info;
      typeFromDeclaration(info, declared.empty() ? nullptr : declared.c_str());
      bool text = info.type == SQL_WVARCHAR;
      bool nullable = sqlite3_column_int(s, 3) == 0;
      auto whole = [](auto v) { return Value::ofInteger(static_cast<std::int64_t>(v)); };
      // BUFFER_LENGTH is a text column's wide bytes (size 50 with a 2-byte SQLWCHAR gives 100) and
      // 8 for other types.
      Value octets = whole(text ? info.size * sizeof(SQLWCHAR) : 8);
      // DECIMAL_DIGITS is 0 only for bigint, and NUM_PREC_RADIX is null for text, 2 for double and
      // 10 otherwise.
      rows.push_back({Value::ofText(arena.name), Value::ofText(CatalogSchema), std::move(table), std::move(name),
                      whole(info.type), Value::ofText(baseTypeName(info.typeName)), whole(info.size), octets,
                      info.type == SQL_BIGINT ? whole(0) : Value(),
                      text ? Value() : whole(info.type == SQL_DOUBLE ? 2 : 10),
                      whole(nullable ? SQL_NULLABLE : SQL_NO_NULLS), Value(), columnValue(s, 4), whole(info.type),
                      Value(), text ? octets : Value(), columnValue(s, 5), Value::ofText(nullable ? "YES" : "NO")});
    }
    if (rc != SQLITE_DONE) db.fail();
  }
  // The sort is stable, so each table's columns keep the query's cid order once catalogues and
  // tables are ordered with case folded.
  std::stable_sort(rows.begin(), rows.end(), [](Row const& a, Row const& b) {
    std::string x = foldCase(a[0].text), y = foldCase(b[0].text);
    if (x != y) return x < y;
    return foldCase(a[2].text) < foldCase(b[2].text);
  });
  return std::make_unique<RowsCursor>(columnColumns(), std::move(rows));
}

}  // namespace VX::Odbc
