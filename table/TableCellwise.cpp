// Cell-wise operations under a template: positions whose template cell is "%D" are computed, nested
// template tables stand for the nested tables at their position.
#include <string>

#include "table/AlgebraRules.h"
#include "table/CellNumeric.h"
#include "table/TableThrow.h"

namespace VX {

Status TableImplementation::checkStructure(TableImplementation const& left, TableImplementation const& right) {
  if (left.indices() != right.indices()) return Status::makeError("do not have matching indices");
  if (left.items() != right.items()) return Status::makeError("do not have matching items");
  return Status();
}

namespace {

// True when no cell of the template index asks for anything: neither a marker nor a nested template.
bool unmarked(IndexView const& marks) {
  for (Cell const& mark : marks) {
    CellType const kind = mark.isA();
    if ((kind == TableCell && mark.tableOf()) || (kind == StringCell && Algebra::marked(mark))) return false;
  }
  return true;
}

// The tables on the current path of each operand: one met again below itself would never end.
struct Paths {
  TableWalk left, right, pattern;
};

Status operate(TableImplementation const& left, TableImplementation const& right, Str const& op,
               TableImplementation const& pattern, Ptr<Table>& result, Paths& paths) {
  Status check = TableImplementation::checkStructure(left, right);
  if (!check.ok()) VX_TABLE_THROW(Str("Left and Right operands ") + check.text);
  check = TableImplementation::checkStructure(left, pattern);
  if (!check.ok()) VX_TABLE_THROW(Str("Template and operands ") + check.text);
  TableWalkStep onLeft(paths.left), onRight(paths.right), onPattern(paths.pattern);
  if (!onLeft.enter(&left)) VX_TABLE_THROW(onLeft.refusal());
  if (!onRight.enter(&right)) VX_TABLE_THROW(onRight.refusal());
  if (!onPattern.enter(&pattern)) VX_TABLE_THROW(onPattern.refusal());

  std::size_t const count = left.indices();
  std::size_t const width = left.items();
  // Every index of the result is as wide as the operands (one left alone and already as wide is shared).
  Status status = Algebra::padding(left, count, width, Algebra::held(left));
  if (!status.ok()) VX_TABLE_THROW(status.text);
  Ptr<TableImplementation> out;
  result = Algebra::newResult(op + " operation ", out);
  if (width == 0) return status;
  out->reserve(count);
  Cell const none;  // what reading beyond an index gives
  // The operator is read once; two numbers are then computed directly.
  CellNumeric::Operator const code = CellNumeric::operatorOf(op);
  // Templates mark with one shared cell: once a mark is known, the same object is a mark without a look at
  // its text.
  CellImplementation const* knownMark = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    // The three indices are taken once; every item is then read straight from them.
    IndexView const marks = pattern.index(i);
    IndexView const lefts = left.index(i);
    IndexView const rights = right.index(i);
    auto item = [&none](IndexView const& cells, std::size_t j) -> Cell const& {
      return j < cells.size() ? cells[j] : none;
    };
    // An index the template leaves alone, already as wide as the result, is shared whole.
    if (lefts.size() == width && unmarked(marks)) {
      out->shareIndex(left, i);
      continue;
    }
    TableImplementation::Index cells;
    cells.reserve(width);
    try {
      for (std::size_t j = 0; j < width; ++j) {
        Cell const& mark = item(marks, j);
        Cell const& a = item(lefts, j);
        if (knownMark && mark.object() == knownMark) {
          Cell const& b = item(rights, j);
          cells.push_back(a.inlineNumber() && b.inlineNumber() ? CellNumeric::apply(a.number(), b.number(), code)
                                                               : a.operation(b, op));
          continue;
        }
        CellType const kind = mark.isA();
        if (kind == TableCell) {
          if (Cell::TableOf const nestedPattern = mark.tableOf()) {
            Cell::TableOf const nestedLeft = a.tableOf();
            Cell::TableOf const nestedRight = item(rights, j).tableOf();
            if (!nestedLeft || !nestedRight)
              VX_TABLE_THROW(Str("Mismatched table structure - expected table at index ") + Str(std::to_string(i)) +
                             " item " + Str(std::to_string(j)));
            Ptr<Table> inner;
            status = operate(Algebra::storage(*nestedLeft), Algebra::storage(*nestedRight), op,
                             Algebra::storage(*nestedPattern), inner, paths);
            cells.push_back(status.ok() ? Cell(inner) : Cell());
            continue;
          }
        } else if (kind == StringCell && Algebra::marked(mark)) {
          knownMark = mark.object();
          Cell const& b = item(rights, j);
          cells.push_back(a.inlineNumber() && b.inlineNumber() ? CellNumeric::apply(a.number(), b.number(), code)
                                                               : a.operation(b, op));
          continue;
        }
        cells.push_back(a);  // shared, unchanged
      }
    } catch (...) {
      // A refusal leaves the result as far as it was built.
      if (!cells.empty()) out->appendIndex(std::move(cells));
      throw;
    }
    out->appendIndex(std::move(cells));
  }
  return status;
}

Status templateOf(TableImplementation const& left, TableImplementation const& source, Ptr<Table>& result,
                  Paths& paths) {
  Status status = TableImplementation::checkStructure(left, source);
  if (!status.ok()) return status;
  TableWalkStep onLeft(paths.left), onSource(paths.right);
  if (!onLeft.enter(&left)) return Status::makeError(onLeft.refusal());
  if (!onSource.enter(&source)) return Status::makeError(onSource.refusal());

  std::size_t const count = left.indices();
  std::size_t const width = left.items();
  // The template marks every place of the operands.
  status = Algebra::padding(left, count, width, Algebra::held(left));
  if (!status.ok()) return status;
  Ptr<TableImplementation> out;
  result = Algebra::newResult(Str(), out);
  Cell const marker(Str("%D"));
  Cell const none;
  out->reserve(count);
  for (std::size_t i = 0; i < count && status.ok(); ++i) {
    if (width) out->reserveItems(i, width);
    for (std::size_t j = 0; j < width && status.ok(); ++j) {
      Cell const& a = left.at(i, j);
      Cell const& b = source.at(i, j);
      Cell::TableOf const nestedA = a.tableOf();
      Cell::TableOf const nestedB = b.tableOf();
      if (nestedA && nestedB) {
        Ptr<Table> inner;
        status = templateOf(Algebra::storage(*nestedA), Algebra::storage(*nestedB), inner, paths);
        out->append(i, status.ok() ? Cell(inner) : none);  // writing stops after a failure
      } else if (a.isA() == NumericCell && b.isA() == NumericCell) {
        out->append(i, marker);
      } else {
        out->append(i, none);
      }
    }
  }
  return status;
}

Status sum(TableImplementation const& data, TableImplementation const& pattern, Str const& op, double& total,
           Paths& paths) {
  if (pattern.indices() > data.indices()) VX_TABLE_THROW("Number of indices in template exceeds original data set");
  if (pattern.items() > data.items()) VX_TABLE_THROW("Number of items in template exceeds original data set");
  TableWalkStep onData(paths.left), onPattern(paths.pattern);
  if (!onData.enter(&data)) VX_TABLE_THROW(onData.refusal());
  if (!onPattern.enter(&pattern)) VX_TABLE_THROW(onPattern.refusal());

  bool const plus = op == "+";
  Status status;
  // Positions beyond the template are never counted, so only the template's own cells are visited.
  for (std::size_t i = 0; i < pattern.indices(); ++i) {
    IndexView const marks = pattern.index(i);
    for (std::size_t j = 0; j < marks.size(); ++j) {
      Cell const& mark = marks[j];
      if (Cell::TableOf const nestedPattern = mark.tableOf()) {
        Cell::TableOf const nestedData = data.at(i, j).tableOf();
        if (!nestedData) VX_TABLE_THROW("Mismatched table structure");
        double inner = 0.0;
        status = sum(Algebra::storage(*nestedData), Algebra::storage(*nestedPattern), op, inner, paths);
        if (!status.ok()) continue;
        if (!plus) VX_TABLE_THROW("Unsupported Unary operation");
        total += inner;
      } else if (Algebra::marked(mark)) {
        if (!plus) VX_TABLE_THROW("Unsupported Unary operation");
        double value = 0.0;  // a cell that gives no number counts as 0
        data.at(i, j).get(value).ignore();
        total += value;
      }
    }
  }
  return status;
}

}  // namespace

Status TableImplementation::operation(Ptr<Table const> const& right, Str const& op,
                                      Ptr<Table const> const& templateTable, Ptr<Table>& result) const {
  Ptr<Table const> const keepRight = right, keepTemplate = templateTable;
  Paths paths;
  return operate(*this, Algebra::storage(keepRight), op, Algebra::storage(keepTemplate), result, paths);
}

Status TableImplementation::makeTemplate(Ptr<Table const> const& source, Ptr<Table>& result) const {
  Ptr<Table const> const keep = source;
  Paths paths;
  return templateOf(*this, Algebra::storage(keep), result, paths);
}

Status TableImplementation::unaryOperation(Str const& op, Ptr<Table const> const& templateTable, double& result) const {
  Ptr<Table const> const keep = templateTable;
  Paths paths;
  return sum(*this, Algebra::storage(keep), op, result, paths);
}

}  // namespace VX
