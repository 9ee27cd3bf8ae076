#include "table/TableCopy.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "table/TableImplementation.h"
#include "table/TableThrow.h"
#include "table/TableWalk.h"

namespace VX {

namespace {

// Room for one more entry, made before the entry it notes so that noting it cannot throw; grown as push_back grows
// a list, since room for exactly one more would copy the whole list at each entry.
template <class Entry>
void reserveOneMore(std::vector<Entry>& list) {
  if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(16, 2 * list.capacity()));
}

}  // namespace

// Copies each distinct table and each distinct storage of a source once: a table met again is given the copy
// made the first time, so the copy shares what the source shares and costs what the source holds. Kept across
// copies, it copies each distinct table once across them all.
class TableCopier::Memo {
public:
  Ptr<Table> copy(Table const& table) { return copyTable(table).copy; }

  // The copy of a table given whole; what a copy that throws put in the memo is taken out again, so that no later
  // copy is given its unfinished tables.
  Ptr<Table> copyGiven(Ptr<Table> const& table) {
    madeTables.clear();
    madeStorages.clear();
    try {
      return copyNested(table).copy;
    } catch (...) {
      for (Table const* made : madeTables) tables.erase(made);
      for (TableImplementation const* made : madeStorages) storages.erase(made);
      throw;
    }
  }

private:
  // What was copied, and the levels the walk took to copy it, itself included: a table met again deeper down
  // must fit within MaxDepth as it would were it copied again.
  struct Copied {
    Ptr<Table> copy;
    std::size_t height = 0;
  };
  struct CopiedStorage {
    Ptr<TableImplementation> copy;
    std::size_t height = 0;
  };
  struct CopiedTable {
    Copied copied;
    Ptr<Table> source;  // held, so that no other table takes its address while the copy runs
  };

  [[noreturn]] void refuse(TableImplementation const* storage) const {
    VX_TABLE_THROW(path.contains(storage) ? "Table contains itself and cannot be copied" : TableWalk::TooDeep);
  }

  // A table met again, as the walk would meet it: refused where it is on the way down or would reach too deep.
  void meetAgain(TableImplementation const* storage, std::size_t height) const {
    if (path.contains(storage) || path.depth() + height > TableWalk::MaxDepth) refuse(storage);
  }

  Copied copyTable(Table const& table) {
    TableImplementation const* const storage = table.storage();
    Copied result;
    if (storage) {
      CopiedStorage const& data = copyStorage(*storage, true);
      result = {makePtr<Table>(data.copy), data.height};
    } else {
      TableWalkStep step(path);
      if (!step.enter(storage)) refuse(storage);
      result = {makePtr<Table>(table.name()), 1};
    }
    Ptr<Table> const attributes = table.getAttributes();
    if (TableImplementation const* const held = attributes.isNull() ? nullptr : attributes->storage()) {
      // Attributes without cells hold no table: they take no step down the walk.
      bool const step = held->items() != 0;
      TableWalkStep owner(path);  // the attributes are copied below their table, as they are walked
      if (step && !owner.enter(storage)) refuse(storage);
      CopiedStorage const& copied = copyStorage(*held, step);
      result.copy->setAttributes(makePtr<Table>(copied.copy));
      if (step) result.height = std::max(result.height, 1 + copied.height);
    }
    return result;
  }

  // The copy of a table held by a cell.
  Copied const& copyNested(Ptr<Table> const& table) {
    if (auto found = tables.find(table.get()); found != tables.end()) {
      meetAgain(table->storage(), found->second.copied.height);
      return found->second.copied;
    }
    Copied copied = copyTable(*table);
    reserveOneMore(madeTables);
    auto const at = tables.emplace(table.get(), CopiedTable{std::move(copied), table}).first;
    madeTables.push_back(table.get());
    return at->second.copied;
  }

  // step: whether copying it takes a step down the walk (storage without cells need not).
  CopiedStorage const& copyStorage(TableImplementation const& storage, bool step) {
    reserveOneMore(madeStorages);  // so that an entry made is always noted
    auto [at, made] = storages.try_emplace(&storage);
    CopiedStorage& copied = at->second;
    if (!made) {
      if (step) meetAgain(&storage, copied.height);
      return copied;
    }
    madeStorages.push_back(&storage);
    TableWalkStep down(path);
    if (step && !down.enter(&storage)) refuse(&storage);
    copied.copy = makePtr<TableImplementation>(storage.name());
    copied.height = 1 + copyCells(storage, *copied.copy);
    return copied;
  }

  // The indices of source, each as long as it is, its nested tables copied, appended to target; the height of
  // the tallest nested table.
  std::size_t copyCells(TableImplementation const& source, TableImplementation& target) {
    std::size_t below = 0;
    target.reserve(source.indices());
    for (std::size_t i = 0; i < source.indices(); ++i) {
      IndexView const cells = source.index(i);
      TableImplementation::Index copy;
      copy.reserve(cells.size());
      for (Cell const& cell : cells) {
        // A table cell of another maker may give no table: with nothing to copy below it, it is kept as it is.
        if (Cell::TableOf const nested = cell.tableOf()) {
          Copied const& copied = copyNested(*nested);
          copy.emplace_back(copied.copy);
          below = std::max(below, copied.height);
        } else {
          copy.push_back(cell);  // cell values never change, so sharing is copying
        }
      }
      target.appendIndex(std::move(copy));
    }
    return below;
  }

  TableWalk path;
  std::unordered_map<Table const*, CopiedTable> tables;                    // the tables cells hold, by table
  std::unordered_map<TableImplementation const*, CopiedStorage> storages;  // by storage; height 0 while copied
  // What the copy under way has put in the memo.
  std::vector<Table const*> madeTables;
  std::vector<TableImplementation const*> madeStorages;
};

Ptr<Table> deepCopy(Table const& table) { return TableCopier::Memo().copy(table); }

TableCopier::TableCopier() : m_memo(std::make_unique<Memo>()) {}

TableCopier::~TableCopier() = default;

Ptr<Table> TableCopier::copy(Ptr<Table> const& table) {
  return table.isNull() ? Ptr<Table>() : m_memo->copyGiven(table);
}

}  // namespace VX
