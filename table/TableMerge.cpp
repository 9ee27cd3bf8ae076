// Merge, fill, append (with its unique-rows form) and overlay: operations that combine two tables
// index by index. Each starts its result with a padded copy of this table.
#include <algorithm>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "table/AlgebraRules.h"
#include "table/TablePlaces.h"
#include "table/TableThrow.h"

namespace VX {

using Index = TableImplementation::Index;

Status TableImplementation::merge(Ptr<Table const> const& otherTable, Ptr<Table>& result, bool overwrite) const {
  Ptr<Table const> const keep = otherTable;  // no argument is treated as a table without indices
  TableImplementation const& other = Algebra::storage(keep);
  std::size_t const width = other.items();
  // Other's indices come in padded to its width, as this table's to its own.
  Status fits = Algebra::padding(other, other.indices(), width, Algebra::held(other));
  if (!fits.ok()) return fits;
  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(Algebra::joined(name(), other.name()), out);
  fits = Algebra::paddedCopy(*this, *out);
  if (!fits.ok()) return fits;
  result = made;

  if (width == 0) return Status();
  // With overwrite the key is looked up in the result as it stands, so a key repeated in other
  // finds the index that its first occurrence wrote.
  KeyIndex keys(*out);
  for (std::size_t k = 0; k < other.indices(); ++k) {
    IndexView const cells = other.index(k);
    std::size_t target = overwrite ? keys.find(other.at(k, 0)) : npos;
    if (cells.size() == width && (target == npos || out->length(target) <= width)) {
      // The index becomes other's index as it is: shared whole.
      target = out->shareIndex(other, k, target);
    } else if (target == npos) {
      Index copy;
      copy.reserve(width);
      copy.insert(copy.end(), cells.begin(), cells.end());
      copy.resize(width);
      target = out->appendIndex(std::move(copy));
    } else {
      // Items 0 to width - 1, the key included, the last first so that the index grows once; the index keeps
      // its own cells beyond.
      for (std::size_t j = width; j-- > 0;) out->store(target, j, j < cells.size() ? cells[j] : Cell());
    }
    if (overwrite) keys.keyChanged(target);
  }
  return Status();
}

Status TableImplementation::fill(Ptr<Table const> const& fillTable, Ptr<Table>& result, int length) const {
  Ptr<Table const> const keep = fillTable;
  TableImplementation const& fills = Algebra::storage(keep);
  std::size_t const width = items();
  std::size_t const fillLength = length < 0 || static_cast<std::size_t>(length) < width ? width : length;
  // The fill indices are made fillLength long, sharing one value each.
  Status const fits = Algebra::padding(*this, fills.indices(), fillLength, Algebra::held(*this) + Algebra::held(fills));
  if (!fits.ok()) return fits;

  // Each fill index becomes [key, value, value, ...] of fillLength items, all values one shared cell.
  Ptr<TableImplementation> work;
  Ptr<Table> working = Algebra::newResult(name(), work);
  work->reserve(fills.indices());
  for (std::size_t k = 0; k < fills.indices(); ++k) {
    Index cells;
    cells.reserve(fillLength > 1 ? fillLength : 1);
    cells.push_back(fills.at(k, 0));
    Cell const& value = fills.at(k, 1);
    for (std::size_t j = 1; j < fillLength; ++j) cells.push_back(value);
    work->appendIndex(std::move(cells));
  }
  return merge(working, result, true);
}

Status TableImplementation::append(Ptr<Table const> const& otherTable, Ptr<Table>& result, bool appendKeys,
                                   bool uniqueItems) const {
  if (otherTable.isNull()) VX_TABLE_THROW("No append table provided");
  if (Algebra::holds(result, this)) VX_TABLE_THROW("Result table cannot be same as 'this' table");
  Ptr<Table const> const keep = otherTable;
  TableImplementation const& other = Algebra::storage(keep);
  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(Algebra::joined(other.name(), name()), out);
  Status fits = Algebra::paddedCopy(*this, *out);
  if (!fits.ok()) return fits;

  // Other's item j goes to row base + j, directly below this table's last row; its key row is
  // never copied.
  std::size_t const base = out->items() ? out->items() - 1 : 0;
  std::size_t const width = other.items();
  // A new index is padded to the rows below this table's, at most reach places: counted as each is added.
  std::size_t const reach = width > 1 ? base + width : base + 1;
  std::size_t const held = Algebra::held(*this) + Algebra::held(other);
  PadBound bound{this, &other};
  std::size_t places = TablePlaces::of(out->indices(), base + 1);
  auto grow = [&](std::size_t added) {
    places = TablePlaces::sum(places, TablePlaces::of(added, reach));
    if (bound.fits(places)) return Status();
    return Status::makeError(TablePlaces::padRefusal(name(), out->indices() + added, reach, held));
  };
  KeyIndex keys(*out);
  Cell const none;
  for (std::size_t k = 0; k < other.indices(); ++k) {
    Str const text = Algebra::keyText(other.at(k, 0));
    Cell const probe(text);
    std::size_t target = keys.find(probe);
    if (target == npos) {
      if (!appendKeys) continue;
      fits = grow(1);
      if (!fits.ok()) return fits;
      target = out->addIndex(Cell(text));
      keys.keyChanged(target);
    }
    if (width < 2) continue;
    // The target is looked up again for every item; it stays the same unless the new key does not
    // read back as equal to itself, and then every item gets an index of its own.
    IndexView const cells = other.index(k);
    auto itemOf = [&](std::size_t j) -> Cell const& { return j < cells.size() ? cells[j] : none; };
    if (!out->at(target, 0).compare(probe, false)) {
      fits = grow(width - 1);
      if (!fits.ok()) return fits;
      for (std::size_t j = width - 1; j >= 1; --j) {
        std::size_t const into = out->addIndex(Cell(text));
        keys.keyChanged(into);
        out->store(into, base + j, itemOf(j));
      }
    } else if (out->length(target) <= base + 1) {
      // The usual case: the rows go straight after the index's own, padded to the base; they are other's
      // items, shared.
      if (out->length(target) < base + 1) out->store(target, base, Cell());
      out->appendItems(target, other, k, width - 1);
    } else {
      // A key repeated in other writes the same rows again.
      for (std::size_t j = width - 1; j >= 1; --j) out->store(target, base + j, itemOf(j));
    }
  }

  result = made;
  if (uniqueItems) {
    Ptr<Table> unique;
    Status status = out->uniqueItems(unique);
    result = unique;
    return status;
  }
  return Status();
}

namespace {

// Appends one cell's display text to a row signature, preceded by its length, so that two rows have
// the same signature exactly when every cell displays alike (a plain separator could be part of a
// text). Integral numbers are written with enough digits that distinct ones never display alike.
void appendDisplay(std::string& signature, Cell const& cell, std::ostringstream& stream) {
  std::string shown;
  switch (cell.isA()) {
    case EmptyCell: shown = Cell::EmptyText.str(); break;
    case StringCell:
    case ErrorCell: shown = cell.textOf()->str(); break;
    default:
      stream.str(std::string());
      cell.display(stream);
      shown = stream.str();
      break;
  }
  signature.append(std::to_string(shown.size())).push_back(':');
  signature.append(shown);
}

}  // namespace

Status TableImplementation::uniqueItems(Ptr<Table>& result) const {
  std::size_t const width = items();
  std::size_t const count = indices();
  // Every row is read across every index, and the rows kept are made that wide.
  Status const fits = Algebra::padding(*this, count, width, Algebra::held(*this));
  if (!fits.ok()) return fits;
  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(name(), out);

  std::unordered_set<std::string> seen;
  seen.reserve(width);
  std::vector<std::size_t> kept;
  std::ostringstream stream;
  stream.precision(17);
  std::string signature;
  // From row 0, the key row, so a data row that repeats the key row is dropped too.
  for (std::size_t r = 0; r < width; ++r) {
    signature.clear();
    for (std::size_t i = 0; i < count; ++i) appendDisplay(signature, at(i, r), stream);
    if (seen.insert(signature).second) kept.push_back(r);
  }

  if (!kept.empty()) {
    out->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      Index cells;
      cells.reserve(kept.size());
      for (std::size_t r : kept) cells.push_back(at(i, r));
      out->appendIndex(std::move(cells));
    }
  }
  result = made;
  return Status();
}

namespace {

struct OverlayFlags {
  bool overwriteOnly;
  bool overwriteWithBlanks;
  bool extend;
};

// One overlay call. Cells may share nested tables, so one nested table of other may lie over one table of self
// (or over no table) at many paths: each such pair is overlaid once and its result serves every path, which costs
// in proportion to the distinct pairs and their cells rather than the paths. The result of a pair is a new table,
// as every overlaid nested table is; the cells it serves share it, as algebra results share cells.
class Overlay {
public:
  explicit Overlay(OverlayFlags const& flags) : flags(flags) {}

  // Overlays self by other into a new table named after other (after self without other), set into
  // result before the cells are written. Nested tables of other are overlaid onto the nested tables
  // below them, or onto new empty tables; nothing of either input changes.
  Status onto(TableImplementation const& self, TableImplementation const* other, Ptr<Table>& result) {
    Ptr<TableImplementation> out;
    Ptr<Table> made = Algebra::newResult(other ? other->name() : self.name(), out);
    Status const fits = Algebra::paddedCopy(self, *out);
    if (!fits.ok()) return fits;
    result = made;
    if (!other || other->indices() == 0) return Status();

    // The recursion follows other's nested tables: one met again on the way down would never end.
    TableWalkStep step(path);
    if (!step.enter(other)) VX_TABLE_THROW(step.refusal());

    TableImplementation const& written = *out;
    KeyIndex keys(self);  // keys are looked up in this table, not in the result
    std::size_t const width = flags.extend ? other->items() : self.items();
    Status status;
    // From the last index to the first: unmatched keys are appended in reverse order.
    for (std::size_t k = other->indices(); k-- > 0;) {
      std::size_t target = keys.find(other->at(k, 0));
      if (target == npos) {
        if (flags.overwriteOnly) continue;
        target = out->indices();
      }
      // Past the end of other's index every cell is empty: only blanks that overwrite are written there.
      std::size_t const from = flags.overwriteWithBlanks ? width : std::min(width, other->length(k));
      for (std::size_t j = from; j-- > 0;) {
        Cell cell = other->at(k, j);
        if (cell.empty() && !flags.overwriteWithBlanks) continue;
        if (Cell::TableOf const nested = cell.tableOf()) {
          Cell::TableOf const below = written.at(target, j).tableOf();
          Ptr<Table> made;
          status = nestedOnto(below ? *below : Ptr<Table>(), *nested, made);
          if (made.isNull()) return status;  // a nested table too wide to pad: refused
          cell = Cell(made);
        }
        // An empty cell never replaces a nested table.
        if (cell.empty() && written.at(target, j).isA() == TableCell) continue;
        out->store(target, j, cell);
      }
    }
    return status;
  }

private:
  struct Done {
    Ptr<Table const> base;  // held, so that its storage's address names no other table meanwhile
    Ptr<Table> result;
    Status status;
  };
  using Pair = std::pair<TableImplementation const*, TableImplementation const*>;
  struct PairHash {
    std::size_t operator()(Pair const& pair) const noexcept {
      std::hash<void const*> hash;
      return hash(pair.first) * 31 + hash(pair.second);
    }
  };

  // The overlay of the nested table over below (none: a new empty table), made once for each pair.
  Status nestedOnto(Ptr<Table> const& below, Ptr<Table> const& nested, Ptr<Table>& made) {
    TableImplementation const* base = below.isNull() ? nullptr : &Algebra::storage(*below);
    Pair const pair(base, &Algebra::storage(*nested));
    auto const found = done.find(pair);
    if (found != done.end()) {
      made = found->second.result;
      return found->second.status;
    }
    Ptr<Table> const from = below.isNull() ? makePtr<Table>() : below;
    Status const status = onto(Algebra::storage(*from), pair.second, made);
    if (!made.isNull()) done.emplace(pair, Done{from, made, status});
    return status;
  }

  OverlayFlags const flags;
  TableWalk path;
  std::unordered_map<Pair, Done, PairHash> done;
};

}  // namespace

Status TableImplementation::overlay(Ptr<Table const> const& otherTable, Ptr<Table>& result, bool overwriteOnly,
                                    bool overwriteWithBlanks, bool extend) const {
  if (Algebra::holds(result, this)) VX_TABLE_THROW("Result table cannot be same as 'this' table");
  Ptr<Table const> const keep = otherTable;
  Overlay overlay(OverlayFlags{overwriteOnly, overwriteWithBlanks, extend});
  return overlay.onto(*this, keep.isNull() ? nullptr : &Algebra::storage(keep), result);
}

}  // namespace VX
