#include "interfaces/xlbridge/XLReaders.h"

#include <string>

#include "platform/xlkit/XlfOper.h"
#include "table/Cell.h"

using VX::Cell;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

namespace xlbridge {

namespace {

// The size check and the table both readers start from.
Status prepare(std::size_t rows, std::size_t columns, bool reject1x1, Ptr<Table>& table, XLMoniker const& moniker) {
  if (rows == 0 || columns == 0) return Status::makeError("no data specified");
  if (rows == 1 && columns == 1 && reject1x1)
    return Status::makeError("1x1 array cannot be specified as TBL data in this context");
  if (table.isNull()) table = VX::makePtr<Table>(moniker.getRoot());
  return Status();
}

// A cell sharing the table stored under the handle text.
Status storedTable(std::string const& text, Ptr<XLGridStore>& store, Cell& cell) {
  XLMoniker handle;
  handle.fromMoniker(Str(text));
  Ptr<Table> found;
  if (store.isNull() || !store->find(handle, found).ok()) {
    return Status::makeError(Str("Failed to find Table '") + handle.getRoot() + "' from Handle ");
  }
  cell = Cell(found);
  return Status();
}

void write(Table& table, bool columnOriented, std::size_t row, std::size_t column, Cell&& cell) {
  if (columnOriented)
    table.at(column, row) = std::move(cell);
  else
    table.at(row, column) = std::move(cell);
}

}  // namespace

Status xlMatrixToTable(xlw::CellMatrix const& matrix, Ptr<XLGridStore>& store, bool columnOriented, Ptr<Table>& table,
                       XLMoniker const& moniker, bool reject1x1) {
  std::size_t rows = matrix.RowsInStructure();
  std::size_t columns = matrix.ColumnsInStructure();
  Status status = prepare(rows, columns, reject1x1, table, moniker);
  if (!status.ok()) return status;
  for (std::size_t column = columns; column-- > 0;) {
    for (std::size_t row = rows; row-- > 0;) {
      xlw::CellValue const& element = matrix(row, column);
      Cell cell;
      switch (element.GetKind()) {
        case xlw::CellValue::Kind::Error:
          return Status::makeError(
              Str("Excel reported error " + std::to_string(element.ErrorValue()) + " processing range") +
              (element.ErrorValue() == 23 ? " - columns beyond 'IU' cannot be referenced in this version" : ""));
        case xlw::CellValue::Kind::Empty: continue;
        case xlw::CellValue::Kind::String:
          if (XLMonikerQualifier::checkMoniker(Str(element.StringValue()))) {
            status = storedTable(element.StringValue(), store, cell);
            if (!status.ok()) return status;
          } else {
            cell = Cell(Str(element.StringValue()));
          }
          break;
        case xlw::CellValue::Kind::Number: cell = Cell(element.NumericValue()); break;
        case xlw::CellValue::Kind::Boolean: cell = Cell(element.BooleanValue() ? 1.0 : 0.0); break;
      }
      if (!cell.empty()) write(*table, columnOriented, row, column, std::move(cell));
    }
  }
  return status;
}

Status xlReferenceToTable(xlw::XlfRef const& reference, Ptr<XLGridStore>& store, bool columnOriented, Ptr<Table>& table,
                          XLMoniker const& moniker, bool reject1x1, bool notifyWhenFull) {
  std::size_t rows = reference.GetNbRows() > 0 ? std::size_t(reference.GetNbRows()) : 0;
  std::size_t columns = reference.GetNbCols() > 0 ? std::size_t(reference.GetNbCols()) : 0;
  Status status = prepare(rows, columns, reject1x1, table, moniker);
  if (!status.ok()) return status;
  bool data = false;
  xlw::XlfOper one;  // each cell as a one-cell reference
  for (std::size_t column = columns; column-- > 0;) {
    for (std::size_t row = rows; row-- > 0;) {
      int r = reference.GetRowBegin() + int(row);
      int c = reference.GetColBegin() + int(column);
      one.Set(xlw::XlfRef(r, c, r + 1, c + 1, reference.GetSheetId()));
      int code = 0;
      std::string text = one.AsString("data", &code);
      if (code != 0 || text.empty()) continue;  // an error cell, or nothing in it
      Cell cell;
      if (XLMonikerQualifier::checkMoniker(Str(text))) {
        status = storedTable(text, store, cell);
        if (!status.ok()) return status;
        data = true;
      } else {
        cell = Cell(Str(std::move(text)));
        if (cell.isA() != VX::ErrorCell) data = true;
        if (cell.empty()) continue;
        if (notifyWhenFull && (row + 1 == rows || column + 1 == columns))
          return Status::makeWarning("Input Range filled to boundary");
      }
      write(*table, columnOriented, row, column, std::move(cell));
    }
  }
  if (!data) status << "No data found";
  return status;
}

}  // namespace xlbridge
