// Compare lists every difference between two tables, through nested tables, as rows of a table with
// the indices "Xpath", "Left" and "Right".
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "table/AlgebraRules.h"

namespace VX {

namespace {

enum Side : std::size_t { Left = 1, Right = 2 };
enum Pass { First, Second };

// The keys of one table at one level, read once for both passes. Two keys are the same key when they have
// the same text and kind; an index's turn is how many earlier indices have its key. The k-th index with a
// key meets the k-th index with that key in the other table, so a repeated key meets its own repeat there
// and a table meets itself and its copies.
class Keys {
public:
  explicit Keys(TableImplementation const& table) : table(table), lookup(table) {
    std::size_t const count = table.indices();
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) texts.push_back(Algebra::keyText(table.at(i, 0)));
    if (count <= KeyIndex::ScanLimit) return;  // scanned, as KeyIndex scans
    turns.assign(count, 0);
    next.assign(count, npos);
    chains.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (texts[i].empty()) continue;
      auto [at, made] = chains.try_emplace(keyOf(i), Chain{i, i, i, 0});
      if (made) continue;
      turns[i] = turns[at->second.last] + 1;
      next[at->second.last] = i;
      at->second.last = i;
    }
  }
  Keys(Keys const&) = delete;
  Keys& operator=(Keys const&) = delete;

  // The key text; empty where the key has none (a table) or an empty one.
  Str const& text(std::size_t index) const { return texts[index]; }

  // The index of the other table that index (whose text is not empty) meets: the one with its key at its turn;
  // where the other table has not that key at all, the first index its text finds there (as a keyed read finds
  // a key) at the first turn; else none.
  std::size_t partnerIn(Keys& other, std::size_t index) const {
    std::size_t const turn = turnOf(index);
    bool held = false;
    std::size_t const partner = other.withKey(keyOf(index), turn, held);
    if (partner != npos || held || turn > 0) return partner;
    return other.lookup.find(Cell(texts[index]));
  }

private:
  struct Key {
    std::string_view text;
    CellType kind;
    bool operator==(Key const&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(Key const& key) const noexcept {
      return std::hash<std::string_view>()(key.text) * 31 + static_cast<std::size_t>(key.kind);
    }
  };
  // The indices with one key, linked in order by next, and where the last walk along them stopped.
  struct Chain {
    std::size_t first, last;
    std::size_t at, atTurn;
  };

  Key keyOf(std::size_t index) const { return {texts[index].str(), table.at(index, 0).isA()}; }

  std::size_t turnOf(std::size_t index) const {
    if (!turns.empty()) return turns[index];
    std::size_t turn = 0;
    Key const key = keyOf(index);
    for (std::size_t j = 0; j < index; ++j)
      if (!texts[j].empty() && keyOf(j) == key) ++turn;
    return turn;
  }

  // The index with the key at the turn; npos when none. held tells whether any index has the key. Each key's
  // turns are asked in ascending order, so the walk along its chain goes on from where it stopped.
  std::size_t withKey(Key const& key, std::size_t turn, bool& held) {
    if (turns.empty()) {
      std::size_t seen = 0;
      for (std::size_t j = 0; j < texts.size(); ++j) {
        if (texts[j].empty() || !(keyOf(j) == key)) continue;
        held = true;
        if (seen++ == turn) return j;
      }
      return npos;
    }
    auto found = chains.find(key);
    if (found == chains.end()) return npos;
    held = true;
    Chain& chain = found->second;
    if (turn < chain.atTurn) chain.at = chain.first, chain.atTurn = 0;
    for (; chain.atTurn < turn && chain.at != npos; ++chain.atTurn) chain.at = next[chain.at];
    return chain.atTurn == turn ? chain.at : npos;
  }

  TableImplementation const& table;
  KeyIndex lookup;  // for a key the table has not, what its text finds
  std::vector<Str> texts;
  // Hashed, past KeyIndex::ScanLimit indices: each index's turn, the next index with its key, and the chain of each
  // key.
  std::vector<std::size_t> turns, next;
  std::unordered_map<Key, Chain, KeyHash> chains;
};

class Differences {
public:
  Differences(TableImplementation& out, bool caseless) : out(out), caseless(caseless), missing(Str("missing")) {}

  // Compares a (side a) with b (side b) below prefix: a against b in the first pass and, when that ends OK,
  // b against a in the second. Each table's keys are hashed once for both.
  Status pair(TableImplementation const& a, Side sideA, TableImplementation const& b, Side sideB, Str const& prefix) {
    Keys keysA(a), keysB(b);
    Status status = walk(a, sideA, keysA, b, sideB, keysB, First, prefix);
    if (status.ok()) status = walk(b, sideB, keysB, a, sideA, keysA, Second, prefix);
    return status;
  }

private:
  // Walks a (side a) against b (side b) below prefix. The first pass reports cells that differ and
  // cells b lacks; the second reports only cells b lacks, the rest having been compared already.
  Status walk(TableImplementation const& a, Side sideA, Keys& keysA, TableImplementation const& b, Side sideB,
              Keys& keysB, Pass pass, Str const& prefix) {
    // Each side's own nesting: meeting one of its tables again below itself would never end.
    TableWalkStep stepA(paths[sideA - 1]), stepB(paths[sideB - 1]);
    if (!stepA.enter(&a)) return Status::makeError(stepA.refusal());
    if (!stepB.enter(&b)) return Status::makeError(stepB.refusal());

    std::size_t const widthA = a.items();
    std::size_t const widthB = b.items();
    for (std::size_t i = 0; i < a.indices(); ++i) {
      Str const& key = keysA.text(i);
      // A key with an empty text (or none) pairs by position, and its paths carry no prefix.
      Str indexPath;
      std::size_t partner;
      if (!key.empty()) {
        indexPath.append(prefix).append("/").append(key);
        partner = keysA.partnerIn(keysB, i);
      } else {
        partner = i < b.indices() ? i : npos;
      }
      // Cells both sides hold are compared in the first pass only. Past both indices' own lengths every cell
      // is empty on both sides and alike: the walk costs the cells the indices hold, not the tables' widths.
      std::size_t from = partner != npos && pass == Second ? widthB : 0;
      std::size_t const end = std::min(widthA, std::max(a.length(i), partner != npos ? b.length(partner) : 0));
      for (std::size_t j = from; j < end; ++j) {
        Cell const& ca = a.at(i, j);
        if (partner == npos || j >= widthB) {
          if (!ca.empty()) record(indexPath, j, sideA, ca, missing);
          continue;
        }
        Cell const& cb = b.at(partner, j);
        Cell::TableOf const nestedA = ca.tableOf();
        Cell::TableOf const nestedB = cb.tableOf();
        if (nestedA && nestedB) {
          TableImplementation const& na = Algebra::storage(*nestedA);
          TableImplementation const& nb = Algebra::storage(*nestedB);
          // Cells may share nested tables: a pair found alike once is alike wherever it is met again. A pair
          // that differs is walked again at each path, its differences being listed under each.
          if (alike.count({&na, &nb})) continue;
          if (!walked.insert({&na, &nb}).second && !met.visitAgain()) return Status::makeError(met.refusal());
          Str const cellPath = pathOf(indexPath, j);
          std::size_t const before = out.items();
          if (Status status = pair(na, sideA, nb, sideB, cellPath); !status.ok()) return status;
          if (out.items() == before) {
            alike.insert({&na, &nb});
            alike.insert({&nb, &na});
          }
        } else if (!ca.compare(cb, caseless)) {
          record(indexPath, j, sideA, ca, cb);
        }
      }
    }
    return Status();
  }

  static Str pathOf(Str const& indexPath, std::size_t item) {
    Str path(indexPath);
    path.append("[").append(std::to_string(item)).append("]");
    return path;
  }
  // "Left" always holds this table's cells and "Right" the other's, at every level.
  void record(Str const& indexPath, std::size_t item, Side sideA, Cell const& ca, Cell const& cb) {
    out.append(0, Cell(pathOf(indexPath, item)));
    out.append(sideA, ca);
    out.append(sideA == Left ? Right : Left, cb);
  }

  TableImplementation& out;
  bool caseless;
  Cell const missing;
  TableWalk paths[2];
  TableWalk met;  // counts the pairs walked again
  std::set<std::pair<TableImplementation const*, TableImplementation const*>> alike, walked;
};

}  // namespace

Status TableImplementation::compare(Ptr<Table const> const& otherTable, Ptr<Table>& result, bool caseless) const {
  Ptr<Table const> const keep = otherTable;  // no argument is compared as a table without indices
  TableImplementation const& other = Algebra::storage(keep);
  Str const title = Algebra::joined(name(), other.name());
  Ptr<TableImplementation> out;
  result = Algebra::newResult(title, out);
  out->addIndex(Cell(Str("Xpath")));
  out->addIndex(Cell(Str("Left")));
  out->addIndex(Cell(Str("Right")));

  Differences differences(*out, caseless);
  Status const status = differences.pair(*this, Left, other, Right, Str());
  if (out->items() < 2) {
    Ptr<TableImplementation> none;
    result = Algebra::newResult(title, none);
  }
  return status;
}

}  // namespace VX
