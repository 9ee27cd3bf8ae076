/*
 * Answers the browsing listings of the single-table encoding by building SQL text against the
 * arena database's catalogue (sys.objects, sys.columns) and the genre's table. Every listing goes
 * through the SQL sink's readListing, so the values of the named result column keep their text.
 * The constructor keeps the sink only as an SQLSink, and each listing method checks for it before
 * building anything. getCategories has two modes, chosen by whether the last category is empty.
 * getObjects builds its where clause from the category table that genreOf takes out of the query.
 * Editions and the security model answer errors.
 */
#include "plugins/protocols/sqldrav/SQLQuery.h"

#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

namespace {}  // namespace

// Only the address of arena is kept, so the caller's string must stay alive while the query is
// used; an empty sink leaves m_sink empty, and every listing then answers noSink's error.
SQLQuery::SQLQuery(Ptr<Sink>& sink, Str const& arena) : m_arena(&arena) {
  if (!sink.isNull()) m_sink = sink.dynamicCast<SQLSink>();
}
SQLQuery::~SQLQuery() = default;

Str const& SQLQuery::arena() const { return *m_arena; }

Status SQLQuery::noSink() const { return Status::makeError("The query needs the SQL sink of the ODBC end point"); }

// names goes to readListing so that values in that column stay texts and are not turned into
// numbers.
Status SQLQuery::runQuery(Str const& statement, Ptr<Table>& result, Str const& names) {
  if (m_sink.isNull()) return noSink();
  return m_sink->readListing(statement, names, result);
}

Status SQLQuery::executeQuery(Str const& procedure, Ptr<Table> const& parameters, Ptr<Table>& result,
                              Str const& names) {
  if (m_sink.isNull()) return noSink();
  return m_sink->executeListing(procedure, Ptr<Table const>(parameters), names, result);
}

// Both values come from item 1; the categories cell must hold a non-empty table pointer, and a
// failed get counts as missing, so both checks throw through VX_THROW rather than returning a
// status.
void SQLQuery::genreOf(Ptr<Table const> const& query, Str& genre, Ptr<Table const>& categories) {
  Table const& q = *query;
  genre = q.at(Str("Genre"), 1).text();
  if (genre.empty()) VX_THROW("Genre name undefined in attributes");
  if (!q.at(Str("Categories"), 1).get(categories).ok() || categories.isNull())
    VX_THROW("Categories undefined in attributes");
}

Status SQLQuery::getGenres(Ptr<Table>& result) {
  if (m_sink.isNull()) return noSink();
  return runQuery(
      Str("select [name] from ") + SqlText::identifier(arena()) + ".sys.objects where [type_desc] = 'USER_TABLE'",
      result, Str("name"));
}

Status SQLQuery::getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& columns,
                               Ptr<Table>& result, Str const&) {
  if (m_sink.isNull()) return noSink();
  Ptr<Table> found;
  // Value mode: with categories {London[City], ""} and columns {City, Street}, the distinct values
  // of Street are listed, each as value[Street], for example High St[Street].
  if (!categories.empty() && categories.back().empty()) {
    // The values of the last category's column; without a column there is nothing to list.
    if (columns.empty()) return Status::makeError("Category column undefined for the category listing");
    Str const& column = columns.back();
    Status status = runQuery(Str("select distinct ") + SqlText::identifier(column) + " as Categories from " +
                                 SqlText::target(arena(), genre),
                             found, Str("Categories"));
    // The result is rebuilt even when the run failed, so a caller always gets a Categories table;
    // found's item 0 holds its keys, hence the loop from 1.
    result = makePtr<Table>(Str("Categories"));
    if (!found.isNull()) {
      Table const& values = *found;
      std::size_t items = values.items();
      for (std::size_t i = 1; i < items; ++i) {
        Str name = SqlText::cellText(values.at(Str("Categories"), i));
        name.append("[").append(column).append("]");
        result->at(Str("Categories"), npos) = Cell::ofText(name);
      }
    }
    if (status.ok() && result->items() < 2) result = makePtr<Table>(Str("Categories"));
    return status;
  }
  // The columns still free to serve as categories.
  Str statement = Str("select concat('[', c.name, ']') as Categories from ") + SqlText::identifier(arena()) +
                  ".sys.objects as o inner join " + SqlText::identifier(arena()) +
                  ".sys.columns as c on o.object_id = c.object_id where o.type_desc = 'USER_TABLE' and o.name = " +
                  SqlText::literal(genre);
  // Column mode: the columns already serving as categories are excluded in SQL, so columns {City,
  // Street} add a not-in list of those two literals.
  if (!columns.empty()) {
    statement.append(" and c.name not in (");
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k) statement.append(", ");
      statement.append(SqlText::literal(columns[k]));
    }
    statement.append(")");
  }
  Status status = runQuery(statement, found, Str("Categories"));
  if (!status.ok()) return status;
  // The filter table holds the Categories key at item 0 and each given category from item 1;
  // Table::filter then applies it to the found columns with the flags as given.
  Ptr<Table> filter = makePtr<Table>();
  filter->at(Str("Categories"), 0);
  for (Str const& category : categories) filter->at(Str("Categories"), npos) = Cell(category);
  // run may leave found empty when no result set comes back; an empty Categories table stands in
  // so that filter always has a table to work on.
  if (found.isNull()) found = makePtr<Table>(Str("Categories"));
  status = static_cast<Table const&>(*found).filter(Ptr<Table const>(filter), result, false, true);
  if (result.isNull() || result->items() < 2) result = makePtr<Table>(Str("Categories"));
  return status;
}

// genreOf runs before the sink check, so a query without a genre or categories throws even when no
// sink is present.
Status SQLQuery::getObjects(Ptr<Table const> const& query, Str const&, Ptr<Table>& result, Str const&) {
  Str genre;
  Ptr<Table const> categories;
  genreOf(query, genre, categories);
  if (m_sink.isNull()) return noSink();
  Table const& pairs = *categories;
  std::size_t items = pairs.items();
  // Fewer than two items means no category pairs, so the listing is the single distinct text
  // [genre], which gives one row when the table has rows and none when it is empty.
  if (items < 2)
    return runQuery(Str("select distinct ") + SqlText::literal(Str("[") + genre + "]") + " as DravelId from " +
                        SqlText::target(arena(), genre),
                    result, Str("DravelId"));
  // Pairs with an empty value add no condition; the first condition starts with where and each
  // later one with and.
  Str conditions;
  for (std::size_t k = 1; k < items; ++k) {
    Str value = pairs.at(Str("Categories"), k).text();
    if (value.empty()) continue;
    conditions.append(conditions.empty() ? " where " : " and ");
    conditions.append(SqlText::identifier(pairs.at(Str("XPath"), k).text()))
        .append(" = ")
        .append(SqlText::literal(value));
  }
  // The last pair's column is the one listed. Example: pairs City=London and Street empty give
  // where City = London, listing each Street value cast to nvarchar(4000) with [Street] appended,
  // sorted.
  Str column = pairs.at(Str("XPath"), items - 1).text();
  return runQuery(Str("select distinct concat(cast(") + SqlText::identifier(column) + " as nvarchar(4000)), " +
                      SqlText::literal(Str("[") + column + "]") + ") as DravelId from " +
                      SqlText::target(arena(), genre) + conditions + " order by DravelId",
                  result, Str("DravelId"));
}

Status SQLQuery::getEditions(Ptr<Table const> const&, Str const&, Ptr<Table>&) {
  return Status::makeError("SQLQuery::getEditions not implemented");
}

Status SQLQuery::getUsers(Str const&, Str const&, Str const&, Ptr<Table>&) {
  return Status::makeError("Security model not implemented");
}

Status SQLQuery::setUser(Str const&, Str const&, Str const&, Str const&, Str const&) {
  return Status::makeError("Security model not implemented");
}

// Each call makes a new query over the given sink and arena; nothing is taken over from this
// query.
Ptr<DravelQuery> SQLQuery::getQuery(Ptr<Sink>& sink, Str const& arena) {
  return Ptr<DravelQuery>(makePtr<SQLQuery>(sink, arena));
}

}  // namespace VX
