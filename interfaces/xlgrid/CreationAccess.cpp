/*
 * Makes tables from worksheet ranges, stores them under handles, and reads them back in several
 * forms: the whole grid, attributes, counts, XPath selections, emptiness and aliases. create
 * checks its name and domain before it builds anything, turns the range into a table, tags it with
 * genre attributes, adds it to the store and returns the moniker text. The reading functions
 * resolve a handle to a stored table through findHandle, store->find or xlHandleToTable, then
 * either write a plain value into result or pass a derived table to deliverTable under the
 * caller's name. Each returns the first failing Status, often with a prefix naming the bad
 * argument.
 */
#include "interfaces/xlgrid/CreationAccess.h"

#include <cstddef>
#include <cstdint>

#include "dataservices/tabulary/Orientation.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "interfaces/xlbridge/XLResults.h"
#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "table/Cell.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

VX::Status create(xlw::XlfOper const& name, xlw::XlfOper const& data, xlw::XlfOper const& orientation,
                  xlw::XlfOper const& genre, xlw::XlfOper const& genreRevision, xlw::XlfOper const& domain,
                  xlw::XlfOper const& notifyWhenFull, xlw::XlfOper& result) {
  VX::Str nameText;
  VX::Status status = readOptionalText(name, nameText);
  if (status.ok()) status = XLMoniker::checkName(nameText);  // a name that would spell another qualifier
  // Reading and checking failures share one prefix, so the caller sees "Invalid Name supplied"
  // whichever of the two failed.
  if (!status.ok()) return prefixed("Invalid Name supplied ", status);
  VX::Str domainText;
  status = readOptionalText(domain, domainText);
  if (status.ok()) status = XLMoniker::checkDomain(domainText);  // a domain no handle could read back
  if (!status.ok()) return prefixed("Invalid Domain supplied ", status);

  XLMoniker moniker;
  // Its status is ignored, so a moniker problem does not stop the call at this point.
  createResultsMoniker(nameText, moniker, domainText).ignore();

  VX::Str orientationText;
  status = readOptionalText(orientation, orientationText);
  if (!status.ok()) return prefixed("Orientation incorrectly specified", status);
  VX::Str genreText;
  bool genreMissing;
  status = readOptionalText(genre, genreText, genreMissing);
  if (!status.ok()) return prefixed("Genre incorrectly specified", status);
  // revision stays -1 when the genre is left out, since the revision argument is then never read,
  // so a bad revision beside a missing genre is no error.
  int revision = -1;
  if (!genreMissing) {
    status = readOptionalInteger(genreRevision, revision);
    if (!status.ok()) return prefixed("Genre revision incorrectly specified", status);
  }
  bool const columnOriented = VX::isColumnOriented(orientationText);
  bool notify = false;
  status = readOptionalBool(notifyWhenFull, notify);
  if (!status.ok()) return prefixed("NotifyWhenFull incorrectly specified ", status);

  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> table;
  status = xlInputToTable(data, store, columnOriented, table, moniker, true, notify);
  if (!status.ok()) return status;  // a warning too: nothing is stored
  // Genre attributes are written only for non-empty genre text; the revision is stored as a number
  // cell, e.g. 3 as 3.0, and both writes ignore their status, so a failed attribute does not stop
  // the table being stored.
  if (!genreText.empty()) {
    table->setAttribute("Persistence/Genre/Genre[1]", VX::Cell(genreText)).ignore();
    table->setAttribute("Persistence/Genre/Revision", VX::Cell(static_cast<double>(revision))).ignore();
  }
  // No walk through the nested tables, which would make each call cost as much as all the tables below it: the
  // table is new storage, so none of the stored tables it holds can hold it, and those were stored without loops
  // (the one call that puts a table into a stored one, SetLookup, refuses a loop).
  status = store->add(moniker, table);
  // The result shows the moniker even when add failed; the add status is what the call returns.
  result.Set(moniker.moniker(true).str());
  return status;
}

VX::Status get(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& orientation,
               xlw::XlfOper const& fill, xlw::XlfOper const& notifyOnOverflow) {
  CallerDetails caller;
  // The caller's rows, columns, sheet and address go to xlGridToResults at the end; a failure to
  // read them is ignored and CallerDetails keeps whatever it held.
  readCaller(caller).ignore();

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

  // An unusable handle text is refused here, before the store is touched.
  XLMoniker moniker(sourceText, "", 0);
  if (!moniker.ok()) return VX::Status::makeError("No Handle specified");
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> table;
  status = store->find(moniker, table);
  if (!status.ok()) return status;

  VX::Str orientationText;
  bool orientationMissing;
  status = readOptionalText(orientation, orientationText, orientationMissing);
  if (!status.ok()) return status;
  if (orientationMissing) {  // the table's own layout, as it was read from the worksheet
    VX::Cell recorded;
    // An absent attribute or one that cannot be read as text leaves empty orientation text, which
    // isColumnOriented then judges.
    if (!table->getAttribute("Presentation/Orientation", recorded).ok() || !recorded.get(orientationText, 0).ok())
      orientationText = VX::Str();
  }
  bool const columnOriented = VX::isColumnOriented(orientationText);
  // xlGridToResults receives the inverse of columnOriented, together with the fill text and
  // whether it was left out.
  return xlGridToResults(table, !columnOriented, result, caller.rows, caller.columns, fillMissing, fillText,
                         caller.sheet, caller.address, notify, TextCells::ReadDates, caller.fromCell);
}

// Hands back the table's attribute table, or the part an XPath picks from it, as a table delivered
// under name.
VX::Status attributes(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& attributeSet,
                      xlw::XlfOper& result) {
  VX::Str sourceText;
  VX::Status status = readRequiredText(source, sourceText);
  if (!status.ok()) return prefixed("Invalid Handle supplied ", status);
  VX::Str set;
  bool missing = true, error = true;  // left out or an error value: the whole attribute table
  status = xlOperToString(attributeSet, set, missing, error);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> table;
  status = findHandle(sourceText, table);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> found = table->getAttributes();
  // An empty set keeps the whole attribute table; otherwise the path is always split on '/',
  // unlike xPath, whose delimiter the caller can choose.
  if (!set.empty()) {
    VX::Ptr<VX::Table> part;
    status = found->XPath(set, part, '/');
    if (!status.ok()) return status;
    found = part;
  }
  return deliverTable(found, name, result);
}

VX::Status getDimension(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& dimension) {
  CallerDetails caller;
  readCaller(caller).ignore();  // asked, as the host expects; not used

  VX::Str sourceText;
  VX::Status status = readRequiredText(source, sourceText);
  if (!status.ok()) return prefixed("Invalid Handle supplied : ", status);
  VX::Str dimensionText;
  bool dimensionMissing;
  status = readOptionalText(dimension, dimensionText, dimensionMissing);
  if (!status.ok()) return prefixed("Invalid Orientation specified : ", status);

  XLMoniker moniker(sourceText, "", 0);
  VX::Ptr<XLGridStore> store = XLGridStore::get();
  VX::Ptr<VX::Table> table;
  // A missing store, a failed find and a null table all give the same "Table not found" message
  // with the handle's base name, not the find status.
  if (!store || !store->find(moniker, table).ok() || !table)
    return VX::Status::makeError(VX::Str("Table not found : ").append(moniker.baseName()));
  // A left-out dimension, or one read as column-oriented, counts indices; any other text counts
  // items.
  bool const byKeys = dimensionMissing || VX::isColumnOriented(dimensionText);
  // The whole count as a number: a worksheet integer would wrap from 32,768 on.
  result.Set(static_cast<double>(byKeys ? table->indices() : table->items()));
  // status is still the ok status from reading the dimension.
  return status;
}

VX::Status xPath(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& xPath,
                 xlw::XlfOper const& delimiter, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker moniker;
  VX::Ptr<VX::Table> table;
  // The source goes through xlHandleToTable, unlike atXPath and attributes, which take handle text
  // and use findHandle.
  status = xlHandleToTable(source, store, table, moniker, false);
  if (!status.ok()) return prefixed("Invalid table supplied ", status);
  VX::Str nameText;
  // nameText is read only to check the name; the name argument itself is what deliverTable
  // receives.
  status = readOptionalText(name, nameText);
  if (!status.ok()) return prefixed("Invalid results table name supplied ", status);
  VX::Str path;
  status = readRequiredText(xPath, path);
  if (!status.ok()) return prefixed("Invalid XPath supplied ", status);
  VX::Str delimiterText("/");
  status = readOptionalText(delimiter, delimiterText);
  if (!status.ok()) return prefixed("Invalid delimiter supplied ", status);
  VX::Ptr<VX::Table> found;
  // Only the first character of the delimiter text is used, e.g. "::" splits on ':'.
  status = table->XPath(path, found, delimiterText.str()[0]);
  if (!status.ok()) return status;
  return deliverTable(found, name, result);
}

VX::Status atXPath(xlw::XlfOper const& source, xlw::XlfOper const& xPath, xlw::XlfOper const& delimiter,
                   xlw::XlfOper& result) {
  VX::Str sourceText;
  VX::Status status = readRequiredText(source, sourceText);
  if (!status.ok()) return prefixed("Invalid Handle supplied ", status);
  VX::Str path;
  status = readRequiredText(xPath, path);
  if (!status.ok()) return prefixed("Invalid XPath supplied ", status);
  VX::Str delimiterText("/");
  status = readOptionalText(delimiter, delimiterText);
  if (!status.ok()) return prefixed("Invalid delimiter supplied ", status);
  VX::Ptr<VX::Table> table;
  status = findHandle(sourceText, table);
  if (!status.ok()) return status;

  VX::Cell const cell = table->atXPath(path, VX::Cell(0.0), delimiterText.str()[0]);
  // The kind of cell found decides the result: empty is an error, a nested table becomes a handle,
  // any other value is converted straight into the cell.
  switch (cell.isA()) {
    case VX::EmptyCell: return VX::Status::makeError("No value found");
    case VX::TableCell: {
      VX::Ptr<VX::Table> nested;
      if (!cell.get(nested).ok() || !nested) return status << "Unable to convert table to handle";
      return deliverTable(nested, xlw::XlfOper(), result);  // a nameless handle
    }
    default: return convertCellToXLOper(cell, result);
  }
}

VX::Status isEmpty(xlw::XlfOper const& source, xlw::XlfOper const& indicator, xlw::XlfOper& result) {
  VX::Str sourceText;
  VX::Status status = readRequiredText(source, sourceText);
  if (!status.ok()) return status;
  VX::Str indicatorText;
  bool indicatorMissing;
  status = readOptionalText(indicator, indicatorText, indicatorMissing);
  if (!status.ok()) return prefixed("Invalid FillString supplied : ", status);
  VX::Ptr<VX::Table> table;
  status = findHandle(sourceText, table);
  if (!status.ok()) return status;
  // A table with no items counts as empty; e.g. with Indicator "none", an empty table shows "none"
  // and a table holding data shows its own handle text, while without an Indicator the answer is
  // TRUE or FALSE.
  if (table->items() == 0) {
    if (indicatorMissing)
      result.Set(true);
    else
      result.Set(indicatorText.str());
  } else if (indicatorMissing) {
    result.Set(false);
  } else {
    result.Set(sourceText.str());  // with an Indicator, a table holding data shows itself
  }
  return status;
}

// Sets only TRUE: a handle that cannot be found returns the find status, not FALSE.
VX::Status isTable(xlw::XlfOper const& handle, xlw::XlfOper& result) {
  VX::Str handleText;
  VX::Status status = readRequiredText(handle, handleText);
  if (!status.ok()) return status;
  VX::Ptr<VX::Table> table;
  status = findHandle(handleText, table);
  if (!status.ok()) return status;
  result.Set(true);
  return status;
}

VX::Status alias(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& alias,
                 xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker moniker;
  VX::Ptr<VX::Table> table, other;
  status = xlHandleToTable(source, store, table, moniker, true);
  if (!status.ok()) {
    // The message is taken before status is extended, so the original reason is appended after the
    // new context rather than lost in it.
    VX::Str const reason = status.message(false);
    return status << " Unable to extract table from source handle " << reason;
  }
  status = xlHandleToTable(alias, store, other, moniker, true);
  if (!status.ok()) {
    VX::Str const reason = status.message(false);
    return status << " Unable to extract table from alias handle " << reason;
  }
  // The output starts as a new table named "Aliased ", handed to table->alias along with the alias
  // table.
  VX::Ptr<VX::Table> out = VX::makePtr<VX::Table>(VX::Str("Aliased "));
  status = table->alias(other, out);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

}  // namespace XLGrid::Inner
