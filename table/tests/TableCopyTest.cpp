// Table attributes, deep copies, the self-containment check and the display text.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "table/CellImplementation.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::tableIn;
using VX::test::textOf;

namespace {

// Renders a table's display text to a string. With the default -1 the top table is headed by its
// name ("Table - T"); with a number such as 4 it is headed "Table - 4", and its nested tables
// count up from there.
std::string shown(Table const& table, int number = -1) {
  std::ostringstream out;
  table.display(out, number);
  return out.str();
}

// A table cell of another module's making, whose table getter may give no table.
class Crate final : public CellImplementation {
public:
  explicit Crate(Ptr<Table> table) : table(std::move(table)) {}
  // Equal only to the very same object; the flag is ignored.
  bool compare(Ptr<CellImplementation> const& other, bool) const override { return other.get() == this; }
  Ptr<CellImplementation> clone() const override { return makePtr<Crate>(table); }
  std::ostream& display(std::ostream& out) const override { return out << "crate"; }
  CellType isA() const override { return TableCell; }
  bool empty() const override { return false; }
  // A crate made over a null table answers an error here, so clone, check and display must each
  // cope with a table cell that yields no table.
  Status get(Ptr<Table>& value) const override {
    if (table.isNull()) return Status::makeError("No table");
    value = table;
    return Status();
  }
  bool lessThan(Ptr<CellImplementation> const&) const override { return false; }

private:
  Ptr<Table> table;
};

}  // namespace

// Two getAttributes calls give distinct Table objects that share one store: a write through one is
// read through the other and through getAttribute.
TEST(TableAttributes, SharedThroughEveryView) {
  Table table(Str("T"));
  Ptr<Table> first = table.getAttributes();
  Ptr<Table> second = table.getAttributes();
  EXPECT_NE(first.get(), second.get());
  first->at(Str("Owner"), 1) = Cell("me");
  EXPECT_EQ(textOf(second->get(Str("Owner"), 1)), "me");
  Cell value;
  ASSERT_TRUE(table.getAttribute(Str("Owner"), value).ok());
  EXPECT_EQ(textOf(value), "me");
  // The view's own attributes are not this table's attributes' attributes.
  first->getAttributes()->at(Str("x"), 1) = Cell("y");
  // The write above went to the first view's own attributes, so the second view's attributes still
  // hold no index.
  EXPECT_EQ(second->getAttributes()->indices(), 0u);
}

// setAttributes keeps the given table rather than copying it, so a later write to source is read
// back and the attributes take its name.
TEST(TableAttributes, SetAttributesShares) {
  Table table;
  Ptr<Table> source = makePtr<Table>(Str("Source"));
  table.setAttributes(source);
  source->at(Str("Later"), 1) = Cell(5.0);
  Cell value;
  table.getAttribute(Str("Later"), value).ignore();
  EXPECT_EQ(textOf(value), "5");
  EXPECT_EQ(table.getAttributes()->name(), Str("Source"));
  // The catch order matters: an Except would be caught first and fail, so a null pointer must
  // raise a standard exception that is not an Except.
  try {
    table.setAttributes(Ptr<Table>());
    FAIL() << "no exception";
  } catch (Except const&) {
    FAIL() << "expected the standard exception";
  } catch (std::exception const& e) {
    EXPECT_STREQ(e.what(), "Empty Pointer");
  }
}

// A '/' path makes a nested attribute table named after each step, here "Persistence" holding
// "Name".
TEST(TableAttributes, SetAndGetByPath) {
  Table table(Str("T"));
  ASSERT_TRUE(table.setAttribute(Str("Persistence/Name"), Cell("x")).ok());
  Ptr<Table> attributes = table.getAttributes();
  Ptr<Table> persistence = tableIn(attributes->get(Str("Persistence"), 1));
  EXPECT_EQ(persistence->name(), Str("Persistence"));
  EXPECT_EQ(textOf(persistence->get(Str("Name"), 1)), "x");
  Cell value;
  table.getAttribute(Str("Persistence/Name"), value).ignore();
  EXPECT_EQ(textOf(value), "x");

  // A missing attribute still answers ok, and it empties the cell passed in rather than leaving
  // its old text.
  Cell missing("was here");
  ASSERT_TRUE(table.getAttribute(Str("Missing"), missing).ok());
  EXPECT_EQ(missing.isA(), EmptyCell);

  // The walk's refusal passes through setAttribute.
  try {
    // "Name" holds a text, so the walk cannot go deeper, and the error is thrown, not returned.
    table.setAttribute(Str("Persistence/Name/Deeper"), Cell("y")).ignore();
    FAIL() << "no exception";
  } catch (Except const& e) {
    EXPECT_EQ(e.report.message(false), Str("No value at specified xpath 'Persistence/Name/Deeper'"));
  }
}

// Over attributes with no storage, getAttribute answers ok and leaves the cell as it was.
// setAttribute then puts in a new table named "Attributes".
TEST(TableAttributes, WithoutAttributeStorage) {
  Table table;
  table.setAttributes(makePtr<Table>(Ptr<TableImplementation>()));
  Cell value("unchanged");
  EXPECT_TRUE(table.getAttribute(Str("Any"), value).ok());
  EXPECT_EQ(textOf(value), "unchanged");
  ASSERT_TRUE(table.setAttribute(Str("Any"), Cell("v")).ok());
  EXPECT_EQ(table.getAttributes()->name(), Str("Attributes"));
  table.getAttribute(Str("Any"), value).ignore();
  EXPECT_EQ(textOf(value), "v");
}

// Index 0 holds one cell and index 1 holds three, so the copy pads both to three. get(0, 2) then
// gives a real empty cell rather than the shared outside cell.
TEST(TableCopy, CloneIsDeepAndRectangular) {
  Ptr<Table> nested = makePtr<Table>(Str("N"));
  nested->at(0, 0) = Cell("n");
  Ptr<Table> source = makePtr<Table>(Str("S"));
  source->at(0, 0) = Cell("short");
  source->at(1, 0) = Cell("long");
  source->at(1, 1) = Cell(nested);
  source->at(1, 2) = Cell(2.5);
  source->setAttribute(Str("Persistence/Name"), Cell("saved")).ignore();

  Ptr<Table> copy = source->clone();
  EXPECT_EQ(copy->name(), Str("S"));
  ASSERT_EQ(copy->indices(), 2u);
  // Both indices are as wide as the widest.
  EXPECT_NE(&copy->get(0, 2), &TableImplementation::outsideCell());
  EXPECT_EQ(copy->get(0, 2).isA(), EmptyCell);
  EXPECT_EQ(copy->get(1, 2).number().value, 2.5);
  Ptr<Table> copiedNested = tableIn(copy->get(1, 1));
  EXPECT_NE(copiedNested.get(), nested.get());
  // Changing the copy's nested table leaves the source's nested table as it was, which shows the
  // clone is deep.
  copiedNested->at(0, 0) = Cell("changed");
  EXPECT_EQ(textOf(nested->get(0, 0)), "n");

  // Attributes are copied too, their nested tables included.
  Cell name;
  copy->getAttribute(Str("Persistence/Name"), name).ignore();
  EXPECT_EQ(textOf(name), "saved");
  copy->setAttribute(Str("Persistence/Name"), Cell("other")).ignore();
  source->getAttribute(Str("Persistence/Name"), name).ignore();
  EXPECT_EQ(textOf(name), "saved");
  EXPECT_EQ(copy->getAttributes()->name(), source->getAttributes()->name());
}

// A crate that gives a table is copied as a vx table. One that gives none is kept by the same
// object, and check and display still succeed on it.
TEST(TableCopy, CloneOfAnotherMakersTableCells) {
  Ptr<Table> inner = makePtr<Table>(Str("Inner"));
  inner->at(0, 0) = Cell("n");
  Cell const full(Ptr<CellImplementation>(makePtr<Crate>(inner)));
  Cell const none(Ptr<CellImplementation>(makePtr<Crate>(Ptr<Table>())));
  Ptr<Table> source = makePtr<Table>(Str("S"));
  source->at(0, 0) = Cell("k");
  source->at(0, 1) = full;
  source->at(0, 2) = none;
  source->setAttribute(Str("Held"), none).ignore();

  Ptr<Table> copy;
  ASSERT_NO_THROW(copy = source->clone());
  // A table it gives is copied as vx's own; a cell that gives none is kept as it is, in the attributes too.
  Ptr<Table> copiedInner = tableIn(copy->get(0, 1));
  ASSERT_FALSE(copiedInner.isNull());
  EXPECT_NE(copiedInner.get(), inner.get());
  EXPECT_EQ(textOf(copiedInner->get(0, 0)), "n");
  EXPECT_EQ(copy->get(0, 2).object(), none.object());
  Cell held;
  copy->getAttribute(Str("Held"), held).ignore();
  EXPECT_EQ(held.object(), none.object());
  EXPECT_TRUE(source->check());
  // Display shows the table-less crate as "Null Table", unlike "Null table" for a table with no
  // storage.
  EXPECT_NE(shown(*source).find("Null Table\n"), std::string::npos);
}

// Two indices appended with no cells: the clone drops them all but keeps the name.
TEST(TableCopy, CloneOfIndicesWithoutCells) {
  // Indices without any cell: the copy has no index at all.
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("E"));
  storage->appendIndex({});
  storage->appendIndex({});
  Table hollow(storage);
  EXPECT_EQ(hollow.indices(), 2u);
  Ptr<Table> copy = hollow.clone();
  EXPECT_EQ(copy->indices(), 0u);
  EXPECT_EQ(copy->name(), Str("E"));

  // Once one index holds a cell, every index of the copy holds as many.
  Table sparse(Str("S"));
  // Writing at index 2 makes three indices. The clone gives each of them one item, so index 0
  // reads a real cell.
  sparse.at(2, 0) = Cell("k");
  copy = sparse.clone();
  ASSERT_EQ(copy->indices(), 3u);
  EXPECT_NE(&copy->get(0, 0), &TableImplementation::outsideCell());
  EXPECT_EQ(textOf(copy->get(2, 0)), "k");
}

// A cycle makes clone throw. Check answers false, and display writes the error into its text
// instead of throwing.
TEST(TableCopy, SelfContainingTablesStopWithAnError) {
  Ptr<Table> self = makePtr<Table>(Str("Self"));
  self->at(0, 0) = Cell("k");
  self->at(0, 1) = Cell(self);
  EXPECT_THROW(self->clone(), Except);
  EXPECT_FALSE(self->check());
  std::string text = shown(*self);
  EXPECT_NE(text.find("#Err: Table contains itself"), std::string::npos) << text;
  EXPECT_NE(text.find("Table - Self\n"), std::string::npos) << text;
  // Clearing the cell breaks the loop so the table can be released.
  self->at(0, 1) = Cell();

  // Deeper: A holds B, B holds A.
  Ptr<Table> a = makePtr<Table>(Str("A"));
  Ptr<Table> b = makePtr<Table>(Str("B"));
  a->at(0, 1) = Cell(b);
  b->at(0, 1) = Cell(a);
  EXPECT_THROW(a->clone(), Except);
  EXPECT_FALSE(a->check());
  EXPECT_FALSE(b->check());
  EXPECT_NO_THROW(shown(*a));
  b->at(0, 1) = Cell();

  // Through the attributes.
  Ptr<Table> owner = makePtr<Table>(Str("Owner"));
  // A cycle through the attributes is caught by clone, but check, which walks the cells only,
  // still passes.
  owner->setAttribute(Str("Me"), Cell(owner)).ignore();
  EXPECT_THROW(owner->clone(), Except);
  EXPECT_TRUE(owner->check());  // the check walks the cells only
  owner->setAttribute(Str("Me"), Cell()).ignore();
}

// check tells sharing from a cycle: one table reached at depths 2 and 3, in either order, is not a
// loop.
TEST(TableCopy, CheckAcceptsSharedNestedTables) {
  Table plain;
  plain.at(0, 1) = Cell("x");
  EXPECT_TRUE(plain.check());

  Ptr<Table> shared = makePtr<Table>(Str("Shared"));
  Table twice;
  twice.at(0, 1) = Cell(shared);
  twice.at(0, 2) = Cell(shared);
  EXPECT_TRUE(twice.check());

  // The same table met at level 2 and, elsewhere, at level 3 (and the other way round): no cycle.
  Ptr<Table> holder = makePtr<Table>(Str("Holder"));
  holder->at(0, 1) = Cell(shared);
  Table shallowFirst;
  shallowFirst.at(0, 1) = Cell(shared);
  shallowFirst.at(0, 2) = Cell(holder);
  EXPECT_TRUE(shallowFirst.check());
  Table deepFirst;
  deepFirst.at(0, 1) = Cell(holder);
  deepFirst.at(0, 2) = Cell(shared);
  EXPECT_TRUE(deepFirst.check());
  // Copies of a shared table are independent copies.
  Ptr<Table> copy = deepFirst.clone();
  // The clone makes a separate copy at each place the shared table is met, so the two reach
  // different tables.
  EXPECT_NE(tableIn(copy->get(0, 2)).get(), tableIn(tableIn(copy->get(0, 1))->get(0, 1)).get());
}

// Nested tables print before the table that refers to them. Each is headed by a number and is
// named in the cell as `Table n'. With -1 the top shows its name and its nested tables count from
// 0.
TEST(TableDisplay, TheDisplayText) {
  Ptr<Table> u = makePtr<Table>(Str("U"));
  u->at(0, 0) = Cell("u");
  Table t(Str("T"));
  t.at(0, 0) = Cell("a");
  t.at(0, 1) = Cell(1.0);
  t.at(0, 2) = Cell("x");
  t.at(1, 0) = Cell("b");
  t.at(1, 1) = Cell(u);
  EXPECT_EQ(shown(t),
            "Table - 0\n"
            "Index 0 <u> \n"
            "Table - T\n"
            "Index 0 <a> 1 x \n"
            "      1 <b> `Table 0' \n");
  // Numbered from the given number; nested tables number their own from theirs.
  Ptr<Table> inner = makePtr<Table>(Str("I"));
  inner->at(0, 0) = Cell("i");
  u->at(0, 1) = Cell(inner);
  t.at(1, 2) = Cell(inner);
  // Trace with 4: T takes 4, u takes 5 and u's inner takes 6. T's next cell's inner also takes 6,
  // since each table numbers its own nested tables from its own number, so inner prints twice.
  EXPECT_EQ(shown(t, 4),
            "Table - 6\n"
            "Index 0 <i> \n"
            "Table - 5\n"
            "Index 0 <u> `Table 6' \n"
            "Table - 6\n"
            "Index 0 <i> \n"
            "Table - 4\n"
            "Index 0 <a> 1 x \n"
            "      1 <b> `Table 5' `Table 6' \n");
  // Two cells sharing one table: each takes the next number and shows the table under it.
  Table twice(Str("S"));
  twice.at(0, 0) = Cell("k");
  twice.at(0, 1) = Cell(inner);
  twice.at(0, 2) = Cell(inner);
  // Each cell that shares inner takes the next number (0, then 1) and prints the table again under
  // it.
  EXPECT_EQ(shown(twice),
            "Table - 0\n"
            "Index 0 <i> \n"
            "Table - 1\n"
            "Index 0 <i> \n"
            "Table - S\n"
            "Index 0 <k> `Table 0' `Table 1' \n");
  // A table cell displays its table with number -1.
  std::ostringstream viaCell;
  // Streaming a table cell displays its table with -1, so u shows under its name and its nested
  // table as 0.
  viaCell << Cell(u);
  EXPECT_EQ(viaCell.str(), "Table - 0\nIndex 0 <i> \nTable - U\nIndex 0 <u> `Table 0' \n");
}

TEST(TableDisplay, EmptyIndicesAndMissingStorage) {
  Table table(Str("E"));
  table.at(1, 0) = Cell(0.5);
  table.at(1, 1) = Cell();
  // An index with no cells shows "<>", and an empty cell shows "[Empty]". A table with no storage
  // prints one line only.
  EXPECT_EQ(shown(table), "Table - E\nIndex 0 <>\n      1 <## 0 1071644672> [Empty] \n");
  EXPECT_EQ(shown(Table(Ptr<TableImplementation>())), "Null table\n");
}

// alias answers an error with code -1 and the text "Not Implemented", and leaves result pointing
// where it did.
TEST(TableCopy, AliasIsNotImplemented) {
  Table table;
  Ptr<Table> result = makePtr<Table>(Str("R"));
  Table* before = result.get();
  Status status = table.alias(makePtr<Table>(), result);
  EXPECT_EQ(status.message(false), Str("Not Implemented"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(result.get(), before);
}
