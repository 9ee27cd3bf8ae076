#pragma once
// Dictionary types: named types from a "Types" table, each naming an underlying kind (or "Switch", "Key",
// "Table") and carrying a definition table (an enumeration, templates, alternatives or a nested schema).
#include <map>
#include <utility>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Table;

// One row of the "Types" table.
class VX_EXPORT DictionaryType {
public:
  DictionaryType() = default;
  DictionaryType(DictionaryType const&) = default;
  DictionaryType& operator=(DictionaryType const&) = default;
  virtual ~DictionaryType();

  Str type;
  int edition = -1;
  Ptr<Table> definition;
  Str underlying;
  bool matchPrefix = false;
  Str description;
};

// The types of one "Types" table, by exact name and then edition; the first row of a name and edition wins.
class VX_EXPORT DictionaryTypes {
public:
  // Rows 1 .. items() - 1 of the columns "Type", "Edition" (-1 when absent), "Underlying", "Definition",
  // "Match Prefix" (false when absent) and "Description"; an empty pointer gives no types.
  explicit DictionaryTypes(Ptr<Table const> const& types);
  DictionaryTypes(DictionaryTypes const&) = default;
  virtual ~DictionaryTypes();

  // The type of that exact name with edition -1. Found: definition (emptied when the type has none),
  // underlying and matchPrefix are set and result is cleared to OK. Otherwise the outputs stay as they were
  // and result is the warning "Dictionary Type not found".
  Status& lookup(Status& result, Str const& name, Ptr<Table>& definition, Str& underlying, bool& matchPrefix) const;
  // The type of that exact name with edition -1; null when none.
  DictionaryType const* find(Str const& name) const;
  std::size_t size() const { return types.size(); }

private:
  std::map<std::pair<Str, int>, DictionaryType> types;
};

}  // namespace VX
