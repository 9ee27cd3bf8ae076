/*
 * Lists genres, categories, objects, editions and users, and sets user roles, by calling one named
 * stored procedure of the arena through SQLQuery::executeQuery. Most calls pass a
 * one-item-per-value "Parameters" table built by parametersOf. A category path travels as one text
 * joined by backslashes. categoryPath builds it from a query's genre table, and getCategories
 * builds it from a vector of names. getCategories then takes the full paths the procedure returns,
 * keeps those under the requested prefix, cuts each to its next segment and drops repeats with
 * Table::select. setUser reads the procedure's "Status" item and adds a message to the returned
 * status when that text is not empty.
 */
#include "plugins/protocols/sqldravel/rev-1/SQLDravelQuery.h"

#include <string>

#include "stream/EndPoint.h"
#include "table/Cell.h"
#include "table/CellString.h"
#include "table/Table.h"

namespace VX {

namespace {

// Builds one index keyed "Parameters" whose items 1, 2, ... hold the values as texts in the order
// given, so the procedure sees its arguments by position; swapping two values swaps the
// procedure's arguments.
Ptr<Table> parametersOf(std::initializer_list<Str> values) {
  Ptr<Table> parameters = makePtr<Table>();
  parameters->at(std::size_t(0), std::size_t(0), Cell(Str("Parameters")));
  std::size_t k = 1;
  for (Str const& value : values) parameters->at(std::size_t(0), k++, Cell::ofText(value));
  return parameters;
}

}  // namespace

SQLDravelQuery::SQLDravelQuery(Ptr<Sink>& sink, Str const& arena) : SQLQuery(sink, arena) {}
SQLDravelQuery::~SQLDravelQuery() = default;

// Item 0 of the "Categories" index is its key, so joining starts at item 1. For example, items "A"
// and "B" give "A\B", and a table with no items past the key gives an empty path. categories must
// not be null, since it is dereferenced.
Str SQLDravelQuery::categoryPath(Ptr<Table const> const& categories) {
  Str path;
  Table const& pairs = *categories;
  std::size_t items = pairs.items();
  for (std::size_t k = 1; k < items; ++k) {
    if (k > 1) path.append("\\");
    path.append(pairs.at(Str("Categories"), k).text());
  }
  return path;
}

Status SQLDravelQuery::getGenres(Ptr<Table>& result) {
  // The procedure takes no arguments, so a null table stands where the parameters would go.
  return executeQuery(Str("VX_GetGenres"), Ptr<Table>(), result, Str("Genre"));
}

Status SQLDravelQuery::getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const&,
                                     Ptr<Table>& result, Str const& type) {
  // For example, {"A", "B"} gives "A\B", and an empty vector gives an empty prefix, which asks for
  // the top level of the genre.
  Str prefix;
  for (std::size_t k = 0; k < categories.size(); ++k) {
    if (k) prefix.append("\\");
    prefix.append(categories[k]);
  }
  Ptr<Table> paths = makePtr<Table>();
  Status status = executeQuery(Str("VX_GetCategories"), parametersOf({genre, prefix, type}), paths, Str("Categories"));
  // result is replaced before the status is checked, so even a failed call leaves the caller an
  // empty "Categories" table rather than its old one.
  result = makePtr<Table>(Str("Categories"));
  if (!status.ok()) return status;
  // The trailing backslash keeps prefix "A" from matching a path such as "AB\C". Trace: head "A\"
  // and path "A\B\C" become "A\B\C\" after the appended backslash, which matches; rest is "B\C\",
  // and the name kept is "B".
  if (!prefix.empty()) prefix.append("\\");
  std::string const& head = prefix.str();
  Table const& found = *paths;
  std::size_t items = found.items();
  for (std::size_t i = 1; i < items; ++i) {
    std::string path = found.at(Str("Categories"), i).text().str() + "\\";
    // An empty path becomes just "\" and is skipped, as is any path outside the prefix.
    if (path.size() < 2 || path.compare(0, head.size(), head) != 0) continue;
    std::string rest = path.substr(head.size());
    // A rest of "" or "\" means the path is the prefix itself, with nothing one level below it.
    if (rest.size() < 2) continue;
    // npos appends a new item after the last one.
    result->at(Str("Categories"), npos) = Cell::ofText(Str(rest.substr(0, rest.find('\\'))));
  }
  // Each name once, the first of each kept.
  Ptr<Table> selection = makePtr<Table>();
  selection->at(std::size_t(0), std::size_t(0), Cell(Str("Categories")));
  Ptr<Table> names = result;  // kept alive while select replaces result
  // select's own status is dropped, so the status of the procedure call is what the caller gets.
  static_cast<Table const&>(*names).select(Ptr<Table const>(selection), result, true, true, false).ignore();
  return status;
}

Status SQLDravelQuery::getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result, Str const&) {
  Str genre;
  Ptr<Table const> categories;
  // genreOf splits the query into its genre name and its categories table, which categoryPath then
  // joins.
  genreOf(query, genre, categories);
  return executeQuery(Str("VX_GetDravels"), parametersOf({genre, categoryPath(categories), type}), result,
                      Str("DravelId"));
}

Status SQLDravelQuery::getEditions(Ptr<Table const> const& query, Str const&, Ptr<Table>& result) {
  Str genre;
  Ptr<Table const> categories;
  genreOf(query, genre, categories);
  // The type is always EndPoint::Edition here, whatever name the caller gave.
  return executeQuery(Str("VX_GetDravels"), parametersOf({genre, categoryPath(categories), EndPoint::Edition}), result,
                      Str("DravelId"));
}

Status SQLDravelQuery::getUsers(Str const& genre, Str const& category, Str const&, Ptr<Table>& result) {
  // Arguments go in the order category, empty text, genre; the role argument is not passed on.
  return executeQuery(Str("VX_ListUsers"), parametersOf({category, Str(), genre}), result);
}

Status SQLDravelQuery::setUser(Str const& user, Str const& role, Str const& genre, Str const&, Str const& action,
                               Str const& priorRole) {
  Ptr<Table> answer = makePtr<Table>();
  Status status =
      executeQuery(Str("VX_SetGenreRole"), parametersOf({genre, Str(), user, role, action, priorRole}), answer);
  if (!status.ok()) return status;
  // Item 1 of "Status" carries the procedure's reason; an empty text means the update went
  // through.
  Str reason = answer->get(Str("Status"), 1).text();
  // For example, an empty role and reason "No role given" give "Failed to update user ann for role
  // in genre Library No role given", with two spaces where the role would be.
  if (!reason.empty())
    status << "Failed to update user " << user << " for role " << role << " in genre " << genre << " " << reason;
  return status;
}

}  // namespace VX
