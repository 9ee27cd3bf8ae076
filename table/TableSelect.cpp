// Select picks indices by key; filter picks data rows by the values under a key. Both set the result
// only once it is complete.
#include <string>
#include <utility>
#include <vector>

#include "table/AlgebraRules.h"
#include "table/FetchAhead.h"
#include "table/TablePlaces.h"
#include "table/TableThrow.h"

namespace VX {

using Index = TableImplementation::Index;

namespace {

// The rows of a table that no earlier row equals in every index (compared from the earlier row's
// side), the key row first, in a new table named "Distinct". Candidates come from the index whose
// cell narrows them most, so rows are not compared with every row kept before them.
Ptr<Table> distinctOf(TableImplementation const& rows) {
  std::size_t const count = rows.indices();
  std::size_t const width = rows.items();
  std::vector<std::size_t> kept{0};
  std::vector<CellBuckets> columns(count);
  for (std::size_t i = 0; i < count; ++i) columns[i].add(rows.at(i, 0), 0);

  for (std::size_t r = 1; r < width; ++r) {
    std::size_t narrowest = 0;
    std::size_t fewest = npos;
    for (std::size_t i = 0; i < count && fewest; ++i) {
      std::size_t seen = 0;
      columns[i].candidates(rows.at(i, r), false, [&](std::size_t) { return ++seen < fewest; });
      if (seen < fewest) {
        fewest = seen;
        narrowest = i;
      }
    }
    bool repeated = false;
    if (count && fewest) {
      columns[narrowest].candidates(rows.at(narrowest, r), false, [&](std::size_t d) {
        if (repeated) return false;
        std::size_t const row = kept[d];
        bool same = true;
        for (std::size_t i = 0; i < count && same; ++i) same = rows.at(i, row).compare(rows.at(i, r), false);
        repeated = same;
        return !same;
      });
    }
    if (repeated) continue;
    for (std::size_t i = 0; i < count; ++i) columns[i].add(rows.at(i, r), kept.size());
    kept.push_back(r);
  }

  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(Str("Distinct"), out);
  out->reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Index cells;
    cells.reserve(kept.size());
    for (std::size_t r : kept) cells.push_back(rows.at(i, r));
    out->appendIndex(std::move(cells));
  }
  return made;
}

}  // namespace

Status TableImplementation::select(Ptr<Table const> const& selectionTable, Ptr<Table>& result, bool includeBlanks,
                                   bool distinct, bool notInSelection) const {
  Ptr<Table const> const keep = selectionTable;
  TableImplementation const& selection = Algebra::storage(keep);
  if (selection.items() > 2)
    VX_TABLE_THROW("Select items must be specified as indices not items in the selection table");

  if (notInSelection) {
    // The keys the selection does not list, rebuilt from their texts, selected in this table's order.
    Ptr<TableImplementation> work;
    Ptr<Table> working = Algebra::newResult(Str(), work);
    KeyIndex listed(selection);
    for (std::size_t i = 0; i < indices(); ++i) {
      Str const text = Algebra::keyText(at(i, 0));
      std::size_t found = listed.find(Cell(text));
      bool const isListed = found != npos && selection.at(found, 0).isA() != EmptyCell;
      if (!isListed && (!text.empty() || includeBlanks)) work->addIndex(Cell(text));
    }
    return select(working, result, includeBlanks, distinct, false);
  }

  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(name(), out);
  std::size_t const width = items();
  KeyIndex keys(*this);
  out->reserve(selection.indices());
  // An index found is padded to the width (one already as wide is shared): counted as each is made.
  std::size_t const held = Algebra::held(*this) + Algebra::held(selection);
  PadBound bound{this, &selection};
  std::size_t padded = 0;
  for (std::size_t k = 0; k < selection.indices(); ++k) {
    Status failure;
    Str const text = Algebra::keyText(selection.at(k, 0), &failure);
    if (!failure.ok()) return failure;
    std::size_t found = keys.find(Cell(text));
    if (found == npos && !includeBlanks) continue;
    Index cells;
    if (found != npos) {
      // The selection's own key, or its item 1 when that renames the index; then W items.
      IndexView const source = index(found);
      Cell const& rename = selection.at(k, 1);
      Cell const& key = rename.empty() ? selection.at(k, 0) : rename;
      if (source.size() == width) {
        out->shareItems(*this, found, key);  // already as wide: the items shared, under the selection's key
        continue;
      }
      padded = TablePlaces::sum(padded, width);
      if (!bound.fits(padded))
        return Status::makeError(TablePlaces::padRefusal(name(), out->indices() + 1, width, held));
      cells.reserve(width);
      cells.insert(cells.end(), source.begin(), source.end());
      cells.resize(width);
      cells[0] = key;
    } else {
      cells.push_back(selection.at(k, 0));
    }
    out->appendIndex(std::move(cells));
  }
  if (distinct) made = distinctOf(*out);
  result = made;
  return Status();
}

namespace {

// The text of vx's own text cell, read in place; null for every other value.
Str const* plainText(Cell const& cell) { return cell.isA() == StringCell ? cell.heldText() : nullptr; }

// One filter step: the rows of source that pass filter index k, below source's key row.
Status filterStep(TableImplementation const& source, TableImplementation const& filters, std::size_t k,
                  bool includeBlanks, bool notInFilter, Ptr<TableImplementation>& out) {
  Status status;
  Str const key = Algebra::keyText(filters.at(k, 0), &status);
  if (!status.ok()) return status;
  std::size_t const tested = source.findIndex(Cell(key));
  std::size_t const width = source.items();
  std::size_t const values = filters.items();
  std::vector<std::size_t> rows;

  rows.push_back(0);  // the key row first
  if (notInFilter) {
    // Texts at precision 0 decide here, so a number and a text that print alike are one value.
    if (tested == npos) {
      rows.reserve(width);
      for (std::size_t r = 1; r < width; ++r) rows.push_back(r);
    } else {
      std::vector<Str> texts;
      texts.reserve(values);
      for (std::size_t c = 1; c < values; ++c) texts.push_back(filters.at(k, c).text());
      TextIds excluded;
      excluded.reserve(texts.size());
      for (Str const& text : texts) excluded.add(text.str());
      Str made;
      for (std::size_t r = 1; r < width; ++r) {
        fetchObject(source.at(tested, r + FetchDistance));
        Str const* text = plainText(source.at(tested, r));
        if (!text) {
          made = source.at(tested, r).text();
          text = &made;
        }
        if (text->empty() && !includeBlanks) continue;
        if (excluded.find(text->str()) != TextIds::Missing) continue;
        rows.push_back(r);
      }
    }
  } else if (tested != npos && values > 1) {
    // Rows come out grouped by value, in the order of the values; a row equal to two values comes
    // out twice.
    std::size_t const valueCount = values - 1;
    std::vector<std::vector<std::size_t>> groups(valueCount);
    IndexView const column = source.index(tested);
    std::size_t const length = column.size();
    Cell const none;
    CellBuckets buckets;
    buckets.reserve(valueCount);
    for (std::size_t c = 0; c < valueCount; ++c) buckets.add(filters.at(k, c + 1), c);
    // Among values without a number, a text is found by its bytes alone.
    bool const byBytes = buckets.textsMeetOnlyTexts();
    std::vector<std::size_t> lastRow(valueCount, 0);
    for (std::size_t r = 1; r < width; ++r) {
      if (r + FetchDistance < length) fetchObject(column[r + FetchDistance]);
      Cell const& cell = r < length ? column[r] : none;
      Str const* text = byBytes ? plainText(cell) : nullptr;
      if (text) {
        buckets.sameText(text->str(), [&](std::size_t c) { groups[c].push_back(r); });
      } else if (valueCount <= 4) {
        for (std::size_t c = 0; c < valueCount; ++c)
          if (cell.compare(filters.at(k, c + 1), false)) groups[c].push_back(r);
      } else {
        buckets.candidates(cell, true, [&](std::size_t c) {
          if (lastRow[c] != r && cell.compare(filters.at(k, c + 1), false)) {
            lastRow[c] = r;
            groups[c].push_back(r);
          }
          return true;
        });
      }
    }
    std::size_t total = rows.size();
    for (auto const& group : groups) total += group.size();
    rows.reserve(total);
    for (auto const& group : groups) rows.insert(rows.end(), group.begin(), group.end());
  }

  // Every index of the result is as long as the rows gathered.
  status = Algebra::padding(source, source.indices(), rows.size(), Algebra::held(source) + Algebra::held(filters));
  if (!status.ok()) return status;
  Ptr<TableImplementation> made = makePtr<TableImplementation>(source.name());
  made->gatherRows(source, rows);
  out = made;
  return Status();
}

}  // namespace

// A filter table without indices changes nothing: the result is left as it was. A filter key
// without a text form stops the filter there with its status, and the result is left as it was.
Status TableImplementation::filter(Ptr<Table const> const& filterTable, Ptr<Table>& result, bool includeBlanks,
                                   bool notInFilter) const {
  Ptr<Table const> const keep = filterTable;
  TableImplementation const& filters = Algebra::storage(keep);
  if (filters.indices() == 0) return Status();
  Ptr<TableImplementation> current;
  for (std::size_t k = 0; k < filters.indices(); ++k) {
    Ptr<TableImplementation> next;
    Status status = filterStep(current.isNull() ? *this : *current, filters, k, includeBlanks, notInFilter, next);
    if (!status.ok()) return status;
    current = next;
  }
  result = makePtr<Table>(current);
  return Status();
}

}  // namespace VX
