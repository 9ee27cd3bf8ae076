#include "interfaces/xlgrid/StoreManagement.h"

#include <cstddef>
#include <cstdint>
#include <set>

#include "environment/Inventory.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "interfaces/xlbridge/XLResults.h"
#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "table/Cell.h"

namespace XLGrid::Inner {

namespace {

// The sheets that have asked since the add-in was loaded; it goes with the add-in's code.
std::set<double>& sheetsSeen() {
  static std::set<double> seen;
  return seen;
}

}  // namespace

VX::Status flush() {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  // Every stored table goes before the code that made it: a loaded table belongs to its protocol plug-in.
  status = store->flush();
  VX::Inventory::unload(VX::Str(), 0).ignore();  // always OK
  return status;
}

VX::Status mark(xlw::XlfOper const& domain, xlw::XlfOper const& source, xlw::XlfOper const& copy,
                xlw::XlfOper& result) {
  VX::Str domainText;
  VX::Status status = readRequiredText(domain, domainText);
  if (status.ok()) status = XLMoniker::checkDomain(domainText);  // a domain no handle could read back
  if (!status.ok()) return status << " invalid domain specified";
  VX::Str sourceText;
  status = readRequiredText(source, sourceText);
  if (!status.ok()) return status << " table handle not specified";
  bool copied = false;
  status = readOptionalBool(copy, copied);
  if (!status.ok()) return status << " table handle not specified";

  XLMoniker const from(sourceText, VX::Str(), 0);
  XLMoniker to(sourceText, VX::Str(), 0);
  createResultsMoniker(from.baseName(), to, domainText).ignore();  // always OK
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  status = store->mark(from, to, copied);
  if (status.ok()) result.Set(to.moniker(true).str());
  return status;
}

VX::Status sweep(xlw::XlfOper const& domain, xlw::XlfOper& result) {
  // Left out: the empty domain. An error value or another function's failure text clears nothing.
  VX::Str domainText;
  VX::Status status = readOptionalText(domain, domainText);
  if (!status.ok()) return status << " invalid domain specified";
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  status = store->clear(domainText);
  if (status.ok()) result.Set("Domain cleared");
  return status;
}

VX::Status recalcOnLoad(xlw::XlfOper& result) {
  CallerDetails caller;
  VX::Status status = readCaller(caller);
  VX::Cell const number(caller.sheet);
  double value = 0;
  // Only a worksheet's number counts; any other caller gets no answer.
  if (number.isA() == VX::NumericCell && number.get(value).ok()) result.Set(sheetsSeen().insert(value).second);
  return status;
}

}  // namespace XLGrid::Inner
