#include "table/TableWalk.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX {

char const* const TableWalk::Recurs = "Table contains itself";
char const* const TableWalk::TooDeep = "Tables nested deeper than 1000 levels";
static_assert(TableWalk::MaxDepth == 1000, "TooDeep names the bound");
char const* const TableWalk::TooMany = "Nested tables met again more than 65536 times in one walk";
static_assert(TableWalk::MaxVisits == 65536, "TooMany names the bound");

bool TableWalk::enter(TableImplementation const* storage) {
  if (contains(storage)) {
    refused = Recurs;
    return false;
  }
  if (path.size() >= MaxDepth) {
    refused = TooDeep;
    return false;
  }
  path.push_back(storage);
  return true;
}

bool TableWalk::enter(Table const& table) { return enter(table.storage()); }

bool TableWalk::visit(TableImplementation const* storage) { return visited.insert(storage).second || visitAgain(); }

bool TableWalk::visitAgain() {
  if (visits >= MaxVisits) {
    refused = TooMany;
    return false;
  }
  ++visits;
  return true;
}

// The way down is at most MaxDepth long, so a linear search stays cheap.
bool TableWalk::contains(TableImplementation const* storage) const {
  return std::find(path.begin(), path.end(), storage) != path.end();
}

namespace {

std::size_t plus(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }
std::size_t times(std::size_t a, std::size_t b) { return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b; }

// The lengths of the texts in an index's cells.
std::size_t textLengths(IndexView index) {
  std::size_t lengths = 0;
  for (Cell const& cell : index) {
    CellType const kind = cell.isA();  // told by the cell itself, without its object
    if ((kind != StringCell && kind != ErrorCell) || cell.empty()) continue;
    // vx's own texts are read where they lie; another maker's only through their text.
    if (Str const* text = cell.heldText())
      lengths = plus(lengths, text->size());
    else
      lengths = plus(lengths, cell.textOf()->size());
  }
  return lengths;
}

// The lengths of the texts in table's cells.
std::size_t textLengths(Table const& table) {
  std::size_t lengths = 0;
  for (std::size_t i = 0; i < table.indices(); ++i) lengths = plus(lengths, textLengths(table.storage()->index(i)));
  return lengths;
}

}  // namespace

Str TablePathCount::text(std::size_t count) {
  Str digits(std::to_string(count));
  if (count == SIZE_MAX) digits.append(" or more");
  return digits;
}

std::size_t TablePathCount::byteBound(std::size_t held) noexcept {
  return std::max(times(held, ByteBoundMultiple), ByteBoundFloor);
}

Str TablePathCount::bytesRefusal(Weight const& weight) const {
  return Str("it would write ") + text(weight.bytes) + " bytes, more than the " + text(byteBound(heldBytes)) +
         " a table holding " + text(heldBytes) + " bytes may write";
}

bool TablePathCount::count(Table const& table, int role, Weight& total) {
  Weighed weighed{{}, 0};
  path.clear();
  counted = table.storage();
  if (!count(table, role, 1, weighed)) return false;
  total = weighed.total;
  if (total.bytes > times(heldBytes, ByteBoundMultiple)) {
    std::size_t const texts = textLengths(table);
    total.bytes = plus(total.bytes, texts);
    heldBytes = plus(heldBytes, texts);
  }
  return true;
}

std::size_t TablePathCount::ownBytes(Table const& table) {
  auto [at, added] = own.try_emplace(table.storage(), 0);
  if (!added) return at->second;
  std::size_t held = 0, keys = 0;
  TableImplementation const& storage = *table.storage();
  std::size_t const items = table.items();
  for (std::size_t i = 0; i < table.indices(); ++i) {
    IndexView const index = storage.index(i);
    held = plus(held, times(index.size(), CellBytes));
    if (table.storage() != counted) held = plus(held, textLengths(index));
    if (index.empty()) continue;
    if (Cell::TextOf key = index[0].textOf()) keys = plus(keys, times(key->size(), items - 1));
  }
  at->second = plus(held, keys);
  heldBytes = plus(heldBytes, held);
  return at->second;
}

// depth: the level table is written at. A table weighed before is taken from known, its height telling
// whether its paths still fit below depth.
bool TablePathCount::count(Table const& table, int role, int depth, Weighed& out) {
  TableImplementation const* const storage = table.storage();
  auto fail = [&](char const* why) {
    refused = why;
    failedAt = table.name();
    return false;
  };
  if (std::find(path.begin(), path.end(), storage) != path.end()) return fail(TableWalk::Recurs);
  auto& seen = known[role];
  if (auto found = seen.find(storage); found != seen.end()) {
    if (depth - 1 + found->second.height > maxDepth) return fail(TableWalk::TooDeep);
    out = found->second;
    return true;
  }
  if (depth > maxDepth) return fail(TableWalk::TooDeep);
  std::vector<Part> parts;
  Weighed mine{{weigh(table, role, parts), ownBytes(table)}, 1};
  path.push_back(storage);
  for (Part const& part : parts) {
    if (!part.table) continue;  // a table cell that gives no table: the form writes an empty one
    Weighed inner{{}, 0};
    if (!count(*part.table, part.role, depth + 1, inner)) return false;
    mine.total.cells = plus(mine.total.cells, inner.total.cells);
    mine.total.bytes = plus(mine.total.bytes, inner.total.bytes);
    mine.height = std::max(mine.height, inner.height + 1);
  }
  path.pop_back();
  seen.emplace(storage, mine);
  out = mine;
  return true;
}

}  // namespace VX
