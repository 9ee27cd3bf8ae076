/*
 * Carries out the two-table worksheet operations: comparing two tables, testing whether they
 * match, combining them cell by cell, and reducing one table to a single number under a template.
 * Each function first reads any flag argument, then takes the store and resolves its handle
 * arguments into tables through one moniker shared by the call, then hands the tables to a Table
 * method and writes the outcome into result. Every step returns its Status at once on failure, so
 * no later step runs.
 */
#include "interfaces/xlgrid/ComparisonArithmetic.h"

#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

namespace {

using TablePtr = VX::Ptr<VX::Table>;

// Left, then Right, sharing the call's moniker.
VX::Status resolveOperands(xlw::XlfOper const& left, xlw::XlfOper const& right, VX::Ptr<XLGridStore>& store,
                           XLMoniker& moniker, TablePtr& leftTable, TablePtr& rightTable) {
  // The store is taken first because both handle lookups go through it; a failure here leaves both
  // tables unset.
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  status = resolveTable(left, store, moniker, leftTable, " unable to access left table ");
  if (!status.ok()) return status;
  // The right operand is resolved only after the left one succeeded, so the message points at the
  // first operand that could not be read.
  return resolveTable(right, store, moniker, rightTable, " unable to access right table ");
}

}  // namespace

VX::Status compare(xlw::XlfOper const& name, xlw::XlfOper const& left, xlw::XlfOper const& right,
                   xlw::XlfOper const& caseless, xlw::XlfOper& result) {
  // Case-insensitive comparison is the starting value before the flag is read.
  bool noCase = true;
  VX::Status status = readFlag(caseless, noCase, " invalid caseless flag specified");
  if (!status.ok()) return status;
  VX::Ptr<XLGridStore> store;
  XLMoniker moniker;
  TablePtr leftTable, rightTable;
  status = resolveOperands(left, right, store, moniker, leftTable, rightTable);
  if (!status.ok()) return status;
  TablePtr differences;
  // The differences land in a table of their own, which deliverFindings hands to the cell under
  // the caller's name.
  status = leftTable->compare(rightTable, differences, noCase);
  if (!status.ok()) return status;
  return deliverFindings(differences, name, result);
}

// Unlike compare, the result value comes first in the argument list.
VX::Status match(xlw::XlfOper& result, xlw::XlfOper const& left, xlw::XlfOper const& right, xlw::XlfOper const& exact) {
  bool strict = true;
  VX::Status status = readFlag(exact, strict, " invalid exact match flag specified");
  if (!status.ok()) return status;
  VX::Ptr<XLGridStore> store;
  XLMoniker moniker;
  TablePtr leftTable, rightTable;
  status = resolveOperands(left, right, store, moniker, leftTable, rightTable);
  if (!status.ok()) return status;
  // match yields a value that result.Set takes directly, so no table is delivered, and the status
  // returned is the ok status from resolveOperands.
  result.Set(leftTable->match(rightTable, strict));
  return status;
}

VX::Status operation(xlw::XlfOper const& name, xlw::XlfOper const& left, xlw::XlfOper const& right,
                     xlw::XlfOper const& templateTable, VX::Str const& op, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  XLMoniker moniker;
  TablePtr leftTable, rightTable;
  VX::Status status = resolveOperands(left, right, store, moniker, leftTable, rightTable);
  if (!status.ok()) return status;
  TablePtr pattern;
  // No usable template (left out, one cell, a handle not found): one made from the operands instead.
  if (!xlHandleToTable(templateTable, store, pattern, moniker, false).ok()) {
    // Only when the operands cannot shape a template either does the call end, with a message
    // asking for one.
    status = leftTable->makeTemplate(rightTable, pattern);
    if (!status.ok())
      return status << " unable to generate template table " << moniker.moniker(true)
                    << ". Please supply a suitable template table";
  }
  TablePtr out;
  status = leftTable->operation(rightTable, op, pattern, out);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

// The template here is required: one that cannot be resolved ends the call, with no fallback to
// makeTemplate as in operation.
VX::Status sum(xlw::XlfOper& result, xlw::XlfOper const& source, xlw::XlfOper const& templateTable, VX::Str const& op) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker moniker;
  TablePtr table, pattern;
  status = resolveTable(source, store, moniker, table, " unable to access operand table ");
  if (!status.ok()) return status;
  status = resolveTable(templateTable, store, moniker, pattern, " unable to access template table ");
  if (!status.ok()) return status;
  double total = 0.0;
  // total starts at zero and unaryOperation writes the reduction of the table under op into it.
  status = table->unaryOperation(op, pattern, total);
  if (!status.ok()) return status;
  result.Set(total);
  return status;
}

}  // namespace XLGrid::Inner
