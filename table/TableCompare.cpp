// Compare lists every difference between two tables, through nested tables, as rows of a table with
// the indices "Xpath", "Left" and "Right".
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "table/AlgebraRules.h"

namespace VX {

namespace {

enum Side : std::size_t { Left = 1, Right = 2 };
enum Pass { First, Second };

class Differences {
public:
  Differences(TableImplementation& out, bool caseless) : out(out), caseless(caseless), missing(Str("missing")) {}

  // Walks a (side a) against b (side b) below prefix. The first pass reports cells that differ and
  // cells b lacks; the second reports only cells b lacks, the rest having been compared already.
  Status walk(TableImplementation const& a, Side sideA, TableImplementation const& b, Side sideB, Pass pass,
              Str const& prefix) {
    // Each side's own nesting: meeting one of its tables again below itself would never end.
    TableWalkStep stepA(paths[sideA - 1]), stepB(paths[sideB - 1]);
    if (!stepA.enter(&a)) return Status::makeError(stepA.refusal());
    if (!stepB.enter(&b)) return Status::makeError(stepB.refusal());

    KeyIndex partners(b);
    std::size_t const widthA = a.items();
    std::size_t const widthB = b.items();
    for (std::size_t i = 0; i < a.indices(); ++i) {
      Status text;
      Str const key = Algebra::keyText(a.at(i, 0), &text);
      // A key with an empty text (or none) pairs by position, and its paths carry no prefix.
      Str indexPath;
      std::size_t partner;
      if (text.ok() && !key.empty()) {
        indexPath.append(prefix).append("/").append(key);
        partner = partners.find(Cell(key));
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
          Status status = walk(na, sideA, nb, sideB, First, cellPath);
          if (status.ok()) status = walk(nb, sideB, na, sideA, Second, cellPath);
          if (!status.ok()) return status;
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

private:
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
  Status status = differences.walk(*this, Left, other, Right, First, Str());
  if (status.ok()) status = differences.walk(other, Right, *this, Left, Second, Str());
  if (out->items() < 2) {
    Ptr<TableImplementation> none;
    result = Algebra::newResult(title, none);
  }
  return status;
}

}  // namespace VX
