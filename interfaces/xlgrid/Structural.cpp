/*
 * Builds one new table from one or two table arguments. Each operation reads its optional flags,
 * takes the store and resolves its tables with one moniker per call. It then calls the matching
 * Table method and passes the result to deliverTable, which fills the calling range or makes a
 * handle named after Name. The first failing step ends the call, and its Status, carrying that
 * step's text, is returned to the envelope. Each operation sets its flag defaults where it
 * declares the booleans, and a flag left out keeps its default.
 */
#include "interfaces/xlgrid/Structural.h"

#include "interfaces/xlgrid/Readings.h"
#include "interfaces/xlgrid/TableArguments.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

namespace {

using TablePtr = VX::Ptr<VX::Table>;

// The two tables of a binary operation, Source first, sharing one moniker.
VX::Status resolvePair(xlw::XlfOper const& source, xlw::XlfOper const& other, char const* otherText,
                       TablePtr& sourceTable, TablePtr& otherTable) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  // Both resolutions get this same moniker, so a failure text names whatever moniker the failing
  // resolution left in it.
  XLMoniker moniker;
  status = resolveTable(source, store, moniker, sourceTable, " unable to access source table ");
  if (!status.ok()) return status;
  return resolveTable(other, store, moniker, otherTable, otherText);
}

}  // namespace

VX::Status select(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& select,
                  xlw::XlfOper const& includeBlanks, xlw::XlfOper const& distinct, xlw::XlfOper const& notInSelection,
                  xlw::XlfOper& result) {
  // Defaults: blanks included, duplicates kept, keys inside the selection. Flags are read before
  // any table, so a bad flag is reported even when the tables cannot be reached.
  bool blanks = true, unique = false, notIn = false;
  VX::Status status = readFlag(includeBlanks, blanks, " invalid include blanks flag specified");
  if (status.ok()) status = readFlag(distinct, unique, " invalid distinct flag specified");
  if (status.ok()) status = readFlag(notInSelection, notIn, " invalid notSelected flag specified");
  if (!status.ok()) return status;
  TablePtr table, selection;
  status = resolvePair(source, select, " unable to access select table ", table, selection);
  if (!status.ok()) return status;
  // A list of keys given as one column or one row names one index per cell.
  if (selection->indices() == 1 && selection->items() > 1) {
    TablePtr turned;
    // The transpose Status is ignored: if it yields no table, the selection is used as it came,
    // one index with several items.
    selection->transpose(turned).ignore();
    if (turned) selection = turned;
  }
  TablePtr out;
  // The Table method builds a new table in out; neither table argument is changed.
  status = table->select(selection, out, blanks, unique, notIn);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

VX::Status append(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& append,
                  xlw::XlfOper const& appendKeys, xlw::XlfOper const& uniqueItems, xlw::XlfOper& result) {
  // Defaults: keys not appended, items not forced unique.
  bool keys = false, unique = false;
  VX::Status status = readFlag(appendKeys, keys, " invalid append flag specified");
  if (status.ok()) status = readFlag(uniqueItems, unique, " invalid unique flag specified");
  if (!status.ok()) return status;
  TablePtr table, other;
  status = resolvePair(source, append, " unable to access append table ", table, other);
  if (!status.ok()) return status;
  TablePtr out;
  status = table->append(other, out, keys, unique);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

VX::Status merge(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& merge,
                 xlw::XlfOper const& overwrite, xlw::XlfOper& result) {
  // Merge overwrites by default; a FALSE Overwrite keeps Source's values where both tables have
  // them.
  bool replace = true;
  VX::Status status = readFlag(overwrite, replace, " invalid overwrite flag specified");
  if (!status.ok()) return status;
  TablePtr table, other;
  status = resolvePair(source, merge, " unable to access merge table ", table, other);
  if (!status.ok()) return status;
  TablePtr out;
  status = table->merge(other, out, replace);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

VX::Status fill(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& fill,
                xlw::XlfOper const& length, xlw::XlfOper& result) {
  // A Length left out leaves -1, which reaches Table::fill unchanged.
  int count = -1;
  VX::Status status = readOptionalInteger(length, count);
  if (!status.ok()) return status << " invalid length specified";
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker moniker;
  TablePtr table, filler;
  status = resolveTable(source, store, moniker, table, " unable to access source table ");
  // Only a Source that was left out is excused. A Source given but unreadable still fails, with
  // the resolver's text for Source.
  if (!status.ok()) {
    if (!source.IsMissing()) return status;
    // The failing Status of the Source reading is replaced by the next resolution's, so it is
    // never returned.
    table = VX::makePtr<VX::Table>();  // a Source left out: fill an empty table
  }
  status = resolveTable(fill, store, moniker, filler, " unable to access merge table ");
  if (!status.ok()) return status;
  TablePtr out;
  status = table->fill(filler, out, count);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

VX::Status filter(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& filter,
                  xlw::XlfOper const& includeBlanks, xlw::XlfOper const& notInFilter, xlw::XlfOper& result) {
  bool blanks = false, notIn = false;
  VX::Status status = readFlag(includeBlanks, blanks, " invalid include blanks flag specified");
  if (status.ok()) status = readFlag(notInFilter, notIn, " invalid exclude filter flag specified");
  if (!status.ok()) return status;
  TablePtr table, other;
  status = resolvePair(source, filter, " unable to access filter table ", table, other);
  if (!status.ok()) return status;
  TablePtr out;
  status = table->filter(other, out, blanks, notIn);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

VX::Status overlay(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& overlay,
                   xlw::XlfOper const& overwriteOnly, xlw::XlfOper const& overwriteWithBlanks,
                   xlw::XlfOper const& extend, xlw::XlfOper& result) {
  // Defaults: only existing cells overwritten, blanks do not overwrite, and the table may grow.
  bool only = true, blanks = false, grow = true;
  VX::Status status = readFlag(overwriteOnly, only, " invalid overwrite flag specified");
  if (status.ok()) status = readFlag(overwriteWithBlanks, blanks, " invalid overwrite with blanks flag specified");
  if (!status.ok()) return status;
  VX::Ptr<XLGridStore> store;
  status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker moniker;
  TablePtr table, other;
  status = resolveTable(source, store, moniker, table, " unable to access source table ");
  if (!status.ok()) return status;
  // Extend is read only once Source is known, so an unreadable Source is the failure reported.
  status = readFlag(extend, grow, " invalid extend flag specified");
  if (!status.ok()) return status;
  status = resolveTable(overlay, store, moniker, other, " unable to access overlay table ");
  if (!status.ok()) return status;
  TablePtr out;
  status = table->overlay(other, out, only, blanks, grow);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

VX::Status sort(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& keys,
                xlw::XlfOper const& ascending, xlw::XlfOper& result) {
  // Sorting is ascending unless Ascending is FALSE.
  bool up = true;
  VX::Status status = readFlag(ascending, up, " invalid ascending flag specified");
  if (!status.ok()) return status;
  TablePtr table, order;
  status = resolvePair(source, keys, " unable to access keys table ", table, order);
  if (!status.ok()) return status;
  TablePtr out;
  status = table->sort(order, out, up);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

// A single table and no flags, so the store is taken and Source resolved directly, without
// resolvePair.
VX::Status transpose(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper& result) {
  VX::Ptr<XLGridStore> store;
  VX::Status status = takeStore(store);
  if (!status.ok()) return status;
  XLMoniker moniker;
  TablePtr table;
  status = resolveTable(source, store, moniker, table, " unable to access source table ");
  if (!status.ok()) return status;
  TablePtr out;
  status = table->transpose(out);
  if (!status.ok()) return status;
  return deliverTable(out, name, result);
}

}  // namespace XLGrid::Inner
