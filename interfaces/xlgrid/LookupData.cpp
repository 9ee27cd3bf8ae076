#include "interfaces/xlgrid/LookupData.h"

#include <unordered_set>
#include <vector>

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

// Whether target is table's own storage or one nested in it at any depth (each storage walked once). The
// tables still to visit wait on a list, so the depth of nesting costs no stack.
bool reaches(VX::Table const& table, VX::TableImplementation const* target) {
  std::unordered_set<VX::TableImplementation const*> seen;
  std::vector<VX::Table const*> waiting{&table};
  while (!waiting.empty()) {
    VX::Table const& next = *waiting.back();
    waiting.pop_back();
    if (next.storage() == target) return true;
    if (!seen.insert(next.storage()).second) continue;
    std::size_t const width = next.items();
    for (std::size_t i = 0; i < next.indices(); ++i)
      for (std::size_t k = 0; k < width; ++k) {
        VX::Cell const& cell = next.at(i, k);
        if (cell.isA() != VX::TableCell) continue;
        TablePtr nested;
        // The nested table lives as long as its cell, which the walked tables hold throughout.
        if (cell.get(nested).ok() && !nested.isNull()) waiting.push_back(nested.get());
      }
  }
  return false;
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

  if (classTable.isNull()) {
    classTable = VX::makePtr<VX::Table>(classText);
  } else {
    // Data that holds the class table (a Lookup handle of this class) would make it contain itself.
    if (reaches(*data, classTable->storage()))
      return VX::Status::makeError("Table contains itself and cannot be copied");
  }
  // The registered class table itself: tables Lookup handed out for the class see the new type too.
  classTable->at(typeText, 1) = VX::Cell(data);
  status = LK::TableVendor::registerClass(classText, classTable);
  if (status.ok()) result.Set(true);
  return status;
}

}  // namespace XLGrid::Inner
