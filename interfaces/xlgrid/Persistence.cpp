#include "interfaces/xlgrid/Persistence.h"

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "date/Timestamp.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "interfaces/xlbridge/XLResults.h"
#include "interfaces/xlgrid/NotImplemented.h"
#include "interfaces/xlgrid/Readings.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

namespace {

// The arena definitions of the user's property files.
VX::Status streamProperties(VX::Ptr<VX::Table>& set) { return VX::Properties::getDefaults(set, "Stream", "", false); }

// The argument as a table (a stored table by its handle, or inline data of more than one cell); empty otherwise.
VX::Ptr<VX::Table> asTable(xlw::XlfOper const& argument, VX::Ptr<XLGridStore>& store) {
  VX::Ptr<VX::Table> table;
  XLMoniker moniker;
  if (!xlHandleToTable(argument, store, table, moniker, false).ok()) table.reset();
  return table;
}

// The protocol's own settings travel with the table, at "Protocol" in its attributes.
void carryProtocolAttributes(VX::Table& table, VX::Ptr<VX::Table> const& protocol) {
  VX::Ptr<VX::Table> attributes = table.getAttributes();
  attributes->at("Protocol", 1, VX::Cell(protocol));
  table.setAttributes(attributes);
}

// Copies the attribute at path from the source into the set when the source has it; answers whether it did.
bool copyAttribute(VX::Table const& source, VX::Table& set, VX::Str const& path) {
  VX::Cell value;
  source.getAttribute(path, value).ignore();  // always OK; an absent attribute leaves the cell empty
  if (value.isA() == VX::EmptyCell) return false;
  set.atXPath(path, true, '/') = value;
  return true;
}

VX::Status noStore() { return VX::Status::makeError("The table store is not available"); }

}  // namespace

VX::Status load(xlw::XlfOper const& name, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result) {
  VX::Str dravel;
  VX::Status status = readRequiredText(dravelName, dravel);
  if (!status.ok()) return prefixed("Dravel name : ", status);
  VX::Ptr<XLGridStore> store = XLGridStore::get();
  if (!store) return noStore();

  // A table as Moniker is the attribute set itself and no short form is applied: its handle text is no moniker.
  VX::Str shortForm;
  VX::Ptr<VX::Table> attributeSet = asTable(moniker, store);
  if (!attributeSet) {
    status = streamProperties(attributeSet);
    if (!status.ok()) return status;
    status = readRequiredText(moniker, shortForm);
    if (!status.ok()) return prefixed("Invalid short form specification ", status);
  }

  VX::Ptr<VX::Table> table;
  if (VX::Ptr<VX::Table> protocol = asTable(attributes, store)) {
    table = VX::makePtr<VX::Table>();
    carryProtocolAttributes(*table, protocol);
  }
  status = VX::tableLoad(attributeSet, shortForm, dravel, table);
  if (!status.ok()) return status;
  return xlGridToResultsOrHandle(table, false, name, result, true, VX::Str(), false);
}

VX::Status save(xlw::XlfOper const& source, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store = XLGridStore::get();
  if (!store) return noStore();
  VX::Ptr<VX::Table> table;
  XLMoniker handle;
  VX::Status status = xlHandleToTable(source, store, table, handle, false);
  if (!status.ok()) return prefixed("Invalid persistance handle supplied ", status);
  VX::Str dravel;
  status = readRequiredText(dravelName, dravel);
  if (!status.ok()) return status;

  VX::Str shortForm;
  VX::Ptr<VX::Table> attributeSet = asTable(moniker, store);
  if (!attributeSet) {
    status = streamProperties(attributeSet);
    if (!status.ok()) return status;
    // The source's genre goes with it, so the arena files it where it belongs.
    if (copyAttribute(*table, *attributeSet, "Persistence/Genre/Genre"))
      copyAttribute(*table, *attributeSet, "Persistence/Genre/Revision");
    status = readRequiredText(moniker, shortForm);
    if (!status.ok()) return prefixed("Moniker missing or incorrectlty formed ", status);
  }
  if (VX::Ptr<VX::Table> protocol = asTable(attributes, store)) carryProtocolAttributes(*table, protocol);

  status = VX::tableSave(attributeSet, shortForm, dravel, table);
  if (!status.ok()) return status;
  VX::Timestamp now;
  now.now();
  VX::Str const shown = VX::Str(handle.name()).append(" saved to '").append(dravel).append("' at ");
  result.Set(VX::Str(shown).append(now.getTime("hh:mm:ss")).str());
  return status;
}

VX::Status genres(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status categories(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                      xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& includeFallback,
                      xlw::XlfOper const& dravelsType, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status dravels(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                   xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& typeName,
                   xlw::XlfOper const& includeFallback, xlw::XlfOper const& dravelName, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status arenas(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& activeArena,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper const& additionalProperties, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status arenaUsers(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& role,
                      xlw::XlfOper const& genre, xlw::XlfOper const& category, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status setUser(xlw::XlfOper const& arena, xlw::XlfOper const& genre, xlw::XlfOper const& category,
                   xlw::XlfOper const& user, xlw::XlfOper const& roles) {
  return notImplemented();
}

VX::Status checkArena(xlw::XlfOper const& arena, xlw::XlfOper& result) { return notImplemented(); }

}  // namespace XLGrid::Inner
