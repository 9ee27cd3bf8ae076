/*
 * TableWalk follows a depth-first walk through nested tables and refuses when it meets a storage
 * already on its path, when the path reaches MaxDepth, or after more than MaxVisits repeat
 * meetings. TablePathCount weighs what a form that spells out every path would write. It weighs
 * each storage once per role and keeps the result with its height, so repeat meetings are looked
 * up rather than walked again. What each storage holds is added once, and every sum saturates at
 * SIZE_MAX. Its refusal texts compare the weight against what the distinct tables, each written
 * once, would write.
 */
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

// The first meeting inserts and passes; each later one spends one of the MaxVisits repeat
// meetings.
bool TableWalk::visit(TableImplementation const* storage) { return visited.insert(storage).second || visitAgain(); }

bool TableWalk::visitAgain() {
  // The check comes before the increment, so the 65537th repeat meeting is the first one refused.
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

constexpr auto plus = TablePathCount::sum;
// The product saturates instead of wrapping: with b = 2 and a > SIZE_MAX / 2 the result is
// SIZE_MAX. With b = 0 the result is 0.
std::size_t times(std::size_t a, std::size_t b) { return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b; }

}  // namespace

char const* const TablePathCount::Shared = "; a table held by many cells is written out at each of them";
char const* const TablePathCount::SharedText = "; a text held by many cells is written out at each of them";

bool TablePathCount::shared(Cell const& cell) {
  // A share of the object is one holder more.
  return cell.object() && cell.implementationShare().useCount() > 2;
}

bool TablePathCount::Own::textMetBefore(Cell const& cell, std::size_t& length) {
  if (texts.empty() || !shared(cell)) return false;
  auto const found = texts.find(cell.object());
  if (found == texts.end()) return false;
  length = found->second;
  // The cell counts as held but adds no text bytes, because the text's length was held at its
  // first meeting. Its written length goes to again, which feeds againBytes.
  holds(0);
  again = sum(again, length);
  return true;
}

void TablePathCount::Own::holdsText(Cell const& cell, std::size_t textLength, std::size_t length) {
  holds(textLength);
  if (shared(cell)) texts.emplace(cell.object(), length);
}

Str TablePathCount::text(std::size_t count) {
  Str digits(std::to_string(count));
  // SIZE_MAX is where every saturated sum ends up, so a count that reached it may stand for any
  // larger one.
  if (count == SIZE_MAX) digits.append(" or more");
  return digits;
}

std::size_t TablePathCount::byteBound(std::size_t held) noexcept {
  return std::max(times(held, ByteBoundMultiple), ByteBoundFloor);
}

Str TablePathCount::bytesRefusal(Weight const& weight) const {
  Str refusal = Str("it would write ") + text(weight.bytes) + " bytes, more than the " + text(byteBound(heldBytes)) +
                " a table holding " + text(heldBytes) + " bytes may write";
  std::size_t const bound = byteBound(heldBytes);
  // Shared is appended when the distinct tables, each written once, fit the bound. SharedText is
  // appended when they fit once the bytes of repeated shared texts are also taken out. For
  // example, with a bound of 100, onceBytes 150 and againBytes 60, the result is 90, so SharedText
  // is appended. The min keeps the subtraction from wrapping.
  if (onceBytes <= bound)
    refusal.append(Shared);
  else if (onceBytes - std::min(againBytes, onceBytes) <= bound)
    refusal.append(SharedText);
  return refusal;
}

Str TablePathCount::cellsRefusal(std::size_t cells, std::size_t most) const {
  Str refusal = Str("it would write ") + text(cells) + " cells, more than the " + text(most) +
                " a save in this form holds, from a table holding " + text(heldCells) + " cells";
  if (onceCells <= most) refusal.append(Shared);
  return refusal;
}

bool TablePathCount::count(Table const& table, int role, Weight& total) {
  // Weighed first with room for what each text and number may take (and, where the form allows, the saved
  // table's texts unread); only a save that passes the bound that way is weighed again exactly.
  counted = table.storage();
  for (bool const exactly : {false, true}) {
    exact = exactly;
    // Saved texts are left unread only in the rough pass; the exact pass reads every text.
    left = leaving && !exactly;
    path.clear();
    // All state is reset so that the exact pass does not add to the rough one.
    for (auto& byRole : known) byRole.clear();
    holding.clear();
    texts.clear();
    heldBytes = heldCells = onceBytes = onceCells = againBytes = 0;
    Weighed weighed{{}, 0};
    if (!count(table, role, 1, weighed)) return false;
    total = weighed.total;
    // Without its texts the save must stay within the multiple itself: the floor does not carry them.
    if (left ? total.bytes <= times(heldBytes, ByteBoundMultiple) : withinBytes(total)) break;
  }
  return true;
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
    // A known table met at depth d with height h has its deepest path end at level d - 1 + h. For
    // example, with d = 999, h = 3 and maxDepth 1000, that gives 1001, so the count fails.
    if (depth - 1 + found->second.height > maxDepth) return fail(TableWalk::TooDeep);
    out = found->second;
    return true;
  }
  if (depth > maxDepth) return fail(TableWalk::TooDeep);
  std::vector<Part> parts;
  Own own(exact, left && storage == counted, texts);
  weigh(table, role, own, parts);
  // holding is keyed by storage, not role, so a table weighed in several roles adds what it holds
  // only once.
  if (holding.insert(storage).second) {
    heldBytes = plus(heldBytes, own.held());
    heldCells = plus(heldCells, own.cellsHeld());
  }
  onceBytes = plus(onceBytes, own.written().bytes);
  onceCells = plus(onceCells, own.written().cells);
  againBytes = plus(againBytes, own.writtenAgain());
  Weighed mine{own.written(), 1};
  path.push_back(storage);
  for (Part const& part : parts) {
    Weighed inner{{}, 0};
    if (!count(*part.table, part.role, depth + 1, inner)) return false;
    mine.total.cells = plus(mine.total.cells, inner.total.cells);
    mine.total.bytes = plus(mine.total.bytes, inner.total.bytes);
    // A table's height is one more than the height of its tallest part.
    mine.height = std::max(mine.height, inner.height + 1);
  }
  path.pop_back();
  seen.emplace(storage, mine);
  out = mine;
  return true;
}

}  // namespace VX
