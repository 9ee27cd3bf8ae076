#pragma once
// The catalogue result sets of ODBC 3 (SQLTables, SQLColumns, SQLGetTypeInfo) with the columns, column order and
// types the ODBC reference gives them. The catalogues are the arenas (the data source's databases), each with the
// one schema "dbo"; their tables are those the arena's sys.objects lists, so the engine's bookkeeping and the
// driver's own tables (the stored procedures among them) are left out, as statements cannot name them either.
#include "platform/odbc/Cursor.h"
#include "platform/odbc/NameFilter.h"
#include "platform/odbc/Server.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VX::Odbc {

// A text argument of a catalogue function; nullopt for a null pointer.
using CatalogArgument = std::optional<std::string>;

struct CatalogRequest {
  CatalogArgument catalog, schema, table;
  CatalogArgument column;  // SQLColumns
  CatalogArgument types;   // SQLTables: table types separated by commas, each quoted or not
  // SQL_ATTR_METADATA_ID: the arguments are names (a quoted one taken as written), not search patterns.
  bool identifiers = false;
};

inline constexpr char CatalogSchema[] = "dbo";

// What a catalogue function passed over, one message per file, for the warnings that come with its result.
using PassedOver = std::vector<std::string>;

// SQLTables: the tables and views, by type, catalogue and name; or, for the special requests ODBC defines
// (catalogue "%" with empty schema and table, and the like), the catalogues, the schema or the table types.
// Throws SqlError HY009 for a null schema or table under SQL_ATTR_METADATA_ID.
std::unique_ptr<Cursor> catalogTables(Server& server, CatalogRequest const& request, PassedOver& passedOver);

// SQLColumns: the columns of the tables selected, by catalogue, table and ordinal position, typed as a query
// of them reads them. A table name qualified as the dialect writes it (isql passes "[A]..[T]" or "A.dbo.T" as
// the table when the catalogue and schema are null) names that catalogue, schema and table.
std::unique_ptr<Cursor> catalogColumns(Server& server, CatalogRequest const& request, PassedOver& passedOver);

// SQLGetTypeInfo: the column types that "create table" takes, as the driver reports columns of them, for
// SQL_ALL_TYPES or one ODBC SQL type (none for a type that no column reads as).
std::unique_ptr<Cursor> typeInfo(SQLSMALLINT dataType);

// The names an argument selects: a search pattern or, for identifiers, the name itself (blanks around it
// dropped, a quoted one unquoted). An absent one selects every name.
NameFilter argumentFilter(CatalogArgument const& argument, bool identifiers);

struct Catalogue {
  std::string name;
  Database* db;
};

// The arenas the filter selects, each once: a folder may hold files whose names differ in case only, and those
// open the same arena. A selected file that is a symbolic link or no database is passed over, and said so in
// `passedOver`, so that one such file keeps no client from the rest.
std::vector<Catalogue> catalogues(Server& server, NameFilter const& filter, PassedOver& passedOver);

// A result column of a catalogue function: SQL_WVARCHAR (a name, 128 characters), SQL_SMALLINT or SQL_INTEGER.
ColumnInfo catalogColumn(char const* name, SQLSMALLINT type, bool nullable = true);

}  // namespace VX::Odbc
