#pragma once
// The kind of a cell; the values are stored and exchanged, so they never change.
namespace VX {
enum CellType { EmptyCell = 0, StringCell = 1, NumericCell = 2, TableCell = 3, ErrorCell = 4 };
}  // namespace VX
