/*
 * Implements the shared rules of the table operations. A missing table or storage reads as one
 * shared empty TableImplementation, so callers need no null checks. padding builds a PadBound,
 * which counts non-empty cells lazily across its tables and resumes where it stopped, so
 * paddedCopy pays for counting only when a result is large. CellBuckets files each entry in
 * ascending per-kind lists as it is added. It builds its date buckets only when a candidates probe
 * first needs them; after that, add keeps them current.
 */
#include "table/AlgebraRules.h"

#include <algorithm>
#include <utility>

#include "date/Date.h"
#include "table/KeptToTheEnd.h"
#include "table/TablePlaces.h"

namespace VX {

namespace {
TableImplementation const& noStorage() noexcept {
  // Made once on first use and shared by every storage call that finds no table.
  static TableImplementation const* const none = detail::keptToTheEnd(new TableImplementation());
  return *none;
}
}  // namespace

TableImplementation const& Algebra::storage(Table const& table) noexcept {
  return table.data.isNull() ? noStorage() : *table.data.get();
}

TableImplementation const& Algebra::storage(Ptr<Table const> const& table) noexcept {
  return table.isNull() ? noStorage() : storage(*table.get());
}

TableImplementation const& Algebra::storage(Ptr<Table> const& table) noexcept {
  return table.isNull() ? noStorage() : storage(*table.get());
}

bool Algebra::holds(Ptr<Table> const& table, TableImplementation const* storage) noexcept {
  return !table.isNull() && table->data.get() == storage;
}

Ptr<Table> Algebra::newResult(Str const& name, Ptr<TableImplementation>& storage) {
  storage = makePtr<TableImplementation>(name);
  return makePtr<Table>(storage);
}

std::size_t Algebra::held(TableImplementation const& table) noexcept {
  std::size_t cells = 0;
  // Sums the real lengths of the indices, keys included, so ragged indices count only the cells
  // they have.
  for (std::size_t i = 0; i < table.indices(); ++i) cells += table.length(i);
  return cells;
}

Status Algebra::padding(TableImplementation const& table, std::size_t indices, std::size_t width, std::size_t held) {
  PadBound bound{&table};
  // A fresh bound over this table alone; fits counts its values only as far as the asked places
  // need.
  if (bound.fits(TablePlaces::of(indices, width))) return Status();
  return Status::makeError(TablePlaces::padRefusal(table.name(), indices, width, held));
}

PadBound::PadBound(std::initializer_list<TableImplementation const*> tables) : tables(tables) {}

bool PadBound::fits(std::size_t places) {
  // Index by index, each read once however often the bound is asked, until the values cover the places.
  while (!TablePlaces::padFits(places, 1, values) && table < tables.size()) {
    TableImplementation const& from = *tables[table];
    // An exhausted table moves the count on to the first index of the next table.
    if (index >= from.indices()) {
      ++table;
      index = 0;
      continue;
    }
    // Each index is read whole before the check runs again, so the count may pass what is needed
    // by up to one index.
    for (Cell const& cell : from.index(index++))
      if (!cell.empty()) ++values;
  }
  // Once every table is counted, the answer is padFits of the full total.
  return TablePlaces::padFits(places, 1, values);
}

Status Algebra::paddedCopy(TableImplementation const& source, TableImplementation& target) {
  // Writing every cell below the width makes each index that wide; with no cell at all, no index.
  std::size_t const width = source.items();
  // A source with no items has no width to pad to, so nothing is appended.
  if (width == 0) return Status();
  std::size_t const count = source.indices();
  // Checked before anything changes, so a refused copy leaves target untouched.
  Status const fits = padding(source, count, width, held(source));
  if (!fits.ok()) return fits;
  target.reserve(target.indices() + count);
  for (std::size_t i = 0; i < count; ++i) {
    IndexView const cells = source.index(i);
    if (cells.size() == width) {
      target.shareIndex(source, i);  // already as wide: shared whole
      continue;
    }
    TableImplementation::Index copy;
    copy.reserve(width);
    copy.insert(copy.end(), cells.begin(), cells.end());
    // resize adds default-made cells up to the width: an index of 2 cells in a width-5 source gets
    // 3 more.
    copy.resize(width);
    target.appendIndex(std::move(copy));
  }
  return Status();
}

Str Algebra::keyText(Cell const& key, Status* failure) {
  Str text;
  Status status = key.keyText(text);
  // On failure the text is empty, and the status, when a pointer is passed, says why.
  if (!status.ok()) text = Str();
  if (failure) *failure = status;
  return text;
}

// Only a text cell can read as "%D": numbers, empty cells and error texts never do.
bool Algebra::marked(Cell const& cell) {
  if (cell.object() == nullptr || cell.isA() != StringCell) return false;
  return *cell.textOf() == "%D";
}

Str Algebra::joined(Str const& a, Str const& b) {
  Str name;
  name.append(a).append(" and ").append(b);
  return name;
}

// ---- CellBuckets ----

int CellBuckets::dayOf(Cell const& cell) {
  Date date;
  cell.get(date).ignore();
  return date.julianDay();
}

void const* CellBuckets::tableOf(Cell const& cell) {
  Cell::TableOf const table = cell.tableOf();
  // A table cell is bucketed by the address of the table it holds, so two cells share a bucket
  // only when they hold the same table object.
  return table ? table->get() : nullptr;
}

void CellBuckets::reserve(std::size_t entries) {
  cells.reserve(entries);
  numbers.reserve(entries);
}

void CellBuckets::put(List& list, std::size_t number) {
  auto n = static_cast<std::uint32_t>(number);
  // Entries usually come in ascending order, so the common case appends. Otherwise a binary search
  // inserts in place, and a number already present is not added again: for the list 1, 4, 9,
  // putting 4 does nothing and putting 6 gives 1, 4, 6, 9.
  if (list.empty() || list.back() < n) {
    list.push_back(n);
    return;
  }
  auto at = std::lower_bound(list.begin(), list.end(), n);
  if (at == list.end() || *at != n) list.insert(at, n);
}

void CellBuckets::add(Cell const& cell, std::size_t number) {
  cells.push_back(cell);
  numbers.push_back(static_cast<std::uint32_t>(number));
  CellType const kind = cell.isA();
  switch (kind) {
    case StringCell:
    case ErrorCell: {
      Str const* text = cell.heldText();
      // A text the cell does not hold itself is copied into readTexts, a deque, so the ids' keys
      // keep pointing at it as more texts are added.
      if (!text) text = &readTexts.emplace_back(*cell.textOf());
      std::uint32_t const id = textIds.add(text->str());
      // A new text gets the next id, equal to the current number of lists, so its list is made
      // here.
      if (id == textLists.size()) textLists.emplace_back();
      put(textLists[id], number);
      if (kind == StringCell) {
        ++textCount;
        // Once the date buckets exist, each new text or number entry joins them too, so they stay
        // complete after buildDays.
        if (daysBuilt) {
          int day = dayOf(cell);
          if (day >= 0) put(textDays[day], number);
        }
      }
      break;
    }
    case NumericCell: {
      double value = cell.number().get();
      // Numbers are keyed by their bit pattern, which lets candidates find neighbours one unit in
      // the last place away by adding or subtracting 1.
      std::uint32_t const id = numberIds.add(std::bit_cast<std::uint64_t>(value));
      if (id == numberLists.size()) numberLists.emplace_back();
      put(numberLists[id], number);
      ++numberCount;
      if (daysBuilt) {
        int day = dayOf(cell);
        if (day >= 0) put(numberDays[day], number);
      }
      break;
    }
    case TableCell: put(tables[tableOf(cell)], number); break;
    // An empty cell goes in emptyKind here and, because its value is empty, in emptyValue below as
    // well.
    case EmptyCell: put(emptyKind, number); break;
    default: break;
  }
  if (cell.empty()) put(emptyValue, number);
}

// Reading dates is slow and only needed where texts meet numbers, so it waits for the first probe
// that needs it.
void CellBuckets::buildDays() {
  // Runs at most once; later adds keep the date buckets current themselves.
  if (daysBuilt) return;
  daysBuilt = true;
  for (std::size_t e = 0; e < cells.size(); ++e) {
    CellType kind = cells[e].isA();
    if (kind != StringCell && kind != NumericCell) continue;
    int day = dayOf(cells[e]);
    if (day < 0) continue;
    // Walks every entry added so far and reads each text or number as a date; entries with no day
    // stay out of the date buckets.
    put(kind == StringCell ? textDays[day] : numberDays[day], numbers[e]);
  }
}

}  // namespace VX
