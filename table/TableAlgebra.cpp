// Table's algebra members forward to its storage. Each holds its own share of the storage for the
// whole call: the result argument may be the only holder of this table, and setting it would
// otherwise end the table while it is still being read.
#include "table/AlgebraRules.h"
#include "table/Table.h"

namespace VX {

Status Table::merge(Ptr<Table const> const& other, Ptr<Table>& result, bool overwrite) const {
  Ptr<TableImplementation> const self = data;
  return self->merge(other, result, overwrite);
}

Status Table::fill(Ptr<Table const> const& fillTable, Ptr<Table>& result, int length) const {
  Ptr<TableImplementation> const self = data;
  return self->fill(fillTable, result, length);
}

Status Table::append(Ptr<Table const> const& other, Ptr<Table>& result, bool appendKeys, bool uniqueItems) const {
  Ptr<TableImplementation> const self = data;
  return self->append(other, result, appendKeys, uniqueItems);
}

Status Table::overlay(Ptr<Table const> const& other, Ptr<Table>& result, bool overwriteOnly, bool overwriteWithBlanks,
                      bool extend) const {
  Ptr<TableImplementation> const self = data;
  return self->overlay(other, result, overwriteOnly, overwriteWithBlanks, extend);
}

Status Table::select(Ptr<Table const> const& selection, Ptr<Table>& result, bool includeBlanks, bool distinct,
                     bool notInSelection) const {
  Ptr<TableImplementation> const self = data;
  return self->select(selection, result, includeBlanks, distinct, notInSelection);
}

Status Table::filter(Ptr<Table const> const& filterTable, Ptr<Table>& result, bool includeBlanks,
                     bool notInFilter) const {
  Ptr<TableImplementation> const self = data;
  return self->filter(filterTable, result, includeBlanks, notInFilter);
}

Status Table::transpose(Ptr<Table>& result) const {
  Ptr<TableImplementation> const self = data;
  return self->transpose(result);
}

Status Table::sort(Ptr<Table const> const& keys, Ptr<Table>& result, bool ascending) const {
  Ptr<TableImplementation> const self = data;
  return self->sort(keys, result, ascending);
}

Status Table::compare(Ptr<Table const> const& other, Ptr<Table>& result, bool caseless) const {
  Ptr<TableImplementation> const self = data;
  return self->compare(other, result, caseless);
}

// Without exact, no difference at all. With it, also the same shape and the same key at every index
// position, which compare alone does not see (it pairs indices by key).
bool Table::match(Ptr<Table const> const& other, bool exact) const {
  Ptr<TableImplementation> const self = data;
  Ptr<Table const> const keep = other;
  if (exact) {
    TableImplementation const& mine = *self;
    TableImplementation const& theirs = Algebra::storage(keep);
    if (mine.indices() != theirs.indices() || mine.items() != theirs.items()) return false;
    for (std::size_t i = 0; i < mine.indices(); ++i) {
      Cell const& key = mine.at(i, 0);
      Cell const& theirKey = theirs.at(i, 0);
      // Keys that hold tables are alike by what the tables hold, which compare walks, not by being one table.
      if (key.tableOf() && theirKey.tableOf()) continue;
      if (!key.compare(theirKey, false)) return false;
    }
  }
  Ptr<Table> differences;
  // A comparison that cannot finish (a table that contains itself) has not shown the two alike.
  if (!self->compare(keep, differences, false).ok()) return false;
  return differences.isNull() || differences->items() == 0;
}

Status Table::operation(Ptr<Table const> const& right, Str const& op, Ptr<Table const> const& templateTable,
                        Ptr<Table>& result) const {
  Ptr<TableImplementation> const self = data;
  return self->operation(right, op, templateTable, result);
}

Status Table::makeTemplate(Ptr<Table const> const& source, Ptr<Table>& result) const {
  Ptr<TableImplementation> const self = data;
  return self->makeTemplate(source, result);
}

Status Table::unaryOperation(Str const& op, Ptr<Table const> const& templateTable, double& result) const {
  Ptr<TableImplementation> const self = data;
  result = 0.0;
  return self->unaryOperation(op, templateTable, result);
}

}  // namespace VX
