#include "table/Table.h"
#include "table/TableThrow.h"
#include "table/TblPath.h"

namespace VX {

namespace {

// Both path walks read and replace a one-index table; these keep that in one place.
Ptr<Table> resultsTable(Str const& key) {
  Ptr<Table> results = makePtr<Table>(Str("results"));
  results->store(0, 0, Cell(key));
  return results;
}

[[noreturn]] void noValue(Str const& path) { VX_TABLE_THROW(Str("No value at specified xpath '") + path + "'"); }

}  // namespace

Ptr<Table> Table::startTable() const {
  Ptr<Table> start = makePtr<Table>(Str("Xpath"));
  start->store(0, 0, Cell(Str("base")));
  // A handle on this table's own storage, not a copy: writes through the walk must reach this table.
  start->store(0, 1, Cell(makePtr<Table>(*this)));
  return start;
}

bool Table::walk(TblPath const& path, Ptr<Table>& current, bool final, bool create) {
  char const separator = path.getSeparator();
  TblPath rest = path;
  while (!rest.getPath().empty()) {
    if (final && rest.getPath().str().find(separator) == std::string::npos) return true;
    Str name;
    std::size_t item = npos;
    // A segment that cannot be read, or has no key, addresses nothing: the walk must not go on
    // from the level above it.
    if (!rest.currentPath(name, item, false).ok() || name.empty()) return false;
    Cell const key(name);
    Ptr<Table> results = resultsTable(name);
    TableImplementation& collected = *results->data;
    Table const& from = *current;
    std::size_t const width = from.items();
    for (std::size_t j = 1; j < width; ++j) {
      Cell const& cell = from.get(0, j);
      if (cell.isA() != TableCell) continue;
      Ptr<Table> table;
      cell.get(table).ignore();
      TableImplementation& storage = *table->data;
      std::size_t index = storage.findIndex(key);
      if (create) {
        if (index == npos) {
          index = storage.addIndex(key);
          storage.store(index, 1, Cell(makePtr<Table>(name)));
        }
        // Taking every value also lengthens the index to the nested table's width, and taking one to its item.
        std::size_t const last = item == npos ? storage.items() - 1 : item;
        if (storage.length(index) <= last) storage.store(index, last, Cell());
      }
      TableImplementation const& source = storage;
      if (item == npos) {
        for (std::size_t k = 1; k < source.items(); ++k) collected.append(0, source.at(index, k));
      } else {
        collected.append(0, source.at(index, item));
      }
    }
    current = results;
    Str next;
    rest.nextPath(next).ignore();
    rest = TblPath(next, separator);
  }
  return true;
}

Status Table::XPath(Str const& path, Ptr<Table>& result, char separator) const {
  result = startTable();
  walk(TblPath(path, separator), result, false, false);
  return Status();
}

Cell Table::atXPath(Str const& path, Cell const&, char separator) const {
  Ptr<Table> current = startTable();
  if (!walk(TblPath(path, separator), current, false, false)) return Cell();
  return current->get(0, 1);
}

Cell& Table::atXPath(Str const& path, bool create, char separator) {
  TblPath const target(path, separator);
  Ptr<Table> current = startTable();
  if (walk(target, current, true, create) && current->items() > 1) {
    Str name;
    std::size_t item = npos;
    Cell const& first = current->get(0, 1);
    if (target.finalPath(name, item).ok() && first.isA() == TableCell) {
      Ptr<Table> table;
      first.get(table).ignore();
      if (item == npos) item = 1;
      if (table->items() > item || create) return table->at(name, item);
    }
  }
  noValue(path);
}

}  // namespace VX
