/*
 * Checks tables against schemas. validate checks a whole table, validateItem checks one value
 * against a named type, and validateContext and contextAction work on a base and a current table
 * at a path. Each operation takes the store, reads its arguments in a fixed order and stops at the
 * first failure. It then calls the matching global check function and returns the table that
 * function filled. validate returns its errors through deliverFindings, so in a multi-cell range
 * no errors appear as emptied cells. The other three first make an empty table named ResultName
 * for the check to fill, and return it with deliverTable.
 */
#include "interfaces/xlgrid/Validation.h"

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

namespace {

using TablePtr = VX::Ptr<VX::Table>;

// The name of each empty table made here for a check to fill.
char const* const ResultName = "Item validation errors";
// The what and tail texts of the two context operations, for example "<reading> unable to access
// Table <moniker> to perform actions. Try recalculating precedents".
char const* const ContextTable = " unable to access Table ";
char const* const ContextTail = " to perform actions. Try recalculating precedents";

// A table argument whose failure is the reading's own Status.
VX::Status readTable(xlw::XlfOper const& in, VX::Ptr<XLGridStore>& store, TablePtr& table, bool allow1x1) {
  // The moniker is local and discarded, so a failure carries no moniker or extra text.
  XLMoniker moniker;
  return xlHandleToTable(in, store, table, moniker, allow1x1);
}

// A required flag; a failed reading is its Status followed by " unable to read value".
VX::Status readRequiredFlag(xlw::XlfOper const& in, bool& flag) {
  // missing starts false, so leaving the argument out is itself a failure.
  bool missing = false, error = false;
  VX::Status status = xlOperToBool(in, flag, missing, error);
  if (!status.ok()) status << " unable to read value";
  return status;
}

// The dictionary arena's types (genre "Types"), loaded once per process.
VX::Status dictionaryTypes(TablePtr& types) {
  TablePtr defaults;
  // The arena defaults come first, since the specification below is built from them.
  VX::Status status = VX::arenaDefinitions(defaults);
  if (!status.ok()) return status;
  // The dictionary arena is known once the defaults are read; one that is not defined keeps the selected
  // arena's settings, as the data services take it.
  TablePtr noAttributes;
  VX::StreamSpecification specification(VX::Str(), defaults, noAttributes);
  // The Status of setArena is ignored; the types are still read from whatever arena the
  // specification holds.
  specification.setArena(VX::Properties::dictionaryArena(), false).ignore();
  return VX::getDictionaryTypes(specification, types);
}

}  // namespace

VX::Status validate(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& schema,
                    xlw::XlfOper const& userTypes, xlw::XlfOper const& permissive, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  TablePtr data, validationData, types;
  XLMoniker sourceMoniker;
  // Passes false for allow1x1, unlike the default used by the structural operations.
  status = resolveTable(source, store, sourceMoniker, data, " unable to access input table ", false);
  if (!status.ok()) return status;

  XLMoniker schemaMoniker;
  // Schema is tried first as a table handle or inline table; if that fails, it is read as text and
  // looked up as a moniker.
  status = xlHandleToTable(schema, store, validationData, schemaMoniker, false);
  if (!status.ok()) {
    VX::Str text;
    status = readRequiredText(schema, text);
    if (!status.ok())
      status << " invalid schema details supplied";
    else
      status = VX::validationDataForMoniker(text, validationData);
    // A warning from the lookup is returned as it stands, with no text added.
    if (status.state == VX::Status::warning) return status;
    if (!status.ok())
      return status << " unable to access schema table " << schemaMoniker.moniker(true)
                    << ". Try recalculating precedents";
  }

  // Any failure of UserTypes, including leaving it out, falls back to the dictionary arena's
  // types, and the reading's Status is dropped.
  if (!readTable(userTypes, store, types, false).ok()) {
    status = dictionaryTypes(types);
    if (!status.ok()) return status;
  }
  bool lenient = false;
  // Permissive is read after all tables, so a table failure is reported before a bad flag; it
  // defaults to strict.
  status = readFlag(permissive, lenient, " invalid permissive flag specified");
  if (!status.ok()) return status;

  TablePtr errors;
  // The global check fills errors; its Status is returned untouched on failure.
  status = ::Validate(data, validationData, types, errors, lenient);
  if (!status.ok()) return status;
  return deliverFindings(errors, name, result);
}

// The arguments serve other purposes than their names say: Permissive holds the types, Schema the type name.
VX::Status validateItem(xlw::XlfOper const& name, xlw::XlfOper const& value, xlw::XlfOper const& source,
                        xlw::XlfOper const& schema, xlw::XlfOper const& userTypes, xlw::XlfOper const& permissive,
                        xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  TablePtr types, unused, base;
  XLMoniker typesMoniker;
  // The types table comes from the Permissive argument and must resolve, with the Types wording on
  // failure.
  status = resolveTable(permissive, store, typesMoniker, types, " unable to access Types table ", false);
  if (!status.ok()) return status;
  // UserTypes is only checked for readability. A failure returns the reading's Status with no text
  // added.
  status = readTable(userTypes, store, unused, true);
  if (!status.ok()) return status;
  VX::Str typeName, valueText;
  status = readRequiredText(schema, typeName);
  if (!status.ok()) return status << " type not correctly specified";
  status = readRequiredText(value, valueText);
  if (!status.ok()) return status << " unable to read value";
  VX::Cell const cell(valueText);  // a number written as text is checked as a number
  status = readTable(source, store, base, true);
  if (!status.ok()) return status;

  // The check adds its findings to this named table; if it adds none, the empty table is returned.
  TablePtr errors = VX::makePtr<VX::Table>(VX::Str(ResultName));
  TablePtr definition;
  // definition is filled by the check but not used afterwards.
  status = ::ValidateItem(typeName, cell, base, definition, types, errors);
  if (!status.ok()) return status;
  return deliverTable(errors, name, result);
}

VX::Status validateContext(xlw::XlfOper const& name, xlw::XlfOper const& base, xlw::XlfOper const& source,
                           xlw::XlfOper const& path, xlw::XlfOper const& schema, xlw::XlfOper const& userTypes,
                           xlw::XlfOper const& permissive, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  TablePtr baseTable, current, validationData, types;
  XLMoniker baseMoniker, sourceMoniker;
  // Base and Source both use the context wording, each with its own moniker for its failure text.
  status = resolveTable(base, store, baseMoniker, baseTable, ContextTable, false, ContextTail);
  if (!status.ok()) return status;
  status = resolveTable(source, store, sourceMoniker, current, ContextTable, false, ContextTail);
  if (!status.ok()) return status;
  status = readTable(schema, store, validationData, true);
  if (!status.ok()) return status;
  VX::Str pathText;
  status = readRequiredText(path, pathText);
  if (!status.ok()) return status << " path not correctly specified";
  bool unused = false;  // read for its check only: context validation is never permissive
  status = readRequiredFlag(permissive, unused);
  if (!status.ok()) return status;
  status = readTable(userTypes, store, types, true);
  if (!status.ok()) return status;

  TablePtr errors = VX::makePtr<VX::Table>(VX::Str(ResultName));
  // The final false keeps context validation strict whatever Permissive holds.
  status = ::ValidateContext(baseTable, current, pathText, validationData, types, errors, false);
  // A check that could not run is reported, never shown as an empty (valid) error set.
  if (!status.ok() || errors.isNull()) return status;
  return deliverTable(errors, name, result);
}

VX::Status contextAction(xlw::XlfOper const& name, xlw::XlfOper const& base, xlw::XlfOper const& current,
                         xlw::XlfOper const& path, xlw::XlfOper const& schema, xlw::XlfOper const& userTypes,
                         xlw::XlfOper const& permissive, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  TablePtr baseTable, currentTable, validationData, types;
  XLMoniker baseMoniker;
  // Only Base is resolved with the worded context failure. Every later table is read with the bare
  // reading Status.
  status = resolveTable(base, store, baseMoniker, baseTable, ContextTable, false, ContextTail);
  if (!status.ok()) return status;
  status = readTable(schema, store, validationData, true);
  if (!status.ok()) return status;
  VX::Str pathText;
  status = readRequiredText(path, pathText);
  if (!status.ok()) return status << " path not correctly specified";
  bool unused = false;  // read for its check only
  status = readRequiredFlag(permissive, unused);
  if (!status.ok()) return status;
  status = readTable(userTypes, store, types, true);
  if (!status.ok()) return status;
  // Current is read last, after the path and flag checks, so those failures are reported first.
  status = readTable(current, store, currentTable, false);
  if (!status.ok()) return status;

  TablePtr proposed = VX::makePtr<VX::Table>(VX::Str(ResultName));
  // The proposed actions fill the named table made above, and it is returned even when the check
  // adds nothing.
  status = ::ContextAction(baseTable, currentTable, pathText, validationData, types, proposed);
  if (!status.ok()) return status;
  return deliverTable(proposed, name, result);
}

}  // namespace XLGrid::Inner
