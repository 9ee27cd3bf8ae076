/*
 * Reads and writes property sets, lists property files, endpoint properties and plugin libraries,
 * and builds a version table from the build's texts, with the inventory of components added when
 * asked. Each operation checks its text arguments with their error prefixes, asks a data service
 * for a table and then either passes it to deliverTable or stores it with storeUnderName under a
 * results handle built from a name. The #error stops the build when the build texts that
 * versionTable uses are not defined.
 */
#include "interfaces/xlgrid/PropertiesVersions.h"

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "environment/Inventory.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "interfaces/xlbridge/XLResults.h"
#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Ptr.h"
#include "table/Table.h"
#include "table/TableCopy.h"

// The texts of the build (CMake settings of this folder).
#ifndef XLGRID_PRODUCT_NAME
#error "XLGRID_PRODUCT_NAME, XLGRID_RELEASE and the other texts of the build come from CMakeLists.txt"
#endif

namespace XLGrid::Inner {

namespace {

// A table under a results handle made from the name (no domain); result shows the handle with its time.
VX::Status storeUnderName(VX::Str const& name, VX::Ptr<VX::Table> const& table, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker handle;
  // The handle is made from the name with an empty domain; the same name may yield a new handle
  // each call.
  status = createResultsMoniker(name, handle, VX::Str());
  if (!status.ok()) return status;
  status = store->add(handle, table);
  // result is written only after the store holds the table, so a failed add leaves the cell unset
  // here.
  if (status.ok()) result.Set(handle.moniker(true).str());
  return status;
}

// The version table: item 1 of each index describes the add-in, item 2 the worksheet kit.
VX::Ptr<VX::Table> versionTable(VX::Ptr<VX::Table> const& components) {
  VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>(VX::Str("Version"));
  // npos as the item appends, so the first add of a key becomes item 1 and the second item 2.
  auto add = [&](char const* key, VX::Cell const& value) { table->at(VX::Str(key), VX::npos) = value; };
  VX::Str release(XLGRID_RELEASE);
  // An empty release text becomes "Manual Build", and the build type is appended to it either way.
  if (release.empty()) release = VX::Str("Manual Build");
  add("Name", VX::Cell::ofText(XLGRID_PRODUCT_NAME));
  add("Name", VX::Cell::ofText("XLW"));
  add("Product", VX::Cell::ofText("Dravels"));
  add("Product", VX::Cell::ofText("XLW"));
  add("Version", VX::Cell::ofText(release.append(XLGRID_BUILD_TYPE)));
  add("Version", VX::Cell::ofText(XLGRID_KIT_VERSION));
  add("Copyright", VX::Cell::ofText(XLGRID_COPYRIGHT));
  add("Copyright", VX::Cell::ofText(XLGRID_KIT_COPYRIGHT));
  add("Build", VX::Cell::ofText(XLGRID_BUILD_DATE));
  // "Components" is added only when a component table is given, and then holds that table as a
  // single cell.
  if (components) add("Components", VX::Cell(components));
  return table;
}

}  // namespace

VX::Status properties(xlw::XlfOper const& name, xlw::XlfOper const& propertySet, xlw::XlfOper const& location,
                      xlw::XlfOper const& local, xlw::XlfOper& result) {
  VX::Str nameText, locationText, setText;
  VX::Status status = readTexts({{name, nameText, "Invalid Handle supplied "},
                                 {location, locationText, "Invalid Location supplied "},
                                 {propertySet, setText, "Invalid specification of Attribute Set"}});
  // The Name text is read only to check it.
  if (!status.ok()) return status;
  bool localOnly = false;
  status = readPrefixedBool(local, localOnly, "Invalid Local flag supplied ");
  if (!status.ok()) return status;

  VX::Ptr<VX::Table> table;
  status = VX::Properties::getDefaults(table, setText, locationText, localOnly);
  if (!status.ok()) return status;
  // An empty XlfOper in place of Name gives a handle without the Name prefix.
  return deliverTable(table, xlw::XlfOper(), result);  // a handle without the Name prefix
}

VX::Status setProperties(xlw::XlfOper const& name, xlw::XlfOper const& properties, xlw::XlfOper const& location,
                         xlw::XlfOper const& propertySet, xlw::XlfOper& result) {
  VX::Str nameText, locationText, setText;
  VX::Status status = readTexts({{name, nameText, "Invalid Handle supplied "},
                                 {location, locationText, "Invalid Location supplied "},
                                 {propertySet, setText, "Invalid Attribute Set supplied "}});
  if (!status.ok()) return status;

  // Left out or an empty cell: no properties, which resets the set to its defaults.
  VX::Ptr<VX::Table> given;
  VX::Str text;
  bool missing;
  // The properties argument is resolved as a table only when it cannot be read as text or its text
  // is not empty; a successful reading of empty text sends an empty table to setDefaults.
  if (!(readOptionalText(properties, text, missing).ok() && text.empty())) {
    VX::Ptr<XLGridStore> store;
    status = takeStore(store);
    if (!status.ok()) return status;
    XLMoniker moniker;
    status = xlHandleToTable(properties, store, given, moniker, false);
    if (!status.ok()) return prefixed("Could not extract property set from AttributeSet argument", status);
  }

  VX::Ptr<VX::Table> updated;
  // setDefaults receives given, which may be empty, and fills updated with the resulting set.
  status = VX::Properties::setDefaults(given, updated, locationText, setText);
  if (!status.ok()) return status;
  if (!updated) return status << "No results returned";
  // The updated set is stored under the Name text rather than handed to deliverTable.
  return storeUnderName(nameText, updated, result);
}

VX::Status listPropertySet(xlw::XlfOper const& name, xlw::XlfOper& result) {
  VX::Str nameText;
  // An empty or omitted Name is accepted and gives a handle with an empty name.
  VX::Status status = readOptionalText(name, nameText);
  if (!status.ok()) return prefixed("Invalid Handle supplied ", status);
  VX::Ptr<VX::Table> files = VX::makePtr<VX::Table>(VX::Str("Property Files"));
  status = VX::Properties::propertyFileList(files, VX::Str());
  if (!status.ok()) return status;
  return storeUnderName(nameText, files, result);
}

VX::Status endPointProperties(xlw::XlfOper const& name, xlw::XlfOper const& endPoint, xlw::XlfOper const& version,
                              xlw::XlfOper& result) {
  VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>();
  VX::Str endPointText;
  VX::Status status = readRequiredText(endPoint, endPointText);
  if (!status.ok()) return status;
  int revision = 1;
  // An omitted Version leaves the revision at 1.
  status = readOptionalInteger(version, revision);
  if (!status.ok()) return status;
  status = VX::tableEndPointProperties(endPointText, revision, table);
  if (!status.ok()) return status;
  return deliverTable(table, name, result);
}

VX::Status enumerate(xlw::XlfOper const& name, xlw::XlfOper const& category, xlw::XlfOper const& plugin,
                     xlw::XlfOper& result) {
  VX::Str categoryText, nameText, pluginText;
  VX::Status status = readRequiredText(category, categoryText);
  // Each reading's failure gets its own suffix naming the argument.
  if (!status.ok()) return status << " category incorrectly specified";
  status = readOptionalText(name, nameText);
  if (!status.ok()) return status << " table name incorrectly specified";
  status = readOptionalText(plugin, pluginText);
  if (!status.ok()) return status << " plugin name incorrectly specified";
  VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>(VX::Str("Enumerated Plugins"));
  // The name text is only checked; the original Name argument goes to deliverTable.
  status = VX::tableEnumerateLibraries(categoryText, pluginText, table);
  if (!status.ok()) return status;
  return deliverTable(table, name, result);
}

VX::Status version(xlw::XlfOper const& version, xlw::XlfOper& result) {
  // An omitted argument keeps withComponents TRUE, so components are listed by default.
  bool withComponents = true;
  VX::Status status = readOptionalBool(version, withComponents);
  if (!status.ok()) return prefixed("Request dll version details incorrectly specified ", status);
  VX::Ptr<VX::Table> components;
  if (withComponents) {
    VX::Ptr<VX::Table> inventory;
    status = VX::Inventory::list(inventory);
    if (!status.ok()) return status;
    // The inventory is deep-copied so the version table holds its own component table.
    components = VX::deepCopy(*inventory);
  }
  // The version table is always stored under a handle built from "Version", whatever the caller
  // passed.
  return storeUnderName(VX::Str("Version"), versionTable(components), result);
}

}  // namespace XLGrid::Inner
