/*
 * Implements the table cell around a shared Ptr<Table>. The constructor replaces a null pointer
 * with a fresh empty table named NullTableName. Equality means the very same Table object, order
 * compares item and index counts, and clone deep-copies through Table::clone.
 */
#include "table/CellTable.h"

#include <ostream>

#include "table/Cell.h"
#include "table/Table.h"

namespace VX {

namespace {
Ptr<Table> orNullTable(Ptr<Table> const& table) { return table.isNull() ? makePtr<Table>(Str(NullTableName)) : table; }
}  // namespace

CellTable::CellTable(Ptr<Table> const& table) : table(orNullTable(table)) {}
CellTable::~CellTable() = default;

bool CellTable::compare(Ptr<CellImplementation> const& other, bool ignoreCase) const {
  return compareCell(Cell(other), ignoreCase);
}

bool CellTable::compareCell(Cell const& other, bool) const {
  Cell::TableOf const theirs = other.tableOf();
  // theirs is empty for any cell that is not a table. Comparing addresses means two tables with
  // equal contents are still unequal.
  return theirs && theirs->get() == table.get();
}

Ptr<CellImplementation> CellTable::clone() const { return makePtr<CellTable>(table->clone()); }

std::ostream& CellTable::display(std::ostream& out) const {
  if (table.isNull()) return out << NullTableName << "\n";
  return table->display(out, -1);
}

Status CellTable::get(Ptr<Table const>& value) const {
  value = table;
  return Status();
}

Status CellTable::get(Ptr<Table>& value) const {
  value = table;
  return Status();
}

// Less when the other table is narrower or has fewer indices: wide and long tables come first.
bool CellTable::lessThan(Ptr<CellImplementation> const& other) const { return lessThanCell(Cell(other)); }

bool CellTable::lessThanCell(Cell const& other) const {
  Cell::TableOf const theirs = other.tableOf();
  if (!theirs) return false;
  Table const& u = **theirs;
  // Either count being smaller suffices: another table of 3 items and 4 indices against this one's
  // 5 and 2 gives true from the items alone.
  return u.items() < table->items() || u.indices() < table->indices();
}

}  // namespace VX
