#include "dataservices/propertyservice/PropertyMerge.h"

#include <unordered_map>

#include "dataservices/propertyservice/ServiceCells.h"
#include "table/Table.h"
#include "table/TableCopy.h"
#include "table/TableImplementation.h"

namespace VX {

namespace {

std::string keyOf(Table const& table, std::size_t index) { return table.at(index, 0).text().str(); }

}  // namespace

PropertyMerge::PropertyMerge(Ptr<Table> const& base) : m_base(base) {}

std::unordered_set<std::string> const& PropertyMerge::valuesOf(Set& set) {
  auto [entry, made] = set.values.try_emplace(set.firstKey);
  auto& [values, done] = entry->second;
  auto take = [&values, &key = set.firstKey](Table const& table, std::vector<std::size_t> const* rows) {
    std::size_t const index = table.storage()->findIndex(Str(key));
    if (index == npos) return;
    if (rows) {
      for (std::size_t r : *rows) values.insert(table.at(index, r).text().str());
    } else {
      for (std::size_t r = 1; r < table.items(); ++r) values.insert(table.at(index, r).text().str());
    }
  };
  if (made) take(*set.base, nullptr);
  for (; done < set.fragments.size(); ++done) take(*set.fragments[done].set, &set.fragments[done].rows);
  return values;
}

void PropertyMerge::add(Ptr<Table> const& referenced) {
  if (referenced.isNull()) return;
  Table const& theirs = *referenced;
  for (std::size_t k = 0; k < theirs.indices(); ++k) {
    Ptr<Table> theirSet;
    if (!theirs.at(k, 1).get(theirSet).ok() || theirSet.isNull()) continue;
    std::string const key = keyOf(theirs, k);
    auto found = m_sets.find(key);
    if (found == m_sets.end()) {
      Ptr<Table> mine = m_base.isNull() ? Ptr<Table>() : service::tableAt(*m_base, Str(key));
      bool const whole = mine.isNull();
      Set set;
      set.base = whole ? theirSet : mine;  // shared, as the table added may not change
      set.whole = whole;
      Table const& first = *set.base;
      set.width = first.items();
      set.firstKey = first.indices() ? keyOf(first, 0) : std::string();
      set.name = first.name().str();
      m_order.push_back(key);
      found = m_sets.emplace(key, std::move(set)).first;
      if (whole) continue;  // a set the base lacks is taken whole
    }
    Set& set = found->second;
    if (set.width == 0) continue;  // nothing to tell the rows apart by: the set stays as it is
    Table const& their = *theirSet;
    Fragment fragment{theirSet, {}};
    std::size_t const tested = their.storage()->findIndex(Str(set.firstKey));
    if (tested == npos) {
      // Without that key every row is taken.
      for (std::size_t r = 1; r < their.items(); ++r) fragment.rows.push_back(r);
    } else {
      // Texts at precision 0 decide, so a number and a text that print alike are one value; rows without one
      // are left out.
      std::unordered_set<std::string> const& present = valuesOf(set);
      for (std::size_t r = 1; r < their.items(); ++r) {
        std::string text = their.at(tested, r).text().str();
        if (!text.empty() && !present.count(text)) fragment.rows.push_back(r);
      }
    }
    set.width += fragment.rows.size();
    if (their.indices()) set.firstKey = keyOf(their, 0);
    set.name.append(" and ").append(their.name().str());
    set.fragments.push_back(std::move(fragment));
  }
}

Ptr<Table> PropertyMerge::build(Set const& set) const {
  if (set.fragments.empty()) return set.base;
  Ptr<Table> out = makePtr<Table>(Str(set.name));
  Table& merged = *out;
  std::unordered_map<std::string, std::size_t> indices;
  // The indices of the last table read first, then each key that an earlier one adds.
  auto indexOf = [&](Table const& from, std::size_t i) {
    std::string key = keyOf(from, i);
    auto [entry, made] = indices.try_emplace(std::move(key), merged.indices());
    if (made) merged.at(npos, 0) = from.at(i, 0);
    return entry->second;
  };
  // Each index is read to its own length, past which its cells are empty and not stored: the merge costs the
  // cells the sets hold, not their indices times their widths.
  std::size_t offset = 1;
  for (auto fragment = set.fragments.rbegin(); fragment != set.fragments.rend(); ++fragment) {
    Table const& from = *fragment->set;
    std::vector<std::size_t> const& rows = fragment->rows;  // rising
    for (std::size_t i = 0; i < from.indices(); ++i) {
      std::size_t const target = indexOf(from, i);
      std::size_t const length = from.storage()->length(i);
      for (std::size_t p = 0; p < rows.size() && rows[p] < length; ++p)
        if (Cell const& cell = from.at(i, rows[p]); !cell.empty()) merged.at(target, offset + p, cell);
    }
    offset += rows.size();
  }
  Table const& base = *set.base;
  for (std::size_t i = 0; i < base.indices(); ++i) {
    std::size_t const target = indexOf(base, i);
    for (std::size_t r = 1; r < base.storage()->length(i); ++r)
      if (Cell const& cell = base.at(i, r); !cell.empty()) merged.at(target, offset + r - 1, cell);
  }
  return out;
}

Ptr<Table> PropertyMerge::result() const {
  if (m_base.isNull()) return Ptr<Table>();
  Ptr<Table> out = VX::deepCopy(*m_base);
  // The base's sets that took no rows are in the copy already.
  for (std::string const& key : m_order)
    if (Set const& set = m_sets.at(key); set.whole || !set.fragments.empty()) out->at(Str(key), 1) = Cell(build(set));
  return out;
}

}  // namespace VX
