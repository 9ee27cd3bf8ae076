/*
 * Gathers one table block's values by key and plans how far its new indices grow. Values go
 * straight into the table's own indices, or into the gathered ones in added, which the destructor
 * hands over. held and room count what is filled and reserved, so LengthPlan can bound each
 * reservation by the cells the rest of the stream can hold.
 */
#include "plugins/protocols/taggedxml/TaggedXMLKeys.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/Str.h"

namespace VX::taggedxml {

// With 300 bytes left, the stream holds at most 100 cells; with 40 already reserved, 60 more may
// be.
std::size_t LengthPlan::spare(std::size_t held, std::size_t room) const noexcept {
  std::size_t const total = scanner.size(), at = scanner.position();
  std::size_t const bound = total == 0 ? held : total > at ? (total - at) / MinimumCellText : 0;
  return bound > room ? bound - room : 0;
}

void LengthPlan::plan(std::size_t length, std::size_t indices) {
  // Cleared first so that full makes the plan only once, even when this call ends without one.
  planner = nullptr;
  std::size_t const at = scanner.position();
  if (at <= start || scanner.size() <= at) return;
  double const rows = double(length);
  double const left = double(scanner.size() - at);
  // Example: 5000 rows read over 100000 bytes, with 300000 left, give 5000 × 4 × 17/16 = 21250;
  // the bound for 2 indices, 5000 + 300000/6 = 55000, leaves 21250.
  double const estimate = rows * (1.0 + left / double(at - start)) * (1.0 + 1.0 / 16);
  double const bound = rows + left / (double(MinimumCellText) * double(indices));
  planned = static_cast<std::size_t>(std::min(estimate, bound));
}

Keys::Keys(Table& table, bool made, Scanner const& scanner, bool plans)
    : table(table), base(table.indices()), made(made), lengths(scanner, plans) {
  for (std::size_t i = 0; i < base; ++i) {
    Cell const& key = static_cast<Table const&>(table).at(i, 0);
    Str text;
    // Table keys and keys without a text form are never found by key.
    if (key.isA() == TableCell || !key.keyText(text).ok()) continue;
    remember(i, text.str(), key.isA() == StringCell && text.empty());
  }
}

Keys::~Keys() {
  if (made && base == 0) {
    // A plan that promised more rows than came leaves no more room than growing would have.
    for (TableImplementation::Index& cells : added)
      if (cells.capacity() / 2 > cells.size()) cells.shrink_to_fit();
    TableImplementation::fill(table, std::move(added));
    return;
  }
  for (std::size_t k = 0; k < added.size(); ++k) {
    TableImplementation::Index& cells = added[k];
    if (cells.empty()) continue;  // made by a later index's growth
    std::size_t const index = base + k;
    for (std::size_t j = cells.size(); j-- > 0;) table.store(index, j, std::move(cells[j]));  // grown once
  }
}

Cell const& Keys::appendNumbered(std::size_t index, Cell&& value) {
  // The key this index was found by stops leading to it, so find cannot return an index whose key
  // is now empty.
  if (index < owners.size() && owners[index]) {
    auto found = keyed.find(*owners[index]);
    if (found != keyed.end() && found->second == index) keyed.erase(found);
    owners[index] = nullptr;
  }
  if (index < base) {
    table.store(index, 0, Cell(Str()));
  } else {
    // Indices between the last gathered one and this one come into being without cells.
    if (index >= count()) added.resize(index + 1 - base);
    TableImplementation::Index& cells = added[index - base];
    if (cells.empty())
      store(cells, Cell(Str()));
    else
      cells[0] = Cell(Str());
  }
  emptyKeyed.insert(index);
  return push(index, std::move(value));
}

void Keys::addIndex(std::string_view key, std::size_t& index) {
  index = count();
  TableImplementation::Index& cells = added.emplace_back();
  // Indices are mostly as long as each other: one begun after the first has grown gets its length.
  if (added.size() > 1) reserve(cells, std::max(lengths.length(), added.front().size()));
  store(cells, Cell(Str(key.data(), key.size())));
  remember(index, std::string(key), key.empty());
}

void Keys::reserve(TableImplementation::Index& cells, std::size_t length) {
  if (length <= cells.capacity()) return;
  std::size_t const more = std::min(length - cells.capacity(), lengths.spare(held, room));
  if (more == 0) return;
  std::size_t const before = cells.capacity() - cells.size();
  try {
    cells.reserve(cells.capacity() + more);
  } catch (std::bad_alloc const&) {
    lengths.drop();  // the plan was too hopeful: the index grows as it fills
    return;
  }
  room = room - before + (cells.capacity() - cells.size());
}

void Keys::remember(std::size_t index, std::string key, bool emptyText) {
  if (emptyText) {
    emptyKeyed.insert(index);
    return;
  }
  if (key.empty()) return;
  auto [entry, fresh] = keyed.emplace(std::move(key), index);
  // A later index whose key is already held is never found by it: the first index of a key takes
  // its values.
  if (!fresh) return;
  if (owners.size() <= index) owners.resize(index + 1, nullptr);
  // Map node keys stay in place when the map rehashes, so this pointer holds until the entry is
  // erased.
  owners[index] = &entry->first;
}

}  // namespace VX::taggedxml
