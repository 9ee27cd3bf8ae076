#pragma once
// A schema table resolved against dictionary types: one SchemaItem per data index key, and the validation
// of a data table against it. Every failure becomes a row of the error set; validation itself ends OK.
#include <map>

#include "base/Status.h"
#include "base/Str.h"
#include "dataservices/schemacatalog/DictionaryTypes.h"
#include "dataservices/schemacatalog/SchemaItem.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Table;
struct ValidationRun;

class VX_EXPORT SchemaSet {
public:
  // Rows 1 .. items() - 1 of the columns "Index", "Mandatory", "Upper Bound", "Lower Bound", "Type" and
  // "Enumeration". A Type naming a dictionary type takes that type's definition (replacing the row's
  // Enumeration), underlying and Match Prefix. The first row of an index wins. types must outlive the set.
  SchemaSet(Ptr<Table const> const& schema, DictionaryTypes const& types);
  virtual ~SchemaSet();

  // The item of that exact key: table receives its enumeration and result is OK. Otherwise "Unable to find "
  // + key + " in schema" is appended to result and table is left as it was.
  Status& findItem(Status& result, Str const& key, Ptr<Table>& table) const;
  // The item of that exact key; null when none.
  SchemaItem const* item(Str const& key) const;
  DictionaryTypes const& types() const { return dictionary; }

  // Validates data, found at path in base, writing one row per failure into errors (a table "Error Set" is
  // made when it is empty): indices the schema lacks (unless permissive), values that fail their item or
  // bounds (Xpath path + "/" + key + "[" + k + "]"), then missing mandatory indices. Result is OK.
  Status& validateTable(Status& result, Ptr<Table const> const& base, Ptr<Table const> const& data, Str const& path,
                        Ptr<Table>& errors, bool permissive, bool shallow) const;

private:
  friend class SchemaItem;
  Status& validateTable(ValidationRun& run, Status& result, Ptr<Table const> const& base, Ptr<Table const> const& data,
                        Str const& path, Ptr<Table>& errors, bool permissive, bool shallow) const;

  std::map<Str, SchemaItem> items;
  DictionaryTypes const& dictionary;
};

}  // namespace VX
