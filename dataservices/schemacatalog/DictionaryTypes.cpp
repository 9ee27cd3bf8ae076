/*
 * Reads a "Types" table into a map keyed by name and edition, and answers lookups by name at
 * edition -1. The constructor walks the data rows once. find and lookup only read the map, so a
 * row stored under another edition is kept but never returned by them.
 */
#include "dataservices/schemacatalog/DictionaryTypes.h"

#include "dataservices/schemacatalog/SchemaColumns.h"
#include "table/Table.h"

namespace VX {

DictionaryType::~DictionaryType() = default;
DictionaryTypes::~DictionaryTypes() = default;

DictionaryTypes::DictionaryTypes(Ptr<Table const> const& table) {
  if (table.isNull()) return;
  Table const& rows = *table;
  SchemaColumns const columns(rows, {"Type", "Edition", "Underlying", "Definition", "Match Prefix", "Description"});
  // Item 0 is skipped; data rows start at item 1.
  for (std::size_t k = 1; k < rows.items(); ++k) {
    DictionaryType type;
    type.type = columns.text(0, k);
    type.edition = columns.integer(1, k, -1);
    type.underlying = columns.text(2, k);
    type.definition = columns.table(3, k);
    type.matchPrefix = columns.boolean(4, k);
    type.description = columns.text(5, k);
    // emplace leaves an existing key alone. With two rows of the same type and no edition, both
    // map to (type, -1) and the first row's values are kept.
    types.emplace(std::make_pair(type.type, type.edition), type);  // an earlier row of the same key stays
  }
}

DictionaryType const* DictionaryTypes::find(Str const& name) const {
  // Only edition -1 is searched. A type stored with edition 2 is not found here.
  auto it = types.find(std::make_pair(name, -1));
  return it == types.end() ? nullptr : &it->second;
}

Status& DictionaryTypes::lookup(Status& result, Str const& name, Ptr<Table>& definition, Str& underlying,
                                bool& matchPrefix) const {
  DictionaryType const* type = find(name);
  if (!type) {
    result.set(Str("Dictionary Type not found"), Status::warning, -1);
    return result;
  }
  definition = type->definition;
  underlying = type->underlying;
  matchPrefix = type->matchPrefix;
  result.clear();
  return result;
}

}  // namespace VX
