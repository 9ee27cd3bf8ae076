// Algebra results that take their sources' cells without counting a share of each (Append, Select under a new
// key, Sort and Filter): each stays apart from its sources when either changes, and outlives them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

namespace {

constexpr std::size_t rows = 150;

// K: the row's number; T: texts of 7 values; N: a nested table every 10th row; S: 100 rows only. Built whole,
// as readers build tables: no reference into it was ever handed out, so results may share its cells.
Ptr<Table> sample() {
  std::vector<TableImplementation::Index> indices(4);
  indices[0].push_back(text("K"));
  indices[1].push_back(text("T"));
  indices[2].push_back(text("N"));
  indices[3].push_back(text("S"));
  for (std::size_t r = 1; r <= rows; ++r) {
    indices[0].push_back(Cell(double(r)));
    indices[1].push_back(text(("t" + std::to_string(r % 7)).c_str()));
    indices[2].push_back(r % 10 == 0 ? Cell(make(("n" + std::to_string(r)).c_str(), {{text("x")}})) : Cell());
    if (r <= 100) indices[3].push_back(text(("s" + std::to_string(r)).c_str()));
  }
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("Sample"));
  for (TableImplementation::Index& index : indices) storage->appendIndex(std::move(index));
  return makePtr<Table>(storage);
}

// A cell read without changing the table (a write access would give the index a block of its own, and lend it).
Cell const& shared(Ptr<Table> const& table, std::size_t i, std::size_t j) {
  return static_cast<Table const&>(*table).at(i, j);
}

// A cell as show() gives it, read so.
std::string shown(Ptr<Table> const& table, std::size_t i, std::size_t j) { return show(shared(table, i, j)); }

// Every cell, row by row, as show() gives it.
std::vector<std::string> cellsOf(Table const& table) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table.indices(); ++i)
    for (std::size_t j = 0; j < table.items(); ++j) out.push_back(show(table.at(i, j)));
  return out;
}

// A value of another module's making that counts those alive: what tables keep, told from outside them.
class Counted final : public CellImplementation {
public:
  static inline std::size_t alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
  bool compare(Ptr<CellImplementation> const& other, bool) const override { return other.get() == this; }
  Ptr<CellImplementation> clone() const override { return makePtr<Counted>(); }
  std::ostream& display(std::ostream& out) const override { return out << "counted"; }
  CellType isA() const override { return StringCell; }
  bool empty() const override { return false; }
  Status get(Str& value, int) const override {
    value = Str("counted");
    return Status();
  }
  bool lessThan(Ptr<CellImplementation> const& other) const override { return this < other.get(); }
};

}  // namespace

TEST(SharedRuns, AppendedRowsStayApartFromTheirSources) {
  Ptr<Table> source = sample();
  std::vector<std::string> const before = cellsOf(*source);
  Ptr<Table> twice;
  ASSERT_TRUE(source->append(source, twice, true, false).ok());
  ASSERT_EQ(twice->items(), 2 * rows + 1);
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 1; j <= rows; ++j) {
      EXPECT_EQ(shown(twice, i, j), shown(source, i, j)) << i << "," << j;
      EXPECT_EQ(shown(twice, i, rows + j), shown(source, i, j)) << i << "," << rows + j;
    }

  // Changes to the result, in either source's rows, its key and past its end, leave the source as it was.
  twice->at(1, 2) = text("first");
  twice->at(1, rows + 2) = text("second");
  twice->at(3, 0) = text("S2");
  twice->at(3, 2 * rows + 5) = text("past");
  EXPECT_EQ(cellsOf(*source), before);
  EXPECT_EQ(shown(twice, 1, 2), "first");
  EXPECT_EQ(shown(twice, 1, rows + 2), "second");
  EXPECT_EQ(shown(twice, 1, rows + 3), shown(source, 1, 3));
  EXPECT_EQ(shown(twice, 3, 2 * rows + 5), "past");

  // And changes to the source leave the result.
  source->at(1, 9) = text("changed");
  EXPECT_EQ(shown(twice, 1, 9), "t2");
  EXPECT_EQ(shown(twice, 1, rows + 9), "t2");
}

TEST(SharedRuns, RepeatedAppendsKeepEveryRow) {
  Ptr<Table> source = sample();
  Ptr<Table> grown = source;
  std::size_t const times = 12;  // more pieces than an index keeps apart
  for (std::size_t k = 0; k < times; ++k) {
    Ptr<Table> next;
    ASSERT_TRUE(grown->append(source, next, true, false).ok());
    grown = next;
  }
  ASSERT_EQ(grown->items(), (times + 1) * rows + 1);
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 1; j < grown->items(); ++j)
      ASSERT_EQ(shown(grown, i, j), shown(source, i, (j - 1) % rows + 1)) << i << "," << j;
  grown->at(0, grown->items() - 1) = Cell(-1.0);
  EXPECT_EQ(shown(source, 0, rows), show(Cell(double(rows))));
}

TEST(SharedRuns, RenamedSelectionStaysApartFromItsSource) {
  Ptr<Table> source = sample();
  Ptr<Table> selected;
  ASSERT_TRUE(
      source->select(make("Sel", {{text("T"), text("Renamed")}, {text("S")}}), selected, false, false, false).ok());
  ASSERT_EQ(selected->indices(), 2u);
  EXPECT_EQ(shown(selected, 0, 0), "Renamed");
  EXPECT_EQ(shown(selected, 1, 0), "S");
  EXPECT_EQ(shown(selected, 1, rows), "~");  // S padded to the width
  for (std::size_t j = 1; j <= rows; ++j) EXPECT_EQ(shown(selected, 0, j), shown(source, 1, j));
  selected->at(0, 4) = text("changed");
  EXPECT_EQ(shown(source, 1, 0), "T");
  EXPECT_EQ(shown(source, 1, 4), "t4");
}

TEST(SharedRuns, ReorderedTablesOutliveTheirSources) {
  Ptr<Table> source = sample();
  Cell const held = shared(source, 1, 10);  // a share of one text, which must outlive every table below
  Ptr<Table> sorted, filtered, again;
  ASSERT_TRUE(source->sort(make("Keys", {{text("T")}}), sorted, true).ok());
  source = Ptr<Table>();  // the sorted table alone keeps the cells now

  ASSERT_EQ(sorted->items(), rows + 1);
  // Its cells lie side by side in the new order, so reading it walks memory in turn, as any table's read does.
  Table const& reading = *sorted;
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 2; j <= rows; ++j) ASSERT_EQ(&reading.at(i, j), &reading.at(i, j - 1) + 1) << i << " " << j;
  std::vector<std::size_t> seen(7, 0);
  for (std::size_t j = 1; j <= rows; ++j) {
    std::string const t = shown(sorted, 1, j);
    if (j > 1) {
      EXPECT_LE(shown(sorted, 1, j - 1), t);
    }
    ++seen[t[1] - '0'];
    std::size_t const r = static_cast<std::size_t>(std::stod(shown(sorted, 0, j)));
    EXPECT_EQ(t, "t" + std::to_string(r % 7));
    EXPECT_EQ(shown(sorted, 2, j), r % 10 == 0 ? "{n" + std::to_string(r) + "}" : "~");
    EXPECT_EQ(shown(sorted, 3, j), r <= 100 ? "s" + std::to_string(r) : "~");
  }
  for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(seen[v], rows / 7 + (v >= 1 && v <= rows % 7)) << v;

  // Results of the reordered table, and a change to it, reach the same cells.
  ASSERT_TRUE(sorted
                  ->filter(make("F", {{text("T"), text("t1"), text("t2"), text("t3"), text("t4"), text("t5")}}),
                           filtered, false, false)
                  .ok());
  ASSERT_TRUE(sorted->sort(make("Keys", {{text("K")}}), again, false).ok());
  Ptr<Table> twice;
  ASSERT_TRUE(sorted->append(sorted, twice, true, false).ok());
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 1; j <= rows; ++j) ASSERT_EQ(shown(twice, i, rows + j), shown(sorted, i, j));
  sorted->at(1, 1) = text("changed");
  EXPECT_EQ(shown(again, 1, 1), "t3");                   // row 150, first in descending order
  EXPECT_EQ(filtered->items(), 1 + 5 * (rows / 7) + 3);  // t1, t2 and t3 once more
  EXPECT_EQ(shown(filtered, 1, 1), "t1");
  sorted = Ptr<Table>();
  again = Ptr<Table>();
  EXPECT_EQ(shown(filtered, 1, filtered->items() - 1), "t5");
  // The filtered rows were copied from the reordered table; a filter of them reads those copies in place.
  Ptr<Table> refiltered;
  ASSERT_TRUE(
      filtered->filter(make("F", {{text("T"), text("t1"), text("t2"), text("t3")}}), refiltered, false, false).ok());
  filtered = Ptr<Table>();
  ASSERT_EQ(refiltered->items(), 1 + 3 * (rows / 7 + 1));
  for (std::size_t j = 1; j < refiltered->items(); ++j) {
    std::size_t const r = static_cast<std::size_t>(std::stod(shown(refiltered, 0, j)));
    EXPECT_EQ(shown(refiltered, 1, j), "t" + std::to_string(r % 7));
    EXPECT_EQ(shown(refiltered, 3, j), r <= 100 ? "s" + std::to_string(r) : "~");
  }
  refiltered = Ptr<Table>();
  EXPECT_EQ(show(held), "t3");
}

// Results the algebra writes cell by cell keep no reference to a cell, so their indices are shared in turn, as
// those of a table built whole: a Merge with nothing takes each index that is as wide as the table whole.
TEST(SharedRuns, ResultsWrittenCellByCellAreSharedInTurn) {
  Ptr<Table> const source =
      make("S", {{text("K"), text("a"), text("b"), text("c")}, {text("V"), text("x"), text("y"), text("z")}});
  // W as wide as source, V narrower: a merge or overlay writes V's cells into source's V one by one.
  Ptr<Table> const narrow = make("N", {{text("W"), text("1"), text("2"), text("3")}, {text("V"), text("v")}});
  Ptr<Table> const twice = make("R", {{text("V"), text("p")}, {text("V"), text("q")}});  // V's row written again
  Ptr<Table> const numbers = make("M", {{Cell(1.0), Cell(2.0), Cell(3.0)}, {Cell(4.0), Cell(5.0), Cell(6.0)}});
  struct Case {
    char const* name;
    std::function<Status(Ptr<Table>&)> call;
  } const cases[] = {
      {"merge", [&](Ptr<Table>& r) { return source->merge(narrow, r, true); }},
      {"append", [&](Ptr<Table>& r) { return source->append(twice, r, true, false); }},
      {"overlay", [&](Ptr<Table>& r) { return source->overlay(narrow, r, false, false, true); }},
      {"template", [&](Ptr<Table>& r) { return numbers->makeTemplate(numbers, r); }},
      {"compare", [&](Ptr<Table>& r) { return source->compare(narrow, r, false); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<Table> result, again;
    ASSERT_TRUE(c.call(result).ok());
    ASSERT_TRUE(result->merge(Ptr<Table const>(), again, false).ok());
    Table const& written = *result;
    std::size_t wide = 0;
    for (std::size_t i = 0; i < written.indices(); ++i) {
      if (written.storage()->length(i) != written.items()) continue;
      ++wide;
      EXPECT_EQ(&shared(again, i, 1), &written.at(i, 1)) << i;
    }
    EXPECT_GE(wide, 1u);
  }
}

TEST(SharedRuns, TransposedIndicesChangeOneByOne) {
  Ptr<Table> source = sample();
  Ptr<Table> turned, back;
  ASSERT_TRUE(source->transpose(turned).ok());
  ASSERT_EQ(turned->indices(), rows + 1);
  turned->at(5, 1) = text("changed");
  turned->at(6, 4) = text("grown");
  EXPECT_EQ(shown(turned, 5, 1), "changed");
  EXPECT_EQ(shown(turned, 4, 1), "t4");
  EXPECT_EQ(shown(turned, 6, 1), "t6");
  EXPECT_EQ(shown(turned, 6, 4), "grown");
  EXPECT_EQ(shown(turned, 7, 4), "~");
  turned->at(5, 1) = text("t5");
  ASSERT_TRUE(turned->transpose(back).ok());
  ASSERT_EQ(back->indices(), 5u);  // the grown index made a fifth row
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j <= rows; ++j) EXPECT_EQ(shown(back, i, j), shown(source, i, j)) << i << "," << j;
}

// Filters of filters, each keeping a sixteenth of its rows: once the tables before it are dropped, a result holds
// about its own cells, never the whole of the first source's.
TEST(SharedRuns, AFilterOfAFilterKeepsAboutItsOwnCells) {
  constexpr std::size_t last = 16 * 16 * 100;  // rows 0 to last
  std::size_t const before = Counted::alive;
  Ptr<Table> source;
  {
    std::vector<TableImplementation::Index> indices(3);
    indices[0].push_back(text("A"));
    indices[1].push_back(text("B"));
    indices[2].push_back(text("V"));
    for (std::size_t r = 0; r <= last; ++r) {
      indices[0].push_back(Cell(double(r % 16)));
      indices[1].push_back(Cell(double(r / 16 % 16)));
      indices[2].push_back(Cell(Ptr<CellImplementation>(makePtr<Counted>())));
    }
    Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("Source"));
    for (TableImplementation::Index& index : indices) storage->appendIndex(std::move(index));
    source = makePtr<Table>(storage);
  }
  ASSERT_EQ(Counted::alive - before, last + 1);

  Ptr<Table> once, twice;
  ASSERT_TRUE(source->filter(make("F", {{text("A"), Cell(0.0)}}), once, false, false).ok());
  ASSERT_EQ(once->items(), 1 + last / 16 + 1);
  source = Ptr<Table>();
  EXPECT_LE(Counted::alive - before, 16 * (once->items() - 1));
  ASSERT_TRUE(once->filter(make("F", {{text("B"), Cell(0.0)}}), twice, false, false).ok());
  once = Ptr<Table>();
  ASSERT_EQ(twice->items(), 1 + last / 256 + 1);
  EXPECT_EQ(Counted::alive - before, last / 256 + 1);
  for (std::size_t j = 1; j < twice->items(); ++j) {
    EXPECT_EQ(shown(twice, 0, j), "0");
    EXPECT_EQ(shown(twice, 1, j), "0");
    EXPECT_EQ(shown(twice, 2, j), "counted");
  }
  twice = Ptr<Table>();
  EXPECT_EQ(Counted::alive, before);
}

// What gatherRows requires, checked in debug builds: plain copies of the keys, which change in place, or of the
// gathering table's own cells, which move as it grows, would outlive their values.
TEST(SharedRunsDeathTest, AGatherRefusesRowsAndSourcesItsCopiesCouldOutlive) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#else
  Ptr<Table> source = sample();
  std::vector<std::size_t> order{0};  // as a sort gathers: the keys, then the rows in their new order
  for (std::size_t r = rows; r >= 1; --r) order.push_back(r);
  std::vector<std::size_t> keysAgain = order, keysLater(order.begin() + 1, order.end());
  keysAgain[70] = 0;
  keysLater.push_back(0);
  Ptr<TableImplementation> made = makePtr<TableImplementation>(Str("Made"));
  made->gatherRows(*source->storage(), order);
  EXPECT_EQ(show(static_cast<TableImplementation const&>(*made).at(1, 1)), shown(source, 1, rows));
  EXPECT_DEATH(makePtr<TableImplementation>()->gatherRows(*source->storage(), keysAgain), "rows\\[0\\] == 0");
  EXPECT_DEATH(makePtr<TableImplementation>()->gatherRows(*source->storage(), keysLater), "rows\\[0\\] == 0");
  EXPECT_DEATH(made->gatherRows(*made, order), "&source != this");
#endif
}

namespace {

// A table built by store, which lends nothing: K the row numbers, then three indices of one text value at every
// row. The shares of that value tell how a result took each index: a borrowed index takes plain copies (no
// share), a copied one a share a row.
struct Lending {
  Ptr<CellImplementation> value = makePtr<CellString>(Str("v"));
  Ptr<Table> source = makePtr<Table>(Str("Lending"));

  explicit Lending(std::size_t last) {
    source->store(0, 0, text("K"));
    for (std::size_t i = 1; i <= 3; ++i) source->store(i, 0, text(("N" + std::to_string(i)).c_str()));
    for (std::size_t j = 1; j <= rows; ++j) {
      source->store(0, j, Cell(double(j)));
      for (std::size_t i = 1; i < 3; ++i) source->store(i, j, Cell(value));
    }
    for (std::size_t j = 1; j <= last; ++j) source->store(3, j, Cell(value));
  }
  // The result of a descending sort on K.
  Ptr<Table> sorted() const {
    Ptr<Table> result;
    EXPECT_TRUE(source->sort(make("Keys", {{text("K")}}), result, false).ok());
    return result;
  }
};

}  // namespace

// A reference from at() keeps its index from being shared only while the index's cells lie where it points:
// once appends have moved them, a sort borrows that index as it borrows the others.
TEST(SharedRuns, ALendEndsWhenTheIndexMoves) {
  Lending table(1);
  table.source->at(3, 1);  // lends index 3, whose one item lies in a block of its own
  for (std::size_t j = 2; j <= rows; ++j) table.source->store(3, j, Cell(table.value));  // moves it
  std::uint32_t const before = table.value.useCount();
  Ptr<Table> result = table.sorted();
  ASSERT_EQ(result->items(), rows + 1);
  EXPECT_EQ(table.value.useCount(), before) << "every index borrowed";
  EXPECT_EQ(shown(result, 3, 1), "v");
}

// at(), a store into the same block (its cells stay where they lie), a sort, then a write through the
// reference: the index was still lent, so the sort copied it, and the write leaves the result as it was.
TEST(SharedRuns, AResultStaysItselfAfterAWriteThroughALentReference) {
  Lending table(rows);
  Cell& lent = table.source->at(3, rows);  // the row a descending sort puts first
  lent = text("own");                      // a value no other cell holds
  table.source->store(3, 1, Cell(table.value));
  std::uint32_t const before = table.value.useCount();
  Ptr<Table> result = table.sorted();
  EXPECT_EQ(table.value.useCount(), before + rows - 1) << "index 3 copied, a share a row; the others borrowed";
  lent = text("changed");  // releases "own" but for the result's share
  EXPECT_EQ(shown(table.source, 3, rows), "changed");
  EXPECT_EQ(shown(result, 3, 1), "own");
}
