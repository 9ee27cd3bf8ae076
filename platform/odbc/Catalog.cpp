#include "platform/odbc/Catalog.h"

#include "platform/odbc/Lexer.h"
#include "platform/odbc/Text.h"

#include <algorithm>

namespace VX::Odbc {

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

std::vector<std::string> catalogueNames(Server& server, NameFilter const& filter) {
  std::vector<std::string> names;
  for (std::string const& name : server.arenaNames()) {
    bool seen = std::any_of(names.begin(), names.end(), [&](auto const& n) { return sameNoCase(n, name); });
    if (!seen && filter.matches(name)) names.push_back(name);
  }
  return names;
}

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
