/*
 * Helpers for catalog calls: they turn a catalog argument into a name filter, list the server's
 * arenas that match it, and build the column descriptions of catalog results. Arenas that are
 * symbolic links, or that the server cannot list, are reported in passedOver rather than returned.
 */
#include "platform/odbc/Catalog.h"

#include "platform/odbc/Lexer.h"
#include "platform/odbc/Text.h"

#include <algorithm>

namespace VX::Odbc {

// A missing argument, or any argument when identifiers is false, becomes a pattern. Otherwise
// spaces are trimmed and the name is matched exactly; a double-quoted name is unquoted and its
// doubled quotes are collapsed, so "a""b" matches a"b.
NameFilter argumentFilter(CatalogArgument const& argument, bool identifiers) {
  if (!identifiers || !argument) return NameFilter::pattern(argument);
  std::string_view name = *argument;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    std::string unquoted;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
      unquoted += name[i];
      if (name[i] == '"' && name[i + 1] == '"') ++i;
    }
    return NameFilter::exactly(unquoted);
  }
  return NameFilter::exactly(name);
}

// Symbolic links that match the filter are reported in passedOver, as are arenas whose listing
// fails, with listedArena's reason. Names that differ only in case are listed once, keeping the
// first one that matches.
std::vector<Catalogue> catalogues(Server& server, NameFilter const& filter, PassedOver& passedOver) {
  std::vector<std::string> links;
  std::vector<std::string> const names = server.arenaNames(&links);
  for (std::string const& link : links)
    if (filter.matches(link))
      passedOver.push_back("The file '" + server.filePath(link) +
                           "' in the data source's folder was passed over: it is a symbolic link, which the data "
                           "source does not follow.");
  std::vector<Catalogue> found;
  std::vector<std::string> seen;
  for (std::string const& name : names) {
    if (std::any_of(seen.begin(), seen.end(), [&](auto const& n) { return sameNoCase(n, name); })) continue;
    if (!filter.matches(name)) continue;
    seen.push_back(name);
    std::string why;
    if (Database* db = server.listedArena(name, why))
      found.push_back({name, db});
    else
      passedOver.push_back(std::move(why));
  }
  return found;
}

// Smallint gets size 5 and display size 6, and int gets 10 and 11, one more than the size for the
// sign. Every other type becomes nvarchar of MaxNameLength.
ColumnInfo catalogColumn(char const* name, SQLSMALLINT type, bool nullable) {
  ColumnInfo c;
  c.name = name;
  c.type = type;
  c.nullable = nullable ? SQL_NULLABLE : SQL_NO_NULLS;
  switch (type) {
    case SQL_SMALLINT:
      c.typeName = "smallint";
      c.size = 5;
      c.displaySize = 6;
      break;
    case SQL_INTEGER:
      c.typeName = "int";
      c.size = 10;
      c.displaySize = 11;
      break;
    default:
      c.typeName = "nvarchar";
      c.size = MaxNameLength;
      c.displaySize = MaxNameLength;
      break;
  }
  return c;
}

}  // namespace VX::Odbc
