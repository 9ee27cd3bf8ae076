// Transpose turns rows into indices; sort reorders the data rows by the values under one or more
// keys, one stable pass per key from the last key to the first.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "table/AlgebraRules.h"
#include "table/CellForms.h"

namespace VX {

using Index = TableImplementation::Index;

Status TableImplementation::transpose(Ptr<Table>& result) const {
  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(name(), out);
  std::size_t const width = items();
  std::size_t const count = indices();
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

// Puts the data rows of order into their groups, the groups in the order of their ranks, each
// group keeping the rows' order.
void placeByRank(std::vector<std::size_t>& order, std::vector<int> const& group, std::vector<std::size_t> const& rank) {
  std::vector<std::size_t> start(rank.size() + 1, 0);
  for (std::size_t p = 1; p < order.size(); ++p) ++start[rank[group[p]] + 1];
  for (std::size_t s = 1; s < start.size(); ++s) start[s] += start[s - 1];
  std::vector<std::size_t> sorted(order.size());
  sorted[0] = order[0];
  for (std::size_t p = 1; p < order.size(); ++p) sorted[1 + start[rank[group[p]]]++] = order[p];
  order.swap(sorted);
}

template <class Value>
using PlainHash = std::conditional_t<std::is_same_v<Value, std::string_view>, TextHash, std::hash<Value>>;

// A column of only texts, or only valid numbers, groups as the tree would group it by hashing its
// plain values: there equivalence is equality, the order of distinct values is a strict weak one, and
// every row equals only the value of its own group (for numbers, unless two values are a unit in the
// last place apart: false is returned and the general pass runs).
template <class Value, class Read>
bool sortPlain(std::vector<std::size_t>& order, bool ascending, Read read) {
  // The values are read row by row, in the order the index holds them, and only then taken in the
  // order of the pass: reading cells in the pass's order would reach their objects at random.
  std::unordered_map<Value, int, PlainHash<Value>> ids;
  std::vector<Value> distinct;
  std::vector<int> idOfRow(order.size(), -1);
  for (std::size_t r = 1; r < order.size(); ++r) {
    Value value = read(r);
    if constexpr (std::is_same_v<Value, double>) {
      if (value == 0.0) value = 0.0;  // both zeros are one value
    }
    auto [at, fresh] = ids.try_emplace(value, static_cast<int>(distinct.size()));
    if (fresh) distinct.push_back(value);
    idOfRow[r] = at->second;
  }
  std::vector<int> group(order.size(), -1);
  for (std::size_t p = 1; p < order.size(); ++p) group[p] = idOfRow[order[p]];
  std::vector<std::size_t> byValue(distinct.size());
  std::iota(byValue.begin(), byValue.end(), std::size_t(0));
  std::sort(byValue.begin(), byValue.end(), [&](std::size_t a, std::size_t b) { return distinct[a] < distinct[b]; });
  if constexpr (std::is_same_v<Value, double>) {
    for (std::size_t s = 1; s < byValue.size(); ++s)
      if (cellforms::numbersEqual(distinct[byValue[s - 1]], distinct[byValue[s]])) return false;
  }
  std::vector<std::size_t> rank(distinct.size());
  for (std::size_t s = 0; s < byValue.size(); ++s) rank[byValue[s]] = ascending ? s : byValue.size() - 1 - s;
  placeByRank(order, group, rank);
  return true;
}

// One pass: reorders the data rows of order (order[0] is the key row) by the values of index tested,
// each row in exactly one group. Groups keep the rows' order.
void sortPass(TableImplementation const& table, std::size_t tested, std::vector<std::size_t>& order, bool ascending) {
  std::size_t const rows = order.size();
  IndexView const column = table.index(tested);
  Cell const none;
  auto valueAt = [&](std::size_t p) -> Cell const& { return order[p] < column.size() ? column[order[p]] : none; };

  // The data rows are those of order from position 1 on: every row but the key row, each once.
  bool texts = column.size() >= rows, numbers = texts;
  for (std::size_t r = 1; r < rows && (texts || numbers); ++r) {
    Cell const& cell = column[r];
    CellType const kind = cell.isA();
    texts = texts && kind == StringCell;
    numbers = numbers && kind == NumericCell && !cell.empty();
  }
  if (texts) {
    sortPlain<std::string_view>(order, ascending, [&](std::size_t r) {
      return std::string_view(static_cast<CellString const*>(column[r].object())->getText().str());
    });
    return;
  }
  if (numbers && sortPlain<double>(order, ascending, [&](std::size_t r) { return column[r].number().value; })) return;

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
  std::vector<std::size_t> rank(tree.size());
  for (std::size_t s = 0; s < sequence.size(); ++s) rank[sequence[s]] = ascending ? s : sequence.size() - 1 - s;
  placeByRank(order, group, rank);
}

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
  Status status = Status::makeError("Sort key not found");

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
  std::vector<std::size_t> order(items());
  std::iota(order.begin(), order.end(), std::size_t(0));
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
    sortPass(*this, tested, order, ascending);
    status = Status();
    sorted = true;
  }
  if (!sorted) return status;

  Ptr<TableImplementation> out;
  Ptr<Table> made = Algebra::newResult(name(), out);
  out->gatherRows(*this, order);
  result = made;
  return status;
}

}  // namespace VX
