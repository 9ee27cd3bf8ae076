// Table storage and addressing by position and by key.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "table/Table.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::textOf;

namespace {

// Exposes the storage of a table to the tests.
struct Storage : Table {
  using Table::getImplementation;
  using Table::Table;
};

}  // namespace

// A default-constructed table has an empty name and no indices or items.
TEST(TableStorage, ConstructionAndHandles) {
  Table unnamed;
  EXPECT_EQ(unnamed.name(), Str());
  EXPECT_EQ(unnamed.indices(), 0u);
  EXPECT_EQ(unnamed.items(), 0u);

  Table named(Str("T"));
  // Copy construction shares storage, so a write through handle reads back through named.
  Table handle(named);  // shares the storage
  handle.at(0, 0) = Cell("k");
  Table const& view = named;
  EXPECT_EQ(textOf(view.at(0, 0)), "k");

  Storage storage(Str("S"));
  // A table built from another's storage shares its name and contents, and at(1,1) grows that
  // storage to 2 indices.
  Table sharing(storage.getImplementation());
  EXPECT_EQ(sharing.name(), Str("S"));
  sharing.at(1, 1) = Cell(2.0);
  EXPECT_EQ(storage.indices(), 2u);

  // With no storage, name() throws a std::exception whose text is "Empty Pointer".
  Table hollow{Ptr<TableImplementation>()};
  try {
    (void)hollow.name();
    FAIL() << "no exception";
  } catch (std::exception const& e) {
    EXPECT_STREQ(e.what(), "Empty Pointer");
  }
}

// operator== with a Ptr compares object identity. A table copied from *table shares its storage
// but is not equal, and a null Ptr is never equal.
TEST(TableStorage, IdentityIsTheObjectNotTheStorage) {
  Ptr<Table> table = makePtr<Table>(Str("T"));
  Ptr<Table> other = makePtr<Table>(*table);
  EXPECT_TRUE(*table == table);
  EXPECT_FALSE(*table == other);
  EXPECT_FALSE(*table == Ptr<Table>());
}

TEST(TableStorage, GrowingByPosition) {
  Table table;
  // A write through at pads the table: at(5,3) gives 6 indices and width 4.
  Cell& cell = table.at(5, 3);
  EXPECT_EQ(cell.isA(), EmptyCell);
  EXPECT_EQ(table.indices(), 6u);
  EXPECT_EQ(table.items(npos), 4u);
  Table const& view = table;
  // Padding cells hold no object.
  EXPECT_EQ(view.at(5, 0).object(), nullptr);

  Table two;
  two.at(1, 0) = Cell("b");
  // An npos index appends a new index after the last one; the index then gets a cell at the given
  // item, or at item 0 when the item is npos.
  Cell& appended = two.at(npos, npos);
  appended = Cell("new");
  EXPECT_EQ(two.indices(), 3u);
  EXPECT_EQ(textOf(two.get(2, 0)), "new");
  two.at(npos, 2) = Cell("third");
  EXPECT_EQ(two.indices(), 4u);
  EXPECT_EQ(textOf(two.get(3, 2)), "third");
  EXPECT_EQ(two.get(3, 0).isA(), EmptyCell);
  // An npos item on an existing index appends after its last cell: index 1 held only item 0, so
  // the new cell is item 1.
  two.at(1, npos) = Cell("b1");
  EXPECT_EQ(textOf(two.get(1, 1)), "b1");
  two.at(7, npos) = Cell("seven");  // a missing index with item npos: item 0
  EXPECT_EQ(textOf(two.get(7, 0)), "seven");
}

TEST(TableStorage, GrowingByKey) {
  Table table;
  // Item 0 holds the key, so the first value of a new key goes to item 1 and later npos writes
  // append as items 2 and 3.
  table.at(Str("k"), npos) = Cell("v1");  // new key: item 1
  Table const& view = table;
  EXPECT_EQ(table.indices(), 1u);
  EXPECT_EQ(textOf(view.at(0, 0)), "k");
  EXPECT_EQ(textOf(view.at(0, 1)), "v1");
  table.at(Str("k"), npos) = Cell("v2");  // existing key: appended
  table.at(Str("k"), npos) = Cell("v3");
  EXPECT_EQ(textOf(view.at(Str("k"), 3)), "v3");
  // Writing item 4 of a new key makes the table 5 wide and leaves items 1 to 3 of "other" empty.
  table.at(Str("other"), 4) = Cell(1.0);
  EXPECT_EQ(view.items(), 5u);
  EXPECT_EQ(view.at(Str("other"), 2).isA(), EmptyCell);
}

TEST(TableStorage, StoringWithNposStoresNothing) {
  Table table;
  table.at(0, 0) = Cell("a");
  Cell const value("v");
  // The three-argument at with item npos stores nothing and returns a scratch cell.
  Cell& scratch = table.at(0, npos, value);
  EXPECT_EQ(scratch.isA(), EmptyCell);
  Table const& view = table;
  EXPECT_EQ(view.items(), 1u);
  scratch = Cell("left behind");
  // The keyed form still adds the index.
  Cell& again = table.at(Str("k"), npos, value);
  // The keyed call returns the same scratch cell, now empty again, and adds index "k" without
  // widening the table.
  EXPECT_EQ(&again, &scratch);
  EXPECT_EQ(again.isA(), EmptyCell);  // nothing a caller left there carries over
  EXPECT_EQ(table.indices(), 2u);
  EXPECT_EQ(textOf(view.at(1, 0)), "k");
  EXPECT_EQ(view.items(), 1u);

  // With a real item the value is stored, so the cell holds value's very object.
  Cell& stored = table.at(Str("k"), 2, value);
  EXPECT_EQ(stored.object(), value.object());
  EXPECT_EQ(view.at(1, 1).isA(), EmptyCell);
  // A numbered write pads the table to index 3 as it stores.
  table.at(3, 1, value);
  EXPECT_EQ(table.indices(), 4u);
  EXPECT_EQ(view.at(3, 1).object(), value.object());
}

TEST(TableStorage, ReadingNeverGrows) {
  Table table;
  table.at(0, 1) = Cell("x");
  Table const& view = table;
  // Const reads never grow. Any index or item past the end returns one shared empty cell, while an
  // npos index returns a different cell.
  Cell const& outside = view.at(9, 9);
  Cell const& beyondItem = view.at(0, 5);
  Cell const& withNpos = view.at(npos, 0);
  EXPECT_EQ(outside.isA(), EmptyCell);
  EXPECT_EQ(&outside, &beyondItem);
  EXPECT_NE(&outside, &withNpos);
  EXPECT_EQ(view.at(Str("missing"), 1).isA(), EmptyCell);
  EXPECT_EQ(table.indices(), 1u);
  EXPECT_EQ(table.items(), 2u);
}

TEST(TableStorage, WidthOfRaggedIndices) {
  Table table;
  table.at(0, 0);
  table.at(1, 3);
  table.at(2, 1);
  Table const& view = table;
  // items() reports the widest index whatever argument it is given, and shorter indices read empty
  // past their end.
  EXPECT_EQ(view.items(npos), 4u);
  EXPECT_EQ(view.items(0), 4u);  // the argument does not matter
  EXPECT_EQ(view.at(0, 3).isA(), EmptyCell);
  Table keysOnly;
  keysOnly.at(Str("a"), 0);
  // A key with no items still makes the table 1 wide.
  EXPECT_EQ(keysOnly.items(), 1u);
}

TEST(TableStorage, KeyLookup) {
  Table table;
  // Lookup compares key contents. It is case sensitive, and text that reads as the same number
  // finds a numeric key, as "12", "12.0" and " 12" all do.
  table.at(2, 0) = Cell("Name");  // indices 0 and 1 stay without cells
  table.at(2, 1) = Cell("n");
  table.at(3, 0) = Cell(12.0);
  table.at(3, 1) = Cell("twelve");
  table.at(4, 0) = Cell(44260.0);
  table.at(4, 1) = Cell("serial");
  table.at(5, 0) = Cell();
  table.at(5, 1) = Cell("empty key");
  table.at(6, 0) = Cell("05-Mar-2021");
  table.at(6, 1) = Cell("date text");
  Table const& view = table;
  struct Case {
    char const* key;
    std::string found;
  } const cases[] = {
      {"Name", "n"},
      {"name", ""},
      {"12", "twelve"},
      {"12.0", "twelve"},
      {" 12", "twelve"},
      {"44260", "serial"},
      {"05-Mar-2021", "serial"},
      {"[Empty]", "empty key"},  // the empty key cell matches an empty probe
      {"", "empty key"},
      {"13", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(textOf(view.at(Str(c.key), 1)), c.found) << c.key;

  // Indices without cells are never found, not even by the empty key.
  Storage sparse;
  // In sparse, indices 0 and 1 hold no cells, and findIndex skips them even for the empty probe.
  // It accepts a Str or a Cell.
  sparse.at(2, 0) = Cell("x");
  Storage const& probe = sparse;
  EXPECT_EQ(probe.getImplementation()->findIndex(Str("")), npos);
  EXPECT_EQ(probe.getImplementation()->findIndex(Str("x")), 2u);
  EXPECT_EQ(probe.getImplementation()->findIndex(Cell("x")), 2u);

  // A stored text key only matches texts and date numbers, compared from its side.
  Storage texts;
  // The text key "12" is stored as a number, so a numeric probe finds it at index 0.
  texts.at(Str("12"), 1);
  Storage const& textProbe = texts;
  EXPECT_EQ(texts.get(0, 0).isA(), NumericCell);  // the key text became a number
  EXPECT_EQ(textProbe.getImplementation()->findIndex(Cell(12.0)), 0u);
}

TEST(TableStorage, GrowingKeepsEarlierCellsAndWidth) {
  // Many appends to one index and many indices: contents survive reallocation.
  Table table;
  // Index 0 gets 1000 items, then 299 new indices each get item 0, giving 300 indices while the
  // width stays 1000.
  for (int j = 0; j < 1000; ++j) table.at(0, npos) = Cell(double(j));
  for (int i = 1; i < 300; ++i) table.at(npos, npos) = Cell(double(-i));
  Table const& view = table;
  EXPECT_EQ(view.items(), 1000u);
  EXPECT_EQ(view.indices(), 300u);
  double v = 0;
  view.at(0, 999).get(v).ignore();
  EXPECT_EQ(v, 999);
  view.at(299, 0).get(v).ignore();
  EXPECT_EQ(v, -299);
}
