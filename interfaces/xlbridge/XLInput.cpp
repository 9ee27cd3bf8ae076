/*
 * Turns a worksheet argument into a table. xlInputToTable reads a reference or an array through
 * the xlbridge readers and labels the result. xlHandleToTable first tries the argument as a handle
 * into the store.
 */
#include "interfaces/xlbridge/XLInput.h"

#include "dataservices/tabulary/Orientation.h"
#include "interfaces/xlbridge/XLArguments.h"
#include "interfaces/xlbridge/XLReaders.h"
#include "interfaces/xlbridge/XLResults.h"

using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

Status xlInputToTable(xlw::XlfOper const& input, Ptr<XLGridStore>& store, bool columnOriented, Ptr<Table>& table,
                      XLMoniker& moniker, bool allow1x1, bool notifyWhenFull) {
  if (input.IsError()) return xlReportError(input.AsErrorCode());
  Status status;
  int code = 0;
  // A nonzero code means the input is not a reference, so it is read as an array instead; allow1x1
  // is passed inverted as reject1x1.
  xlw::XlfRef reference = input.AsRef(&code);
  if (code == 0) {
    status = xlbridge::xlReferenceToTable(reference, store, columnOriented, table, moniker, !allow1x1, notifyWhenFull);
  } else {
    xlw::CellMatrix matrix = input.AsCellMatrix(&code);  // refused: an empty array, so "no data specified"
    status = xlbridge::xlMatrixToTable(matrix, store, columnOriented, table, moniker, !allow1x1);
  }
  if (!status.ok()) return status;
  // The orientation is recorded only after a successful read, and a failure while setting it skips
  // the naming.
  status = table->setAttribute("Presentation/Orientation", VX::Cell(VX::getOrientation(columnOriented)));
  if (status.ok() && moniker.getRoot().empty()) createResultsMoniker(Str(), moniker, Str()).ignore();
  return status;
}

Status xlHandleToTable(xlw::XlfOper const& input, Ptr<XLGridStore>& store, Ptr<Table>& table, XLMoniker& moniker,
                       bool allow1x1) {
  Str text = "tag";
  bool missing = false, error = false;
  Status status = xlOperToString(input, text, missing, error);
  if (!status.ok()) return status;
  if (XLMonikerQualifier::checkMoniker(text)) {
    moniker.fromMoniker(text);
    if (store.isNull()) return Status() << moniker.moniker(false) << " Not Found";
    return store->find(moniker, table);
  }
  // The name is the argument's own text, and the read is column-oriented without the boundary
  // warning.
  table = VX::makePtr<Table>(text);
  return xlInputToTable(input, store, true, table, moniker, allow1x1, false);
}
