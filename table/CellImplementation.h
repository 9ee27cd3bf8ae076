#pragma once
// The value behind a Cell. Implementations never change once made (a table cell shares a table, which
// can); equality, order and arithmetic are chosen by the left cell's kind.
#include <iosfwd>

#include "base/AnalyticDouble.h"
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/CellType.h"
#include "table/Ptr.h"

namespace VX {

class Cell;
class Date;
class Table;

class VX_EXPORT CellImplementation {
public:
  CellImplementation() = default;
  CellImplementation(CellImplementation const&) = delete;
  CellImplementation& operator=(CellImplementation const&) = delete;
  virtual ~CellImplementation();

  virtual bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const = 0;
  virtual Ptr<CellImplementation> clone() const = 0;
  virtual std::ostream& display(std::ostream& out) const = 0;
  virtual CellType isA() const = 0;
  virtual bool empty() const = 0;
  // Each conversion a kind does not support answers an error and leaves the argument untouched.
  virtual Status get(Date& value) const;
  virtual Status get(Ptr<Table const>& value) const;
  virtual Status get(Ptr<Table>& value) const;
  virtual Status get(Status& value) const;
  virtual Status get(Str& value, int precision) const;
  virtual Status get(bool& value) const;
  virtual Status get(int& value) const;
  virtual Status get(AnalyticDouble& value) const;
  virtual Status get(double& value) const;
  virtual Cell operation(Cell const& other, Str const& op) const;
  virtual bool lessThan(Ptr<CellImplementation> const& other) const = 0;
  // Equality and order against a cell, which may hold its value without an object (Cell::compare and
  // Cell::operator< call these). By default compare and lessThan receive the other cell's implementation,
  // made for a cell that holds none; vx's own kinds answer from the cell itself.
  virtual bool compareCell(Cell const& other, bool ignoreCase) const;
  virtual bool lessThanCell(Cell const& other) const;
};

}  // namespace VX
