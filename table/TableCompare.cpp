// Compare lists every difference between two tables, through nested tables, as rows of a table with
// the indices "Xpath", "Left" and "Right".
#include <algorithm>
#include <optional>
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

// The key text of each index of a table at one level, and the index of the other table each meets.
struct Level {
  std::vector<Str> texts;             // empty where the key has none (a table) or an empty one
  std::vector<std::size_t> partners;  // npos where an index meets none: its cells are "missing"
};

// Two keys are the same key when they have the same text and kind.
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

// Pairs the indices of a and b one to one, the same pairs whichever table comes first, for both passes:
// each index meets at most one index, and that one meets it. Read once a level: keys are hashed, not
// searched, past KeyIndex::ScanLimit indices.
class Pairing {
public:
  Pairing(TableImplementation const& a, TableImplementation const& b) : a(a), b(b) {
    read(a, ofA);
    read(b, ofB);
    sameKeys();
    leftOverKeys();
    leftOverPositions();
  }
  Pairing(Pairing const&) = delete;
  Pairing& operator=(Pairing const&) = delete;

  Level const& first() const { return ofA; }
  Level const& second() const { return ofB; }

private:
  static void read(TableImplementation const& table, Level& level) {
    std::size_t const count = table.indices();
    level.texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) level.texts.push_back(Algebra::keyText(table.at(i, 0)));
    level.partners.assign(count, npos);
  }
  static Key keyOf(TableImplementation const& table, Level const& level, std::size_t index) {
    return {level.texts[index].str(), table.at(index, 0).isA()};
  }
  void meet(std::size_t i, std::size_t j) {
    ofA.partners[i] = j;
    ofB.partners[j] = i;
  }

  // The k-th index with a key meets the k-th index with that key in the other table, so a repeated key
  // meets its own repeat there and a table meets itself and its copies.
  void sameKeys() {
    std::size_t const count = b.indices();
    if (count <= KeyIndex::ScanLimit) {
      for (std::size_t i = 0; i < a.indices(); ++i) {
        if (ofA.texts[i].empty()) continue;
        Key const key = keyOf(a, ofA, i);
        for (std::size_t j = 0; j < count; ++j) {
          if (ofB.partners[j] != npos || ofB.texts[j].empty() || !(keyOf(b, ofB, j) == key)) continue;
          meet(i, j);
          break;
        }
      }
      return;
    }
    // b's indices with each key, linked in order by next; each key's head moves on as a's indices meet them.
    std::vector<std::size_t> next(count, npos);
    std::unordered_map<Key, std::size_t, KeyHash> heads;
    heads.reserve(count);
    for (std::size_t j = count; j-- > 0;) {
      if (ofB.texts[j].empty()) continue;
      auto [at, made] = heads.try_emplace(keyOf(b, ofB, j), j);
      if (!made) next[j] = std::exchange(at->second, j);
    }
    for (std::size_t i = 0; i < a.indices(); ++i) {
      if (ofA.texts[i].empty()) continue;
      auto found = heads.find(keyOf(a, ofA, i));
      if (found == heads.end() || found->second == npos) continue;
      meet(i, found->second);
      found->second = next[found->second];
    }
  }

  // The left-over indices of a table whose keys have a text, found by key text as a keyed read finds a key.
  class LeftOver {
  public:
    LeftOver(TableImplementation const& table, Level const& level) : keys(Str()) {
      for (std::size_t i = 0; i < level.partners.size(); ++i) {
        if (level.partners[i] != npos || level.texts[i].empty()) continue;
        numbers.push_back(i);
        keys.addIndex(table.at(i, 0));
      }
    }
    std::vector<std::size_t> const& indices() const { return numbers; }
    // The first of them that the text finds, as its position among them; npos when none.
    std::size_t find(Str const& text) {
      if (!lookup) lookup.emplace(keys);
      return lookup->find(Cell(text));
    }

  private:
    std::vector<std::size_t> numbers;
    TableImplementation keys;
    std::optional<KeyIndex> lookup;
  };

  // An index left over meets the first left-over index of the other table that its key text finds (a number a
  // unit in the last place away, a date and its day number), when that one's key text finds it in turn.
  void leftOverKeys() {
    LeftOver leftA(a, ofA);
    if (leftA.indices().empty()) return;
    LeftOver leftB(b, ofB);
    if (leftB.indices().empty()) return;
    std::vector<std::size_t> foundByB;
    foundByB.reserve(leftB.indices().size());
    for (std::size_t j : leftB.indices()) foundByB.push_back(leftA.find(ofB.texts[j]));
    for (std::size_t k = 0; k < leftA.indices().size(); ++k) {
      std::size_t const i = leftA.indices()[k];
      std::size_t const found = leftB.find(ofA.texts[i]);
      if (found != npos && foundByB[found] == k) meet(i, leftB.indices()[found]);
    }
  }

  // An index left over whose key has no text meets the index of the same number when that one is left over
  // and its key has no text either.
  void leftOverPositions() {
    std::size_t const count = std::min(a.indices(), b.indices());
    for (std::size_t i = 0; i < count; ++i)
      if (ofA.partners[i] == npos && ofB.partners[i] == npos && ofA.texts[i].empty() && ofB.texts[i].empty())
        meet(i, i);
  }

  TableImplementation const& a;
  TableImplementation const& b;
  Level ofA, ofB;
};

class Differences {
public:
  Differences(TableImplementation& out, bool caseless) : out(out), caseless(caseless), missing(Str("missing")) {}

  // Compares a (side a) with b (side b) below prefix: a against b in the first pass and, when that ends OK,
  // b against a in the second. One pairing of their indices serves both.
  Status pair(TableImplementation const& a, Side sideA, TableImplementation const& b, Side sideB, Str const& prefix) {
    Pairing const pairing(a, b);
    Status status = walk(a, sideA, pairing.first(), b, sideB, First, prefix);
    if (status.ok()) status = walk(b, sideB, pairing.second(), a, sideA, Second, prefix);
    return status;
  }

private:
  // Walks a (side a) against b (side b) below prefix, each index of a against its partner in b. The first pass
  // reports cells that differ and cells b lacks; the second reports only cells b lacks, the rest having been
  // compared already.
  Status walk(TableImplementation const& a, Side sideA, Level const& levelA, TableImplementation const& b, Side sideB,
              Pass pass, Str const& prefix) {
    // Each side's own nesting: meeting one of its tables again below itself would never end.
    TableWalkStep stepA(paths[sideA - 1]), stepB(paths[sideB - 1]);
    if (!stepA.enter(&a)) return Status::makeError(stepA.refusal());
    if (!stepB.enter(&b)) return Status::makeError(stepB.refusal());

    std::size_t const widthA = a.items();
    std::size_t const widthB = b.items();
    for (std::size_t i = 0; i < a.indices(); ++i) {
      Str const& key = levelA.texts[i];
      // The paths of a key with an empty text (or none) carry no prefix.
      Str indexPath;
      if (!key.empty()) indexPath.append(prefix).append("/").append(key);
      std::size_t const partner = levelA.partners[i];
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
