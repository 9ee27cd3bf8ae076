#include "interfaces/xlgrid/CreationAccess.h"

#include <cstddef>
#include <cstdint>

#include "dataservices/tabulary/Orientation.h"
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

VX::Status noStore() { return VX::Status::makeError("The table store is not available"); }

}  // namespace

VX::Status create(xlw::XlfOper const& name, xlw::XlfOper const& data, xlw::XlfOper const& orientation,
                  xlw::XlfOper const& genre, xlw::XlfOper const& genreRevision, xlw::XlfOper const& domain,
                  xlw::XlfOper const& notifyWhenFull, xlw::XlfOper& result) {
  VX::Str nameText;
  VX::Status status = readOptionalText(name, nameText);
  if (!status.ok()) return prefixed("Invalid Name supplied ", status);
  VX::Str domainText;
  status = readOptionalText(domain, domainText);
  if (status.ok()) status = XLMoniker::checkDomain(domainText);  // a domain no handle could read back
  if (!status.ok()) return prefixed("Invalid Domain supplied ", status);

  XLMoniker moniker;
  createResultsMoniker(nameText, moniker, domainText).ignore();

  VX::Str orientationText;
  status = readOptionalText(orientation, orientationText);
  if (!status.ok()) return prefixed("Orientation incorrectly specified", status);
  VX::Str genreText;
  bool genreMissing;
  status = readOptionalText(genre, genreText, genreMissing);
  if (!status.ok()) return prefixed("Genre incorrectly specified", status);
  int revision = -1;
  if (!genreMissing) {
    status = readOptionalInteger(genreRevision, revision);
    if (!status.ok()) return prefixed("Genre revision incorrectly specified", status);
  }
  bool const columnOriented = VX::isColumnOriented(orientationText);
  bool notify = false;
  status = readOptionalBool(notifyWhenFull, notify);
  if (!status.ok()) return prefixed("NotifyWhenFull incorrectly specified ", status);

  VX::Ptr<XLGridStore> store = XLGridStore::get();
  if (!store) return noStore();
  VX::Ptr<VX::Table> table;
  status = xlInputToTable(data, store, columnOriented, table, moniker, true, notify);
  if (!status.ok()) return status;  // a warning too: nothing is stored
  if (!genreText.empty()) {
    table->setAttribute("Persistence/Genre/Genre[1]", VX::Cell(genreText)).ignore();
    table->setAttribute("Persistence/Genre/Revision", VX::Cell(static_cast<double>(revision))).ignore();
  }
  if (table->check())
    status = store->add(moniker, table);
  else
    status << "Self referencing table not created - check for loops";
  result.Set(moniker.moniker(true).str());
  return status;
}

VX::Status get(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& orientation,
               xlw::XlfOper const& fill, xlw::XlfOper const& notifyOnOverflow) {
  bool fromCell = false;
  VX::Str sheet;
  std::int64_t address = 0;
  std::size_t columns = 0, rows = 0;
  getCallerDetails(fromCell, sheet, address, columns, rows).ignore();  // no caller: an empty range

  VX::Str sourceText;
  VX::Status status = readRequiredText(source, sourceText);
  if (!status.ok()) return prefixed("Invalid Handle supplied : ", status);
  VX::Str fillText;
  bool fillMissing;
  status = readOptionalText(fill, fillText, fillMissing);
  if (!status.ok()) return prefixed("Invalid FillString supplied : ", status);
  bool notify = false, notifyMissing = true, notifyError = true;  // left out or an error value: no warning
  status = xlOperToBool(notifyOnOverflow, notify, notifyMissing, notifyError);
  if (!status.ok()) return prefixed("Invalid NotifyOverflow boolean supplied : ", status);

  XLMoniker moniker(sourceText, "", 0);
  if (!moniker.ok()) return VX::Status::makeError("No Handle specified");
  VX::Ptr<XLGridStore> store = XLGridStore::get();
  if (!store) return noStore();
  VX::Ptr<VX::Table> table;
  status = store->find(moniker, table);
  if (!status.ok()) return status;

  VX::Str orientationText;
  bool orientationMissing;
  status = readOptionalText(orientation, orientationText, orientationMissing);
  if (!status.ok()) return status;
  if (orientationMissing) {  // the table's own layout, as it was read from the worksheet
    VX::Cell recorded;
    table->getAttribute("Presentation/Orientation", recorded).ignore();  // always OK; empty when absent
    orientationText = recorded.text();
  }
  bool const columnOriented = VX::isColumnOriented(orientationText);
  return xlGridToResults(table, !columnOriented, result, rows, columns, fillMissing, fillText, sheet, address, notify);
}

VX::Status attributes(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& attributeSet,
                      xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status getDimension(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& dimension) {
  return notImplemented();
}

VX::Status xPath(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& xPath,
                 xlw::XlfOper const& delimiter, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status atXPath(xlw::XlfOper const& source, xlw::XlfOper const& xPath, xlw::XlfOper const& delimiter,
                   xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status isEmpty(xlw::XlfOper const& source, xlw::XlfOper const& indicator, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status isTable(xlw::XlfOper const& handle, xlw::XlfOper& result) { return notImplemented(); }

VX::Status alias(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& alias,
                 xlw::XlfOper& result) {
  return notImplemented();
}

}  // namespace XLGrid::Inner
