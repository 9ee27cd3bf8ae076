#pragma once
// One resolved row of a schema table: how the values of one data index are validated.
#include <cstddef>
#include <memory>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Cell.h"
#include "table/Ptr.h"

namespace VX {

class DictionaryTypes;
class Table;
struct ValidationRun;

class VX_EXPORT SchemaItem {
public:
  SchemaItem();
  SchemaItem(Str index, Str type, Str underlying, Str upper, Str lower, bool mandatory, Ptr<Table> enumeration,
             bool matchPrefix);
  SchemaItem(SchemaItem const&);
  SchemaItem& operator=(SchemaItem const&);
  virtual ~SchemaItem();

  // Sets result to OK or to the value's failure. An empty value fails only when the item is mandatory. The
  // underlying decides the rule: "Switch" (the first alternative type that passes), "Key" (the value must be
  // found at the enumeration's path and column in base), an enumeration (a nested table value is validated
  // against it as a schema, writing its rows into errors at path + "/" + index; any other value must be one
  // of its entries, or begin with one with matchPrefix), else the kind of that name with the enumeration as
  // its definition. shallow leaves nested tables unchecked.
  Status& validate(Status& result, Ptr<Table const> const& base, Cell const& value, Str const& path,
                   DictionaryTypes const& types, bool permissive, bool shallow, Ptr<Table>& errors) const;
  // The upper (or lower) bound check of a number at item k of table, the table being validated: bound is a
  // number, or the key of another index of table whose cell at item k is the bound; empty means no bound.
  // Fails with "boundary condition not met", or "Boundary condition " + bound + "does not evaluate to a
  // number".
  Status& checkBound(Status& result, Table const& table, double value, Str const& bound, std::size_t item,
                     bool upper) const;

  Str index;
  Str type;        // as the schema row writes it
  Str underlying;  // the kind or word validation acts on
  Str upper;
  Str lower;
  bool mandatory = false;
  Ptr<Table> enumeration;
  bool matchPrefix = false;

private:
  friend class SchemaSet;
  // What the item derives from its fields on first use (validator, entry set, key values, alternatives,
  // nested schema), shared by copies. Items are built for one validation call and not changed afterwards.
  struct Derived;

  Status& check(ValidationRun& run, Status& result, Ptr<Table const> const& base, Cell const& value, Str const& path,
                DictionaryTypes const& types, bool permissive, bool shallow, Ptr<Table>& errors) const;
  Status& checkSwitch(ValidationRun& run, Status& result, Ptr<Table const> const& base, Cell const& value,
                      Str const& path, DictionaryTypes const& types, bool permissive, bool shallow) const;
  Status& checkKey(Status& result, Ptr<Table const> const& base, Cell const& value) const;
  Status& checkNested(ValidationRun& run, Status& result, Ptr<Table const> const& base, Cell const& value,
                      Str const& path, DictionaryTypes const& types, bool permissive, bool shallow,
                      Ptr<Table>& errors) const;
  Status& checkEntries(Status& result, Cell const& value) const;
  Status& checkKind(Status& result, Cell const& value) const;
  Derived& derived() const;

  mutable std::shared_ptr<Derived> cache;
};

}  // namespace VX
