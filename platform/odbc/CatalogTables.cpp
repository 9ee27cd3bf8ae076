// SQLTables' result set.
#include "platform/odbc/Catalog.h"
#include "platform/odbc/Text.h"

#include <algorithm>
#include <set>

namespace VX::Odbc {

namespace {

// REMARKS is always null: the row helper fills it with an empty Value.
std::vector<ColumnInfo> tableColumns() {
  return {catalogColumn("TABLE_CAT", SQL_WVARCHAR), catalogColumn("TABLE_SCHEM", SQL_WVARCHAR),
          catalogColumn("TABLE_NAME", SQL_WVARCHAR), catalogColumn("TABLE_TYPE", SQL_WVARCHAR),
          catalogColumn("REMARKS", SQL_WVARCHAR)};
}

Value text(std::string s) { return Value::ofText(std::move(s)); }

// The table types the argument names ("TABLE,'VIEW'"), upper case; empty for every type.
std::set<std::string> requestedTypes(CatalogArgument const& types) {
  std::set<std::string> wanted;
  // A null types argument, like an empty one, selects every type.
  if (!types) return wanted;
  size_t start = 0;
  while (start <= types->size()) {
    size_t end = std::min(types->find(',', start), types->size());
    std::string item = types->substr(start, end - start);
    item.erase(0, item.find_first_not_of(" '"));
    item.erase(item.find_last_not_of(" '") + 1);
    for (char& c : item)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!item.empty()) wanted.insert(item);
    start = end + 1;
  }
  return wanted;
}

// Only a present, empty argument counts, so the special enumerations need empty strings, not null
// pointers.
bool empty(CatalogArgument const& a) { return a && a->empty(); }

}  // namespace

std::unique_ptr<Cursor> catalogTables(Server& server, CatalogRequest const& request, PassedOver& passedOver) {
  if (request.identifiers && (!request.schema || !request.table))
    throw SqlError("HY009", 0, "Invalid use of null pointer.");
  std::vector<Row> rows;
  auto row = [&](Value catalog, Value schema, Value table, Value type) {
    rows.push_back({std::move(catalog), std::move(schema), std::move(table), std::move(type), Value()});
  };
  // The enumerations ODBC defines for "%" with the other names empty.
  if (request.catalog == "%" && empty(request.schema) && empty(request.table)) {
    // Every arena is listed, unfiltered, in the order catalogues returns them; this branch is not
    // sorted.
    for (Catalogue const& arena : catalogues(server, NameFilter(), passedOver)) row(text(arena.name), {}, {}, {});
  } else if (request.schema == "%" && empty(request.catalog) && empty(request.table)) {
    row({}, text(CatalogSchema), {}, {});
  } else if (request.types == "%" && empty(request.catalog) && empty(request.schema) && empty(request.table)) {
    row({}, {}, {}, text("TABLE"));
    row({}, {}, {}, text("VIEW"));
  } else {
    std::set<std::string> const types = requestedTypes(request.types);
    NameFilter const table = argumentFilter(request.table, request.identifiers);
    // Every table lies in the one schema, so a schema filter rejecting it gives no rows.
    if (!argumentFilter(request.schema, request.identifiers).matches(CatalogSchema))
      return std::make_unique<RowsCursor>(tableColumns(), std::move(rows));
    for (Catalogue const& arena :
         catalogues(server, argumentFilter(request.catalog, request.identifiers), passedOver)) {
      Database& db = *arena.db;
      Database::Lease objects = db.prepare("SELECT name, type_desc FROM temp.vx_sys_objects");
      int rc;
      while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
        Value name = columnValue(objects.get(), 0);
        // Any type_desc other than VIEW is reported as TABLE, so a types list naming only other
        // types selects nothing.
        std::string type = columnValue(objects.get(), 1).text == "VIEW" ? "VIEW" : "TABLE";
        if ((types.empty() || types.count(type)) && table.matches(name.text))
          row(text(arena.name), text(CatalogSchema), std::move(name), text(type));
      }
      if (rc != SQLITE_DONE) db.fail();
    }
    // Rows are ordered by TABLE_TYPE as written, then by catalogue and table name with case
    // folded. std::sort is not stable, so rows with equal keys may come in any order.
    std::sort(rows.begin(), rows.end(), [](Row const& a, Row const& b) {
      if (a[3].text != b[3].text) return a[3].text < b[3].text;
      std::string x = foldCase(a[0].text), y = foldCase(b[0].text);
      if (x != y) return x < y;
      return foldCase(a[2].text) < foldCase(b[2].text);
    });
  }
  return std::make_unique<RowsCursor>(tableColumns(), std::move(rows));
}

}  // namespace VX::Odbc
