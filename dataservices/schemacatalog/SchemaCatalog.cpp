/*
 * Validates a whole table, a sub-table at a path, or a single value against a schema and
 * dictionary types, and runs context checks and actions through Validation plug-ins loaded by
 * name. Validate reads the validation-data keys, merges the two type tables and hands off to
 * ValidateTable, which builds DictionaryTypes and a SchemaSet and collects findings into a new
 * error table. ValidateATable first walks the path down the schema and then validates one level.
 * The exported free functions at the end wrap each entry point so that a thrown Except comes back
 * as the returned Status.
 */
#include "dataservices/schemacatalog/SchemaCatalog.h"

#include "dataservices/schemacatalog/DictionaryTypes.h"
#include "dataservices/schemacatalog/SchemaSet.h"
#include "dataservices/schemacatalog/Validation.h"
#include "include/LibraryFactory.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TblPath.h"

namespace VX {

namespace {

// A key of the validation data, read at item 1 without adding it; an empty cell without a table.
Cell const& entry(Ptr<Table const> const& validationData, char const* key) {
  // A static empty cell lets the function return a reference even when there is no table to read.
  static Cell const none;
  return validationData.isNull() ? none : validationData->at(Str(key), 1);
}

Ptr<Table const> tableEntry(Ptr<Table const> const& validationData, char const* key) {
  Cell const& cell = entry(validationData, key);
  Ptr<Table const> table;
  // A cell that is not a table, or one whose extraction fails, gives an empty pointer, so a
  // missing "Dictionary" ends in "No schema specified".
  if (cell.isA() != TableCell || !cell.get(table).ok()) return Ptr<Table const>();
  return table;
}

// The Validation plug-in validationData names, loaded on first demand; empty when there is none.
Ptr<Validation> plugin(Ptr<Table const> const& validationData) {
  // Without a "Context Validation" key this is the text of an empty cell, and that name goes to
  // the loader as it is.
  Str const name = entry(validationData, "Context Validation").text();
  int revision = -1;
  // Whatever a failed read leaves in revision, it is set back to -1.
  if (!entry(validationData, "Context Revision").get(revision).ok()) revision = -1;
  try {
    // A thrown Except here becomes an empty pointer, which the callers turn into "Not
    // implemented".
    return LibraryFactory<Validation>::create(name, revision);
  } catch (Except const&) {
    return Ptr<Validation>();  // no such plug-in, or a name the loader refuses
  }
}

Status notImplemented() { return Status::makeError(Str("Not implemented")); }

}  // namespace

Status SchemaCatalog::Validate(Ptr<Table const> const& data, Ptr<Table const> const& validationData,
                               Ptr<Table const> const& types, bool permissive, Ptr<Table>& errors) {
  Ptr<Table const> schema = tableEntry(validationData, "Dictionary");
  Ptr<Table const> userTypes = tableEntry(validationData, "Types");
  // The data can only turn permissive on. A caller's true is kept, and "Permissive" is read only
  // when the caller passed false and it reads as a boolean.
  if (!permissive) {
    bool stated = false;
    if (entry(validationData, "Permissive").get(stated).ok()) permissive = stated;
  }
  Ptr<Table const> allTypes = types;
  if (!userTypes.isNull()) {
    if (types.isNull()) {
      allTypes = userTypes;
    } else {
      // The caller's types come first, so they win over the validation data's of the same name.
      Ptr<Table> merged;
      Status appended = types->append(userTypes, merged, true, false);
      // A failed merge is returned as is, before any validation runs.
      if (!appended.ok()) return appended;
      allTypes = merged;
    }
  }
  // The 1 fills the int parameter, which ValidateTable does not use.
  return ValidateTable(data, schema, 1, allTypes, permissive, errors);
}

Status SchemaCatalog::ValidateTable(Ptr<Table const> const& data, Ptr<Table const> const& schema, int,
                                    Ptr<Table const> const& types, bool permissive, Ptr<Table>& errors) {
  if (schema.isNull()) return Status::makeError(Str("No schema specified"));
  DictionaryTypes const dictionary(types);
  SchemaSet const set(schema, dictionary);
  // errors is always replaced with a new table here, even if it held rows before; ValidateATable
  // appends instead.
  errors = makePtr<Table>(Str("Schema Validation"));
  Status result;
  // data is passed as both base and current with an empty path, so the whole table is validated as
  // its own root.
  set.validateTable(result, data, data, Str(), errors, permissive, false);
  return result;
}

Status SchemaCatalog::ValidateATable(Ptr<Table const> const& base, Ptr<Table const> const& data,
                                     Ptr<Table const> const& schema, Ptr<Table const> const& types, Str const& path,
                                     bool permissive, Ptr<Table>& errors) {
  if (schema.isNull()) return Status::makeError(Str("No schema specified"));
  DictionaryTypes const dictionary(types);
  Status result;
  Ptr<Table const> current = schema;
  // For the path "Trades/Notional", "Trades" is looked up in the schema and its item table becomes
  // current, then "Notional" is looked up in that. A segment that cannot be read or found stops
  // the walk and leaves the deepest schema reached, and a findItem failure stays in result. The
  // item number read from a segment is not used.
  for (TblPath rest(path, '/'); !rest.getPath().empty();) {
    Str segment;
    std::size_t item = 0;
    if (!rest.currentPath(segment, item, false).ok()) break;
    Ptr<Table> next;
    SchemaSet const level(current, dictionary);
    if (!level.findItem(result, segment, next).ok()) break;
    current = next;
    Str remaining;
    rest.nextPath(remaining).ignore();
    // rest is rebuilt from the remainder so the loop test sees the shorter path; an empty
    // remainder ends the loop.
    rest = TblPath(remaining, '/');
  }
  if (!current.isNull()) {
    SchemaSet const set(current, dictionary);
    set.validateTable(result, base, data, path, errors, permissive, true);
  }
  return result;
}

Status SchemaCatalog::ValidateItem(Str const& name, Cell const& value, Ptr<Table const> const& base,
                                   Ptr<Table>& definition, Ptr<Table const> const& types, Ptr<Table>& errors) {
  DictionaryTypes const dictionary(types);
  errors = makePtr<Table>(Str("Schema Validation"));
  // underlying starts as the name, so a name that is not a dictionary type is checked as the kind
  // of that name. lookup's "not found" warning in found is never looked at.
  Str underlying = name;
  bool matchPrefix = false;
  Status found;
  dictionary.lookup(found, name, definition, underlying, matchPrefix);
  SchemaItem const item(Str(), name, underlying, Str(), Str(), false, definition, false);
  Status result;
  item.validate(result, base, value, Str(), dictionary, false, false, errors);
  return result;
}

Status SchemaCatalog::ValidateContext(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                                      Ptr<Table>& validationData, Ptr<Table const> const& types, Ptr<Table>& errors,
                                      bool permissive) {
  // A const view, so plugin and tableEntry can read validationData through the same read-only
  // helpers Validate uses.
  Ptr<Table const> const data(validationData);
  Ptr<Validation> validation = plugin(data);
  // A plug-in that is not named, cannot be found or cannot be loaded all give "Not implemented".
  if (validation.isNull()) return notImplemented();
  Ptr<Table const> schema = tableEntry(data, "Dictionary");
  return validation->context(base, current, path, schema, types, errors, permissive);
}

Status SchemaCatalog::ContextAction(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                                    Ptr<Table>& validationData, Ptr<Table const> const& types, Ptr<Table>& out) {
  Ptr<Validation> validation = plugin(Ptr<Table const>(validationData));
  if (validation.isNull()) return notImplemented();
  return validation->action(base, current, path, validationData, types, out);
}

}  // namespace VX

using VX::Cell;
using VX::Except;
using VX::Ptr;
using VX::SchemaCatalog;
using VX::Status;
using VX::Str;
using VX::Table;

namespace {

// Only Except is caught and turned into a Status carrying its report. Any other exception passes
// through to the caller.
template <class Call>
Status guarded(Call&& call) {
  try {
    return call();
  } catch (Except const& e) {
    return Status(e.report);
  }
}

}  // namespace

Status Validate(Ptr<Table const> const& data, Ptr<Table const> const& validationData, Ptr<Table const> const& types,
                Ptr<Table>& errors, bool permissive) {
  // Only this wrapper rejects empty inputs up front; the other three pass empty pointers on to the
  // catalogue.
  if (data.isNull() || validationData.isNull()) return Status::makeError(Str("Missing validation data"));
  return guarded([&] { return SchemaCatalog::Validate(data, validationData, types, permissive, errors); });
}

Status ValidateItem(Str const& name, Cell const& value, Ptr<Table const> const& base, Ptr<Table>& definition,
                    Ptr<Table const> const& types, Ptr<Table>& errors) {
  return guarded([&] { return SchemaCatalog::ValidateItem(name, value, base, definition, types, errors); });
}

Status ValidateContext(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                       Ptr<Table>& validationData, Ptr<Table const> const& types, Ptr<Table>& errors, bool permissive) {
  return guarded(
      [&] { return SchemaCatalog::ValidateContext(base, current, path, validationData, types, errors, permissive); });
}

Status ContextAction(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                     Ptr<Table>& validationData, Ptr<Table const> const& types, Ptr<Table>& out) {
  return guarded([&] { return SchemaCatalog::ContextAction(base, current, path, validationData, types, out); });
}
