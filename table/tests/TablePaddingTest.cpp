// The calls that pad a table to its width, on tables that hold little and span much, in a process of their own
// under a limit on the address space: each result within TablePlaces::padded of what its tables hold is made, one
// beyond it is refused before it is made, naming the table, its indices, its width and the bound.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "table/Except.h"
#include "table/Table.h"
#include "table/TableCopy.h"
#include "table/TablePlaces.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/SharedTables.h"

using namespace VX;
using VX::testing::AddressLimit;

namespace {

// A key at index keyIndex, item 0, and a text at item far of index 0: keyIndex + 1 indices, far + 1 wide, held in
// far + 2 cells (index 0 stores its cells below the text, empty; the indices between hold none).
Ptr<Table> ragged(std::size_t keyIndex, std::size_t far) {
  Ptr<Table> table = makePtr<Table>(Str("Ragged"));
  table->store(keyIndex, 0, Cell(Str("K")));
  table->store(0, far, Cell(Str("x")));
  return table;
}

// The refusal of a padded result of the ragged table.
std::string refusal(std::size_t indices, std::size_t width, std::size_t held) {
  return TablePlaces::padRefusal(Str("Ragged"), indices, width, held).str();
}

// Every call that pads its table, each answering its status (or the refusal it throws).
struct Call {
  char const* name;
  std::function<Status(Ptr<Table> const&, Ptr<Table>&)> run;
};

Status thrown(std::function<void()> const& call) {
  try {
    call();
    return Status();
  } catch (Except const& e) {
    return Status(e.report);
  }
}

std::vector<Call> calls() {
  Ptr<Table const> const none;
  return {
      {"clone", [](Ptr<Table> const& t, Ptr<Table>& r) { return thrown([&] { r = t->clone(); }); }},
      {"transpose", [](Ptr<Table> const& t, Ptr<Table>& r) { return t->transpose(r); }},
      {"template", [](Ptr<Table> const& t, Ptr<Table>& r) { return t->makeTemplate(t, r); }},
      {"operation",
       [](Ptr<Table> const& t, Ptr<Table>& r) { return thrown([&] { t->operation(t, Str("+"), t, r).ignore(); }); }},
      {"merge", [none](Ptr<Table> const& t, Ptr<Table>& r) { return t->merge(none, r, false); }},
      {"overlay", [none](Ptr<Table> const& t, Ptr<Table>& r) { return t->overlay(none, r, false, false, false); }},
      {"append",
       [](Ptr<Table> const& t, Ptr<Table>& r) { return t->append(makePtr<Table>(Str("Other")), r, true, false); }},
      {"sort",
       [](Ptr<Table> const& t, Ptr<Table>& r) {
         Ptr<Table> keys = makePtr<Table>();
         keys->store(0, 0, Cell(Str("K")));
         return t->sort(keys, r, true);
       }},
      {"filter",
       [](Ptr<Table> const& t, Ptr<Table>& r) {
         Ptr<Table> filters = makePtr<Table>();
         filters->store(0, 0, Cell(Str("Missing")));
         return t->filter(filters, r, true, true);
       }},
  };
}

}  // namespace

// The 145-byte file's table: a key at index 262,000 and a text at item 16,000,000 of index 0, 4.2 * 10^12 places
// for 16 million cells. Every padded result of it is refused at once, and the table itself stays usable.
TEST(TablePadding, ATableThatSpansFarMoreThanItHoldsIsRefusedByEveryCallThatPads) {
  std::size_t const keyIndex = 262000, far = 16000000;
  Ptr<Table> table = ragged(keyIndex, far);
  std::size_t const held = far + 2;
  AddressLimit limit(std::size_t(3) << 30);
  for (Call const& call : calls()) {
    Ptr<Table> result;
    Status const status = call.run(table, result);
    EXPECT_TRUE(result.isNull()) << call.name;
    // A filter's result is made for the filter table's cells too.
    std::size_t const heldFor = std::string(call.name) == "filter" ? held + 1 : held;
    EXPECT_EQ(status.text.str(), refusal(keyIndex + 1, far + 1, heldFor)) << call.name;
  }
  // A select pads each index it finds: four of the long index fit what the tables hold, the fifth is refused.
  Ptr<Table> selection = makePtr<Table>();
  for (std::size_t i = 0; i < 100; ++i) selection->store(i, 0, Cell(Str("K")));
  Ptr<Table> selected;
  Status const status = table->select(selection, selected, false, false, false);
  EXPECT_TRUE(selected.isNull());
  EXPECT_EQ(status.text.str(), refusal(5, far + 1, held + 100));
  // A fill makes its indices as long as asked.
  Ptr<Table> fills = makePtr<Table>();
  fills->store(0, 1, Cell(Str("v")));
  Ptr<Table> filled;
  EXPECT_EQ(table->fill(fills, filled, 100000000).text.str(), refusal(1, 100000000, held + 2));
  EXPECT_EQ(table->at(0, far).text().str(), "x");
  EXPECT_EQ(table->at(Str("K"), 0).text().str(), "K");

  // A copy of one's own keeps the shape, as a store or a cache takes it: it costs what the table holds.
  Ptr<Table> copy = deepCopy(*table);
  EXPECT_NE(copy->storage(), table->storage());
  EXPECT_EQ(copy->indices(), keyIndex + 1);
  EXPECT_EQ(copy->items(), far + 1);
  EXPECT_EQ(copy->storage()->length(keyIndex), 1u);
  EXPECT_EQ(copy->at(0, far).text().str(), "x");
  EXPECT_EQ(copy->at(Str("K"), 0).text().str(), "K");
}

// The 140-byte file's table: a key at index 4095 and a text at item 16383, exactly 2^26 places from two cells:
// the largest padded result its holdings allow is made (a transpose: a copy meets each place the same way, only
// slower); one more index is refused.
TEST(TablePadding, TheLargestPaddedResultWithinTheBoundIsMade) {
  if (VX::testing::sanitized()) GTEST_SKIP() << "a gigabyte of cells";
  std::size_t const keyIndex = 4095, far = 16383;
  ASSERT_EQ(TablePlaces::of(keyIndex + 1, far + 1), TablePlaces::Floor);
  Ptr<Table> table = ragged(keyIndex, far);
  AddressLimit limit(std::size_t(5) << 29);  // 2.5 GB: the result takes 1 GB
  {
    Ptr<Table> turned;
    ASSERT_TRUE(table->transpose(turned).ok());
    EXPECT_EQ(turned->indices() * turned->items(), TablePlaces::Floor);
    EXPECT_EQ(turned->at(far, 0).text().str(), "x");
  }
  Ptr<Table> wider = ragged(keyIndex + 1, far);
  Ptr<Table> result;
  EXPECT_EQ(wider->transpose(result).text.str(), refusal(keyIndex + 2, far + 1, far + 2));
  EXPECT_TRUE(result.isNull());
  EXPECT_THROW(wider->clone(), Except);
}

// A 1.4 KB file's tables: levels each holding the one below twice over L0, which holds the table of a key at index
// 4095 and a cell at item 16383 (exactly 2^26 places, which a copy of its own may pad to). A clone pads that table
// again at each of its 2^levels paths: it weighs all it would make before making any of it and is refused, naming
// the places in all, the bound and the values the tables hold, in the tables or in their attributes alike. A cell
// made from such a table copies it as it is held.
TEST(TablePadding, AClonePaddingASharedTableAtEveryPathIsRefusedBeforeCopying) {
  std::size_t const keyIndex = 4095, far = 16383;
  std::size_t const farPlaces = (keyIndex + 1) * (far + 1);
  struct Case {
    int levels;
    bool inAttributes;  // the levels held in the attributes of a table of one cell
  } const cases[] = {{1, false}, {10, false}, {10, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.inAttributes ? " levels in the attributes" : " levels"));
    Ptr<Table> const levels = test::doubling(c.levels, Cell(ragged(keyIndex, far)));
    // Each level 3 places and 3 values, L0 2 of each at every path, the far table its places at every path.
    std::size_t const paths = std::size_t(1) << c.levels;
    std::size_t places = paths * (2 + farPlaces) + 3 * (paths - 1);
    std::size_t values = 3 * std::size_t(c.levels) + 2 + 2;
    Ptr<Table> source = levels;
    if (c.inAttributes) {
      source = makePtr<Table>(Str("Saved"));
      source->at(Str("k"), 0);
      ASSERT_TRUE(source->setAttribute(Str("Levels"), Cell(levels)).ok());
      places += 1 + 2;  // its own key, and the index of the attributes that holds the levels
      values += 1 + 2;
    }
    // A clone, and a cell made from the table (a clone's copy), are each refused before they copy anything.
    std::string refusal, cellRefusal;
    {
      AddressLimit limit(std::size_t(256) << 20);  // a fourth of one padded copy of the far table
      try {
        source->clone();
      } catch (Except const& e) {
        refusal = e.report.message(false).str();
      }
      try {
        Cell const made{Ptr<Table const>(source)};
      } catch (Except const& e) {
        cellRefusal = e.report.message(false).str();
      }
    }
    EXPECT_EQ(refusal, TablePlaces::copyRefusal(source->name(), places, values).str());
    EXPECT_EQ(cellRefusal, refusal);
  }
  // The message names the places in all and the bound those values allow.
  EXPECT_EQ(TablePlaces::copyRefusal(Str("L1"), 134217731, 7).str(),
            "Table 'L1' would pad to 134217731 places in all, a table held by many cells copied at each of them, "
            "beyond the 67108864 places its 7 cells that hold a value allow; a result pads to at most 512 places a "
            "cell that holds a value, and to 67108864 places whatever its tables hold");
}

// The writers overlay a table's persistence attributes onto its attributes. Ten levels each holding the one below
// twice over the far table reach it at 1024 paths: the overlay of one table over another is made once and serves
// every path that meets the pair, so it costs what the tables hold, not a gigabyte's loop at each path.
TEST(TablePadding, AnOverlayMeetingOnePairOfTablesAtManyPathsOverlaysItOnce) {
  std::size_t const keyIndex = 4095, far = 16383;
  Ptr<Table> const levels = test::doubling(10, Cell(ragged(keyIndex, far)));
  Ptr<Table> const plain = makePtr<Table>(Str("Attributes"));
  plain->at(Str("Kept"), 1) = Cell(1.0);
  for (Ptr<Table> const& self : {plain, test::doubling(10, Cell(2.0))}) {
    SCOPED_TRACE(self->name().str());
    Ptr<Table> result;
    {
      AddressLimit limit(std::size_t(256) << 20);  // a fourth of one padded copy of the far table
      ASSERT_TRUE(self->overlay(levels, result, false, false, true).ok());
    }
    // Down both cells of every level to the far table: the two cells of a level hold one result.
    Ptr<Table> level = result;
    for (int depth = 10; depth > 0; --depth) {
      Ptr<Table> first, second;
      ASSERT_TRUE(level->at(Str("a"), 1).get(first).ok());
      ASSERT_TRUE(level->at(Str("a"), 2).get(second).ok());
      EXPECT_EQ(first.get(), second.get());
      level = first;
    }
    Ptr<Table> leaf;
    ASSERT_TRUE(level->at(Str("v"), 1).get(leaf).ok());
    // Onto a new table the far table's indices come in from the last: its key's, then the far cell's.
    EXPECT_EQ(leaf->at(0, 0).text(), Str("K"));
    EXPECT_EQ(leaf->at(1, far).text(), Str("x"));
  }
}
