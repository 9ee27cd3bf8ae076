#include "interfaces/xlgrid/LookupData.h"

#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "interfaces/xlgrid/TableVendor.h"
#include "lookup/LookupFactory.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

namespace {

using TablePtr = VX::Ptr<VX::Table>;

// The registered table of className when the class is listed, else empty.
TablePtr registeredClass(VX::Str const& className) {
  TablePtr names = LK::LookupFactory::list();
  if (names.isNull() || names->indices() == 0) return TablePtr();
  TablePtr filter = VX::makePtr<VX::Table>(VX::Str("Filter"));
  filter->at(VX::Str("Types"), 1) = VX::Cell(className);
  TablePtr listed;
  if (!names->filter(filter, listed, false, false).ok() || listed.isNull() || listed->items() <= 1) return TablePtr();
  return LK::LookupFactory::create(className, VX::Str());
}

// The class table holds an index keyed typeName.
bool holdsType(TablePtr const& classTable, VX::Str const& typeName) {
  TablePtr selection = VX::makePtr<VX::Table>(VX::Str("Select"));
  selection->at(std::size_t(0), std::size_t(0)) = VX::Cell(typeName);
  TablePtr selected;
  return classTable->select(selection, selected, false, false, false).ok() && !selected.isNull() &&
         selected->indices() > 0;
}

}  // namespace

VX::Status lookup(xlw::XlfOper const& name, xlw::XlfOper const& className, xlw::XlfOper& result) {
  VX::Str classText;
  VX::Status status = readOptionalText(className, classText);
  if (!status.ok()) return status << " invalid domain specified";
  // An empty or unknown class throws the factory's Except, which the envelope shows.
  return deliverTable(LK::LookupFactory::create(classText, VX::Str()), name, result);
}

VX::Status setLookup(xlw::XlfOper const& className, xlw::XlfOper const& typeName, xlw::XlfOper const& handle,
                     xlw::XlfOper const& allowUpdates, xlw::XlfOper& result) {
  VX::Str classText, typeText;
  VX::Status status = readOptionalText(className, classText);
  if (!status.ok()) return status << " invalid static domain specified";
  status = readRequiredText(typeName, typeText);
  if (!status.ok()) return status << " invalid tag specified";
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  TablePtr data;
  XLMoniker moniker;
  status = xlHandleToTable(handle, store, data, moniker, true);
  if (!status.ok()) {
    VX::Str const reading = status.message(false);
    return status << " Unable to extract table from handle " << reading;
  }
  bool updates = false;
  status = readFlag(allowUpdates, updates, " invalid flag provided for updates");
  if (!status.ok()) return status;

  bool write = true;
  TablePtr classTable = registeredClass(classText);
  if (!classTable.isNull() && holdsType(classTable, typeText)) write = updates;
  if (!write) return status << typeText << " already exists and update not specified";

  if (classTable.isNull()) classTable = VX::makePtr<VX::Table>(classText);
  // The registered class table itself: tables Lookup handed out for the class see the new type too.
  VX::Cell previous = static_cast<VX::Table const&>(*classTable).at(typeText, 1);
  classTable->at(typeText, 1) = VX::Cell(data);
  if (!classTable->check()) {
    // Data holding its own class would make a table that contains itself: the class stays as it was.
    classTable->at(typeText, 1) = previous;
    return VX::Status::makeError("Table contains itself and cannot be copied");
  }
  status = LK::TableVendor::registerClass(classText, classTable);
  if (status.ok()) result.Set(true);
  return status;
}

}  // namespace XLGrid::Inner
