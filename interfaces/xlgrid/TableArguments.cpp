/*
 * Shared steps of the table operations: getting the store, turning a table argument into a table
 * with a worded failure, reading a flag, and returning a result. Each step returns a Status that
 * the caller passes on unchanged.
 */
#include "interfaces/xlgrid/TableArguments.h"

#include <cstdint>
#include <string>

#include "interfaces/xlbridge/XLArguments.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlbridge/XLResults.h"
#include "platform/xlkit/CellMatrix.h"
#include "platform/xlkit/XlfExcel.h"

namespace XLGrid::Inner {

VX::Status takeStore(VX::Ptr<XLGridStore>& store) {
  // The store may be null; the caller then gets the error back with store still null.
  store = XLGridStore::get();
  if (store) return VX::Status();
  return VX::Status::makeError("The table store is not available");
}

VX::Status resolveTable(xlw::XlfOper const& in, VX::Ptr<XLGridStore>& store, XLMoniker& moniker,
                        VX::Ptr<VX::Table>& table, char const* what, bool allow1x1, char const* tail) {
  VX::Status status = xlHandleToTable(in, store, table, moniker, allow1x1);
  // Text order for a failure is the resolver's message, what, the moniker with its time, then
  // tail, for example "… unable to access source table <moniker>. Try recalculating precedents".
  if (!status.ok()) status << what << moniker.moniker(true) << tail;
  return status;
}

VX::Status findHandle(VX::Str const& text, VX::Ptr<VX::Table>& table) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  return store->find(XLMoniker(text, "", 0), table);
}

VX::Status readFlag(xlw::XlfOper const& in, bool& flag, char const* suffix) {
  // missing starts true, so a left-out argument keeps flag's default.
  bool missing = true, error = false;
  VX::Status status = xlOperToBool(in, flag, missing, error);
  if (!status.ok()) status << suffix;
  return status;
}

VX::Status deliverTable(VX::Ptr<VX::Table> const& table, xlw::XlfOper const& name, xlw::XlfOper& result) {
  return xlGridToResultsOrHandle(table, false, name, result, true, VX::Str(), false);
}

VX::Status deliverFindings(VX::Ptr<VX::Table> const& table, xlw::XlfOper const& name, xlw::XlfOper& result) {
  // Only a non-null table with no indices or no items counts as no findings; a null table goes
  // straight to deliverTable.
  bool const none = !table.isNull() && (table->indices() == 0 || table->items() == 0);
  // Only a worksheet cell is asked for its range: any other caller's reading would draw a number.
  if (none && xlw::XlfExcel::Instance().IsCalledFromCell()) {
    bool fromCell = false;
    VX::Str sheet;
    std::int64_t address = 0;
    std::size_t columns = 0, rows = 0;
    getCallerDetails(fromCell, sheet, address, columns, rows).ignore();
    // A 3-row by 2-column range gives 6 > 1 cells, each set to an empty string. A single calling
    // cell falls through to deliverTable.
    if (fromCell && rows * columns > 1) {
      xlw::CellMatrix empty(rows, columns);
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) empty(r, c) = xlw::CellValue(std::string());
      result.Set(empty);
      return VX::Status();
    }
  }
  return deliverTable(table, name, result);
}

}  // namespace XLGrid::Inner
