// Transpose turns rows into indices; sort reorders the data rows by the values under one or more
// keys, one stable pass per key from the last key to the first.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "table/AlgebraRules.h"
#include "table/SortRanks.h"

namespace VX {

using Index = TableImplementation::Index;

Status TableImplementation::transpose(Ptr<Table>& result) const {
  std::size_t const width = items();
  std::size_t const count = indices();
  Status const fits = Algebra::padding(*this, count, width, Algebra::held(*this));
  if (!fits.ok()) return fits;
  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(name(), out);
  // Row j of this table is index j of the result: cells j * count to (j + 1) * count - 1, all in one block.
  Index rows(width * count);
  for (std::size_t i = 0; i < count; ++i) {
    IndexView const cells = index(i);
    for (std::size_t j = 0; j < cells.size(); ++j) rows[j * count + i] = cells[j];
  }
  out->appendIndices(std::move(rows), count);
  result = made;
  return Status();
}

namespace {

// The distinct values of a column, ordered by Cell::operator< in a balanced tree. The order is not
// consistent across kinds, so the tree never assumes it is: a value is looked up along one path from
// the root, and rebalancing only moves nodes, never compares them.
class ValueTree {
public:
  // The node on v's path whose value is equivalent to v (neither less than the other); otherwise,
  // when insert is set, a new node for v, else -1.
  int place(Cell const& v, bool insert, bool& made) {
    made = false;
    int found = -1;
    root = descend(root, v, insert, found, made);
    return found;
  }
  Cell const& value(int node) const { return *nodes[node].value; }
  std::size_t size() const { return nodes.size(); }
  // Node numbers from the smallest value up.
  void inOrder(std::vector<int>& out) const {
    out.clear();
    out.reserve(nodes.size());
    std::vector<int> stack;
    int at = root;
    while (at >= 0 || !stack.empty()) {
      for (; at >= 0; at = nodes[at].left) stack.push_back(at);
      at = stack.back();
      stack.pop_back();
      out.push_back(at);
      at = nodes[at].right;
    }
  }

private:
  struct Node {
    Cell const* value;
    int left = -1;
    int right = -1;
    int height = 1;
  };

  int height(int node) const { return node < 0 ? 0 : nodes[node].height; }
  void update(int node) {
    int l = height(nodes[node].left), r = height(nodes[node].right);
    nodes[node].height = 1 + (l > r ? l : r);
  }
  int rotateRight(int node) {
    int pivot = nodes[node].left;
    nodes[node].left = nodes[pivot].right;
    nodes[pivot].right = node;
    update(node);
    update(pivot);
    return pivot;
  }
  int rotateLeft(int node) {
    int pivot = nodes[node].right;
    nodes[node].right = nodes[pivot].left;
    nodes[pivot].left = node;
    update(node);
    update(pivot);
    return pivot;
  }
  int balance(int node) {
    update(node);
    int lean = height(nodes[node].left) - height(nodes[node].right);
    if (lean > 1) {
      if (height(nodes[nodes[node].left].left) < height(nodes[nodes[node].left].right))
        nodes[node].left = rotateLeft(nodes[node].left);
      return rotateRight(node);
    }
    if (lean < -1) {
      if (height(nodes[nodes[node].right].right) < height(nodes[nodes[node].right].left))
        nodes[node].right = rotateRight(nodes[node].right);
      return rotateLeft(node);
    }
    return node;
  }
  int descend(int node, Cell const& v, bool insert, int& found, bool& made) {
    if (node < 0) {
      if (!insert) return node;
      nodes.push_back(Node{&v});
      found = static_cast<int>(nodes.size() - 1);
      made = true;
      return found;
    }
    Cell const& here = *nodes[node].value;
    if (v < here) {
      int child = descend(nodes[node].left, v, insert, found, made);
      nodes[node].left = child;
    } else if (here < v) {
      int child = descend(nodes[node].right, v, insert, found, made);
      nodes[node].right = child;
    } else {
      found = node;
      return node;
    }
    return made ? balance(node) : node;
  }

  std::vector<Node> nodes;
  int root = -1;
};

// Moves each row to the one collected value it equals, as a filter by the collected values would
// place it; a row that equals none or several (empty values of different kinds, numbers a unit in
// the last place apart) stays with the value it was collected under.
template <class ValueAt>
void groupByEquality(ValueTree const& tree, ValueAt const& valueAt, std::vector<int>& group) {
  CellBuckets values;
  values.reserve(tree.size());
  for (std::size_t n = 0; n < tree.size(); ++n) values.add(tree.value(static_cast<int>(n)), n);
  for (std::size_t p = 1; p < group.size(); ++p) {
    Cell const& v = valueAt(p);
    int only = -1;
    bool several = false;
    values.candidates(v, true, [&](std::size_t n) {
      if (several) return false;
      int const node = static_cast<int>(n);
      if (node != only && v.compare(tree.value(node), false)) {
        if (only < 0)
          only = node;
        else
          several = true;
      }
      return true;
    });
    if (only >= 0 && !several) group[p] = only;
  }
}

using Rows = RowArray<std::size_t>;

// Puts the data rows of order (order[0] is the key row) in the order of their ranks (rank[r] for row
// r), the rows of one rank keeping their order. When identity is set, order holds the rows in turn.
void placeByRank(Rows& order, bool identity, RowArray<std::uint32_t> const& rank, std::size_t ranks) {
  std::size_t const rows = order.size();
  RowArray<std::size_t> start(ranks + 1, 0);
  for (std::size_t r = 1; r < rows; ++r) ++start[rank[r] + 1];
  start[0] = 1;
  for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  if (identity) {
    for (std::size_t r = 1; r < rows; ++r) order[start[rank[r]]++] = r;
    return;
  }
  Rows sorted(rows);
  sorted[0] = order[0];
  for (std::size_t p = 1; p < rows; ++p) sorted[start[rank[order[p]]]++] = order[p];
  order.swap(sorted);
}

// One pass over a column of any kinds: reorders the data rows of order by the values of index tested,
// each row in exactly one group. Groups keep the rows' order.
void sortPass(TableImplementation const& table, std::size_t tested, Rows& order, bool ascending) {
  std::size_t const rows = order.size();
  IndexView const column = table.index(tested);
  Cell const none;
  auto valueAt = [&](std::size_t p) -> Cell const& { return order[p] < column.size() ? column[order[p]] : none; };

  ValueTree tree;
  std::vector<int> group(rows, -1);
  int firstEmpty = -1;
  for (std::size_t p = 1; p < rows; ++p) {
    Cell const& v = valueAt(p);
    bool const empty = v.empty();
    bool made = false;
    // Only the first empty value is collected; later ones join it unless they meet an equivalent.
    int node = tree.place(v, !(empty && firstEmpty >= 0), made);
    if (node < 0) node = firstEmpty;
    if (made && empty) firstEmpty = node;
    group[p] = node;
  }

  groupByEquality(tree, valueAt, group);
  std::vector<int> sequence;
  tree.inOrder(sequence);
  std::vector<std::uint32_t> rankOfNode(tree.size());
  for (std::size_t s = 0; s < sequence.size(); ++s)
    rankOfNode[sequence[s]] = static_cast<std::uint32_t>(ascending ? s : sequence.size() - 1 - s);
  RowArray<std::uint32_t> rank(rows, 0);
  for (std::size_t p = 1; p < rows; ++p) rank[order[p]] = rankOfNode[group[p]];
  placeByRank(order, false, rank, tree.size());
}

// The passes of consecutive keys over plain columns, placed at once: their ranks are combined into one
// rank a row, an earlier key's rank weighing more, as long as the combined ranks stay few.
class PlainPasses {
public:
  explicit PlainPasses(std::size_t rows) : most(std::max<std::size_t>(rows, std::size_t(1) << 16)) {}

  // Adds the ranks of a key that orders before the keys added so far; they may be taken.
  void add(RowArray<std::uint32_t>& rank, std::uint32_t count, Rows& order, bool& identity) {
    if (count < 2) return;  // one value: the pass keeps the order
    if (ranks > 1 && ranks * count <= most) {
      auto const weight = static_cast<std::uint32_t>(ranks);
      for (std::size_t r = 1; r < combined.size(); ++r) combined[r] += rank[r] * weight;
      ranks *= count;
      return;
    }
    place(order, identity);
    combined.swap(rank);
    ranks = count;
  }
  // Places the rows by the keys added so far.
  void place(Rows& order, bool& identity) {
    if (ranks > 1) {
      placeByRank(order, identity, combined, ranks);
      identity = false;
    }
    ranks = 1;
    combined = RowArray<std::uint32_t>();
  }

private:
  std::size_t const most;  // the combined ranks at most: their counts take no more room than a row each
  std::size_t ranks = 1;
  RowArray<std::uint32_t> combined;
};

// Looks a sort name up as a pass sees its table: after the first pass, an index that held no cell
// holds an empty key.
std::size_t findSortKey(TableImplementation const& table, Cell const& probe, bool padded) {
  if (!padded) return table.findIndex(probe);
  Cell const none;
  for (std::size_t i = 0; i < table.indices(); ++i)
    if ((table.length(i) ? table.at(i, 0) : none).compare(probe, false)) return i;
  return npos;
}

}  // namespace

Status TableImplementation::sort(Ptr<Table const> const& keysTable, Ptr<Table>& result, bool ascending) const {
  Ptr<Table const> const keep = keysTable;
  TableImplementation const& keys = Algebra::storage(keep);
  // Every index of the result is as long as the rows it sorts.
  Status status = Algebra::padding(*this, indices(), items(), Algebra::held(*this));
  if (!status.ok()) return status;
  status = Status::makeError("Sort key not found");

  // One index per name in every layout of the keys table: a column of names, or a row of keys.
  Ptr<Table> names;
  keys.transpose(names).ignore();
  if (keys.indices() > 1 && keys.items() == 1) {
    Ptr<Table> again;
    Algebra::storage(names).transpose(again).ignore();
    names = again;
  }
  TableImplementation const& list = Algebra::storage(names);

  // The passes reorder row numbers; the table is built once, for the last pass that succeeded.
  Rows order(items());
  std::iota(order.begin(), order.end(), std::size_t(0));
  bool identity = true;
  PlainPasses plain(order.size());
  bool sorted = false;
  for (std::size_t i = list.indices(); i-- > 0;) {
    Status text;
    Str const key = Algebra::keyText(list.at(i, 0), &text);
    if (!text.ok()) continue;  // a name without a text form is skipped
    std::size_t const tested = key.empty() ? npos : findSortKey(*this, Cell(key), sorted);
    if (tested == npos) {
      status = Status::makeError("Key not found");
      break;
    }
    RowArray<std::uint32_t> rank;
    std::uint32_t count = 0;
    if (plainRanks(*this, tested, order.size(), ascending, rank, count)) {
      plain.add(rank, count, order, identity);
    } else {
      plain.place(order, identity);
      sortPass(*this, tested, order, ascending);
      identity = false;
    }
    status = Status();
    sorted = true;
  }
  if (!sorted) return status;
  plain.place(order, identity);

  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(name(), out);
  out->gatherRows(*this, order);
  result = made;
  return status;
}

}  // namespace VX
