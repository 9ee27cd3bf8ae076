// Cells sharing nested tables level after level: the walks that only read take each table, or each pair of
// tables, once; deepCopy copies each once, keeping the sharing; those that must show or copy a table again at
// every path stop at TableWalk::MaxVisits.
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "table/Except.h"
#include "table/Table.h"
#include "table/TableCopy.h"
#include "table/TableWalk.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/SharedTables.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::tableIn;
using VX::test::textOf;

namespace {

// levels tables "C" above bottom, each holding the one below at item 1 of its index "c".
Ptr<Table> chain(Ptr<Table> bottom, std::size_t levels) {
  for (std::size_t level = 0; level < levels; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("C"));
    outer->at(Str("c"), 1) = Cell(bottom);
    bottom = outer;
  }
  return bottom;
}

// Levels enough that a walk taking every path would never end.
constexpr int Levels = 40;

// Counts what is written and keeps the end of it.
class Tail : public std::streambuf {
public:
  std::size_t written = 0;
  std::string last;

protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) keep(char(c));
    return c;
  }
  std::streamsize xsputn(char const* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) keep(s[i]);
    return n;
  }

private:
  void keep(char c) {
    ++written;
    last.push_back(c);
    if (last.size() > 4096) last.erase(0, 2048);
  }
};

TEST(TableSharing, ReadingWalksTakeEachTableOnce) {
  Ptr<Table> const table = test::doubling(Levels);
  Ptr<Table> const twin = test::doubling(Levels);  // alike, sharing no storage with table
  EXPECT_TRUE(table->check());

  for (Ptr<Table> const& other : {table, twin}) {
    Ptr<Table> differences;
    Status status = table->compare(other, differences, false);
    EXPECT_TRUE(status.ok()) << status.message(true).str();
    EXPECT_TRUE(differences.isNull() || differences->items() < 2);
    EXPECT_TRUE(table->match(other, true));
  }
}

TEST(TableSharing, WalksThatRepeatStopAtTheirBound) {
  std::string const tooMany = "Nested tables met again more than 65536 times in one walk";
  int const levels = 20;  // paths enough to pass the bound, short enough to list quickly
  auto cloned = [](Ptr<Table> const& table) {
    try {
      table->clone();
      return std::string();
    } catch (Except const& e) {
      return e.report.message(false).str();
    }
  };

  // Leaves that differ: every path is a difference, listed under its own path.
  Ptr<Table> const ones = test::doubling(levels, 1.0);
  Ptr<Table> const twos = test::doubling(levels, 2.0);
  Ptr<Table> differences;
  Status status = ones->compare(twos, differences, false);
  EXPECT_EQ(status.message(false).str(), tooMany);
  EXPECT_FALSE(ones->match(twos, false));
  // Below the bound every path is listed.
  status = test::doubling(4, 1.0)->compare(test::doubling(4, 2.0), differences, false);
  ASSERT_TRUE(status.ok()) << status.message(true).str();
  EXPECT_EQ(differences->items(), std::size_t(1 + 16));

  // Every cell shows its table under a number of its own, so a table shared level after level is shown at
  // every path until the bound stops the display.
  for (int const depth : {levels, Levels}) {
    Tail tail;
    std::ostream out(&tail);
    test::doubling(depth)->display(out, -1);
    EXPECT_NE(tail.last.find("#Err: " + tooMany + "\n"), std::string::npos) << depth;
    EXPECT_NE(tail.last.find("Table - L" + std::to_string(depth) + "\nIndex 0 <a> `Table 0' `Table 1' \n"),
              std::string::npos)
        << tail.last;
    EXPECT_LT(tail.written, std::size_t(64) << 20);
  }

  // One table under two different tables at each level is shown under both.
  Ptr<Table> crossed = test::doubling(0);
  for (int level = 1; level <= levels; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("X"));
    for (std::size_t item : {1, 2}) {
      Ptr<Table> wrapper = makePtr<Table>(Str("W"));
      wrapper->at(Str("w"), 1) = Cell(crossed);
      outer->at(Str("a"), item) = Cell(wrapper);
    }
    crossed = outer;
  }
  EXPECT_TRUE(crossed->check());
  Tail tail;
  std::ostream out(&tail);
  crossed->display(out, -1);
  EXPECT_NE(tail.last.find("#Err: " + tooMany + "\n"), std::string::npos);
  EXPECT_NE(tail.last.find("Table - X\nIndex 0 <a> `Table 0' `Table 1' \n"), std::string::npos) << tail.last;
  EXPECT_LT(tail.written, std::size_t(64) << 20);

  // A clone gives every cell a copy of its own: 15 levels meet tables again 65519 times, 16 levels 131054 times.
  Ptr<Table> const honest = test::doubling(15);
  Ptr<Table> copy;
  ASSERT_NO_THROW(copy = honest->clone());
  EXPECT_NE(tableIn(copy->get(Str("a"), 1)).get(), tableIn(copy->get(Str("a"), 2)).get());
  EXPECT_EQ(cloned(test::doubling(16)), tooMany);
  EXPECT_EQ(cloned(crossed), tooMany);
  // Far past the bound, within a small address space: the clone stops before it costs much.
  std::string refusal;
  bool ranOut = false;
  {
    VX::testing::AddressLimit limit(std::size_t(256) << 20);
    try {
      refusal = cloned(test::doubling(Levels));
    } catch (std::bad_alloc const&) {
      ranOut = true;
    }
  }
  EXPECT_FALSE(ranOut);
  EXPECT_EQ(refusal, tooMany);
}

TEST(TableSharing, DeepCopyCopiesEachTableOnce) {
  Ptr<Table> const source = test::doubling(Levels);
  Ptr<Table> copy;
  {
    // 41 tables: a copy at every path would take 2^40 of them.
    VX::testing::AddressLimit limit(std::size_t(64) << 20);
    ASSERT_NO_THROW(copy = deepCopy(*source));
  }
  // Level by level the copy holds one table in both cells, as the source does, and none of the source's.
  Ptr<Table> level = copy, sourceLevel = source;
  for (int depth = Levels; depth > 0; --depth) {
    EXPECT_EQ(level->name(), Str("L" + std::to_string(depth)));
    Ptr<Table> const first = tableIn(level->get(Str("a"), 1));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.get(), tableIn(level->get(Str("a"), 2)).get());
    Ptr<Table> const sourceFirst = tableIn(sourceLevel->get(Str("a"), 1));
    EXPECT_NE(first->storage(), sourceFirst->storage());
    level = first;
    sourceLevel = sourceFirst;
  }
  EXPECT_EQ(textOf(level->get(Str("v"), 1)), "1");

  // Independent of the source: a write to either shows at every path of its own, never in the other.
  level->at(Str("v"), 1) = Cell(2.0);
  EXPECT_EQ(textOf(sourceLevel->get(Str("v"), 1)), "1");
  sourceLevel->at(Str("v"), 1) = Cell(3.0);
  EXPECT_EQ(textOf(level->get(Str("v"), 1)), "2");
  Ptr<Table> viaSecond = copy;
  for (int depth = Levels; depth > 0; --depth) viaSecond = tableIn(viaSecond->get(Str("a"), 2));
  EXPECT_EQ(textOf(viaSecond->get(Str("v"), 1)), "2");
}

TEST(TableSharing, DeepCopyKeepsSharedStoragesAndAttributes) {
  // Two handles on one storage, and two tables whose attributes are one storage holding a table.
  Ptr<TableImplementation> const storage = makePtr<TableImplementation>(Str("S"));
  storage->store(0, 0, Cell(Str("k")));
  Ptr<Table> const first = makePtr<Table>(storage), second = makePtr<Table>(storage);
  Ptr<Table> const attributes = makePtr<Table>(Str("Attributes"));
  attributes->at(Str("Held"), 1) = Cell(first);
  Ptr<Table> const left = makePtr<Table>(Str("Left")), right = makePtr<Table>(Str("Right"));
  left->setAttributes(attributes);
  right->setAttributes(attributes);
  Table source(Str("Top"));
  source.at(Str("a"), 1) = Cell(first);
  source.at(Str("a"), 2) = Cell(second);
  source.at(Str("b"), 1) = Cell(left);
  source.at(Str("b"), 2) = Cell(right);

  Ptr<Table> const copy = deepCopy(source);
  Ptr<Table> const firstCopy = tableIn(copy->get(Str("a"), 1)), secondCopy = tableIn(copy->get(Str("a"), 2));
  EXPECT_NE(firstCopy.get(), secondCopy.get());  // two handles still
  EXPECT_EQ(firstCopy->storage(), secondCopy->storage());
  EXPECT_NE(firstCopy->storage(), storage.get());
  Ptr<Table> const leftCopy = tableIn(copy->get(Str("b"), 1)), rightCopy = tableIn(copy->get(Str("b"), 2));
  Cell held;
  leftCopy->getAttribute(Str("Held"), held).ignore();
  EXPECT_EQ(tableIn(held)->storage(), firstCopy->storage());
  ASSERT_TRUE(rightCopy->setAttribute(Str("Added"), Cell(Str("x"))).ok());
  Cell added;
  leftCopy->getAttribute(Str("Added"), added).ignore();
  EXPECT_EQ(textOf(added), "x");
  Cell inSource;
  left->getAttribute(Str("Added"), inSource).ignore();
  EXPECT_EQ(inSource.isA(), EmptyCell);
  secondCopy->at(size_t(0), 1) = Cell(Str("v"));
  EXPECT_EQ(textOf(firstCopy->get(size_t(0), 1)), "v");
  EXPECT_EQ(storage->items(), 1u);
}

// A table met again deeper down is still held to the walk's depth, as a copy at every path would be.
TEST(TableSharing, DeepCopyOfATableMetAgainDeeperKeepsTheDepthBound) {
  Ptr<Table> const tall = chain(makePtr<Table>(Str("Bottom")), 989);  // 990 levels
  for (std::size_t const detour : {9u, 10u}) {
    Table top(Str("Top"));
    top.at(Str("a"), 1) = Cell(tall);
    top.at(Str("a"), 2) = Cell(chain(tall, detour));
    if (detour == 9) {
      EXPECT_NO_THROW(deepCopy(top));  // 1 + 9 + 990 levels
    } else {
      try {
        deepCopy(top);
        ADD_FAILURE() << "a copy 1001 levels deep";
      } catch (Except const& e) {
        EXPECT_EQ(e.report.message(false), Str(TableWalk::TooDeep));
      }
    }
  }
}

}  // namespace

// A copier kept across copies takes a table that several sources hold once across them all, as one copy of them
// together would; and a copy that throws leaves nothing half made behind for the next.
TEST(TableSharing, CopierCopiesATableManySourcesHoldOnce) {
  Ptr<Table> const shared = test::doubling(Levels);
  Ptr<Table> const first = makePtr<Table>(Str("First")), second = makePtr<Table>(Str("Second"));
  first->at(Str("s"), 1) = Cell(shared);
  second->at(Str("s"), 1) = Cell(shared);
  second->at(Str("t"), 1) = Cell(Str("x"));
  TableCopier copier;
  Ptr<Table> firstCopy, secondCopy, again;
  {
    VX::testing::AddressLimit limit(std::size_t(64) << 20);
    firstCopy = copier.copy(first);
    secondCopy = copier.copy(second);
    again = copier.copy(shared);
  }
  Ptr<Table> const held = tableIn(firstCopy->get(Str("s"), 1));
  ASSERT_FALSE(held.isNull());
  EXPECT_NE(held->storage(), shared->storage());
  EXPECT_EQ(held.get(), tableIn(secondCopy->get(Str("s"), 1)).get());
  EXPECT_EQ(held.get(), again.get());
  EXPECT_EQ(textOf(secondCopy->get(Str("t"), 1)), "x");
  EXPECT_TRUE(copier.copy(Ptr<Table>()).isNull());

  // Bottom holds a number, then 10 levels: 995 levels above it, its copy fails part way, having copied the
  // number; alone, it copies whole.
  Ptr<Table> const bottom = makePtr<Table>(Str("Bottom"));
  bottom->at(Str("n"), 1) = Cell(1.0);
  bottom->at(Str("c"), 1) = Cell(chain(makePtr<Table>(Str("Leaf")), 10));
  Ptr<Table> const deep = chain(bottom, 995);
  EXPECT_THROW(copier.copy(deep), Except);
  Ptr<Table> const whole = copier.copy(bottom);
  EXPECT_EQ(whole->indices(), 2u);
  EXPECT_EQ(textOf(whole->get(Str("n"), 1)), "1");
  EXPECT_FALSE(tableIn(whole->get(Str("c"), 1)).isNull());
}
