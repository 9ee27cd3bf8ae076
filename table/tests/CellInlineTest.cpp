// Numbers and empty values held in the cell itself: every member answers as the objects of those kinds
// answer, and no object is made for them except where an implementation of another kind asks for one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "date/Date.h"
#include "table/Cell.h"
#include "table/CellEmpty.h"
#include "table/CellNumeric.h"
#include "table/InlineObjects.h"
#include "table/Table.h"
#include "table/tests/AlgebraTables.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::textOf;

namespace {

// Renders a cell through its display. Used both for the cell itself and for the results of its
// operations.
std::string shown(Cell const& cell) {
  std::ostringstream out;
  cell.display(out);
  return out.str();
}

// Everything a cell answers, as one text.
std::string answers(Cell const& cell, std::vector<Cell> const& probes) {
  // Folds everything observable about the cell into one string. The order is: kind, emptiness,
  // display, text at three precisions, each typed get with its status text and the value written,
  // then for every probe both compares, both orders and three operations. Two cells answer alike
  // exactly when their strings match.
  std::ostringstream out;
  out << cell.isA() << cell.empty() << '|' << shown(cell);
  // Precision -1 asks for the exact form; the others fix the digits after the point.
  for (int precision : {-1, 0, 2}) {
    Str text("untouched");
    out << '|' << cell.get(text, precision).ok() << text.str();
  }
  int whole = 7;
  bool flag = true;
  double plain = 7;
  AnalyticDouble number;
  Date date;
  Ptr<Table> table;
  Status status;
  // The starting values (7, true, "untouched", an unset number) show whether a refused get still
  // writes. Status texts are printed, not just ok(), so differing refusal messages also differ
  // here.
  out << '|' << cell.get(whole).text.str() << whole << '|' << cell.get(flag).ok() << flag << '|'
      << cell.get(plain).text.str() << plain << '|' << cell.get(number).text.str() << number.valid << '|'
      << cell.get(date).text.str() << '|' << cell.get(table).text.str() << '|' << cell.get(status).text.str();
  for (Cell const& probe : probes) {
    // Both directions are probed because comparison and order are decided by the left cell's kind.
    out << '|' << cell.compare(probe, false) << probe.compare(cell, false) << (cell < probe) << (probe < cell);
    // The unsupported "^" is included so that refusal results must match too.
    for (char const* op : {"+", "%", "^"}) out << ',' << shown(cell.operation(probe, op));
  }
  return out.str();
}

}  // namespace

// Each value is tried once in a cell that holds a CellNumeric object and once held inline. This
// covers minus zero, NaN, an unset number, a date serial and a large whole number. All answers
// must be identical.
TEST(CellInline, AnswersAsTheObjectsOfItsKind) {
  std::vector<Cell> const probes = {Cell(5.0),
                                    Cell(5.0000000000000009),
                                    Cell("x"),
                                    Cell("05-Mar-2021"),
                                    Cell(44260.0),
                                    Cell(),
                                    Cell(""),
                                    Cell("#Err: e"),
                                    Cell(makePtr<Table>()),
                                    Cell(2.0),
                                    Cell(0.0)};
  double const nan = std::numeric_limits<double>::quiet_NaN();
  for (AnalyticDouble value : {AnalyticDouble(5.0), AnalyticDouble(0.1), AnalyticDouble(-0.0), AnalyticDouble(nan),
                               AnalyticDouble(44260.0), AnalyticDouble(3e9), AnalyticDouble()}) {
    // The object is made explicitly so that the held cell keeps it as its implementation.
    Ptr<CellImplementation> object = makePtr<CellNumeric>(value);
    Cell const held(object);
    Cell const inlined(value);
    EXPECT_EQ(held.object(), object.get());  // kept as given
    // A cell built from a number holds no object at all.
    EXPECT_EQ(inlined.object(), nullptr);
    EXPECT_EQ(answers(inlined, probes), answers(held, probes)) << value.value;
  }
  // A default cell also holds no object, yet must answer exactly as the shared empty
  // implementation does.
  Cell const heldEmpty(CellEmpty::shared());
  EXPECT_EQ(heldEmpty.object(), CellEmpty::shared().get());
  EXPECT_EQ(answers(Cell(), probes), answers(heldEmpty, probes));
}

// inlineObjectsMade counts the objects made to stand in for inline cells. Every table operation
// below runs over numbers and empty cells and must leave the count unchanged.
TEST(CellInline, TableWorkMakesNoObjects) {
  Ptr<Table> table = makePtr<Table>(Str("T"));
  Ptr<Table> other = makePtr<Table>(Str("O"));
  // The modulo values repeat, so sorts, merges and filters meet equal keys. M is empty on every
  // fifth row.
  for (std::size_t r = 1; r <= 40; ++r) {
    table->at(Str("N"), r) = Cell(double(r % 7));
    table->at(Str("M"), r) = Cell(r % 5 ? Cell(double(r) / 3) : Cell());
    table->at(Str("K"), r) = Cell(Str("k") + Str::asString(double(r % 3)));
    other->at(Str("N"), r) = Cell(double(r % 7) + 1);
    other->at(Str("M"), r) = Cell(double(r));
    other->at(Str("K"), r) = Cell("k1");
  }
  table->at(Str("12"), 3) = Cell(1.0);  // a number as a key
  other->at(Str("12"), 3) = Cell(2.0);
  // The sort and select keys are index names, listed in priority order.
  Ptr<Table> keys = makePtr<Table>(Str("K"));
  keys->at(0, 0) = Cell("N");
  keys->at(0, 1) = Cell("M");
  // Filters index N for the values 3 and empty.
  Ptr<Table> filter = makePtr<Table>(Str("F"));
  filter->at(0, 0) = Cell("N");
  filter->at(0, 1) = Cell(3.0);
  filter->at(0, 2) = Cell();

  // Read after setup, so building the tables is not counted.
  std::uint64_t const before = inlineObjectsMade();
  Ptr<Table> result, pattern;
  ASSERT_TRUE(table->sort(keys, result, true).ok());
  ASSERT_TRUE(table->filter(filter, result, true, false).ok());
  ASSERT_TRUE(table->select(keys, result, true, true, false).ok());
  ASSERT_TRUE(table->merge(other, result, true).ok());
  ASSERT_TRUE(table->append(other, result, true, true).ok());
  ASSERT_TRUE(table->compare(other, result, false).ok());
  // The template made here feeds the cell-wise operation on the next call.
  ASSERT_TRUE(table->makeTemplate(other, pattern).ok());
  ASSERT_TRUE(table->operation(other, "*", pattern, result).ok());
  ASSERT_TRUE(table->transpose(result).ok());
  // The number stored under the index named "12" still reads as "1" after all the work.
  EXPECT_EQ(textOf(table->at(Str("12"), 3)), "1");
  std::ostringstream out;
  table->display(out, -1);
  // The clone is discarded; only the counter matters.
  table->clone();
  EXPECT_EQ(inlineObjectsMade(), before);
}

namespace {

// A kind of another module's making: its compare and lessThan must receive an implementation.
class Marker final : public CellImplementation {
public:
  // Reads the other side as a double and matches only 1.0. For this to be called, an inline number
  // must first be turned into an object.
  bool compare(Ptr<CellImplementation> const& other, bool) const override {
    double value = 0;
    return other->get(value).ok() && value == 1.0;
  }
  Ptr<CellImplementation> clone() const override { return makePtr<Marker>(); }
  std::ostream& display(std::ostream& out) const override { return out << "marker"; }
  // Claims the text kind, though it is not one of vx's text cells.
  CellType isA() const override { return StringCell; }
  bool empty() const override { return false; }
  // Orders itself before any numeric implementation.
  bool lessThan(Ptr<CellImplementation> const& other) const override { return other->isA() == NumericCell; }
};

}  // namespace

// Each of the three calls against an inline number must make exactly one object to hand to Marker,
// which raises the count by 3.
TEST(CellInline, AnotherKindReceivesAnObject) {
  Cell const marker(Ptr<CellImplementation>(makePtr<Marker>()));
  std::uint64_t const before = inlineObjectsMade();
  EXPECT_TRUE(marker.compare(Cell(1.0), false));
  EXPECT_FALSE(marker.compare(Cell(2.0), false));
  EXPECT_TRUE(marker < Cell(2.0));
  EXPECT_EQ(inlineObjectsMade(), before + 3);
  EXPECT_FALSE(marker < Cell());  // the shared empty implementation: nothing made
  EXPECT_EQ(inlineObjectsMade(), before + 3);
}

namespace {

// A text of another module's making: its kind says text, but it is no text cell of vx's.
class Note final : public CellImplementation {
public:
  // Holds its text and hands it out through get. This lets vx reach the text only through the
  // interface.
  explicit Note(Str text) : text(std::move(text)) {}
  bool compare(Ptr<CellImplementation> const& other, bool ignoreCase) const override {
    Str theirs;
    // Reads the other side's text at precision 0 and compares it honouring ignoreCase.
    return other->get(theirs, 0).ok() && text.compare(theirs, ignoreCase) == 0;
  }
  Ptr<CellImplementation> clone() const override { return makePtr<Note>(text); }
  std::ostream& display(std::ostream& out) const override { return out << text; }
  CellType isA() const override { return StringCell; }
  bool empty() const override { return text.empty(); }
  Status get(Str& value, int) const override {
    value = text;
    return Status();
  }
  bool lessThan(Ptr<CellImplementation> const& other) const override {
    Str theirs;
    // A failed read leaves `theirs` empty, so the order falls back to comparing against an empty
    // text.
    other->get(theirs, 0).ignore();
    return text.compare(theirs, false) < 0;
  }

private:
  Str text;
};

// Joins the texts of index 0 from item 1 on. Item 0 holds the index's name and is skipped.
std::string column(Ptr<Table> const& table) {
  std::string out;
  for (std::size_t j = 1; j < table->items(); ++j) out += textOf(table->at(0, j));
  return out;
}

}  // namespace

// Such a text is read through the interface wherever vx reads a text in place (the sanitizers tell a cast).
TEST(CellInline, AnotherMakersTextIsReadThroughItsInterface) {
  Cell const note(Ptr<CellImplementation>(makePtr<Note>(Str("b"))));
  // textOf reaches the text through the interface, while heldText stays null because the cell is
  // not a vx text cell.
  ASSERT_TRUE(note.textOf());
  EXPECT_EQ(*note.textOf(), Str("b"));
  EXPECT_EQ(note.heldText(), nullptr);
  // With a vx text on the left, equality, case folding and order all follow the text Note returns
  // ("b").
  EXPECT_TRUE(Cell("b").compare(note, false));
  EXPECT_TRUE(Cell("B").compare(note, true));
  EXPECT_FALSE(Cell("a").compare(note, false));
  EXPECT_TRUE(Cell("a") < note);
  EXPECT_FALSE(Cell("c") < note);
  // A number on the left never equals this text.
  EXPECT_FALSE(Cell(1.0).compare(note, false));

  // Index K holds c, the note (b) and a, in that order.
  Ptr<Table> table = makePtr<Table>(Str("T"));
  table->at(0, 0) = Cell("K");
  table->at(0, 1) = Cell("c");
  table->at(0, 2) = note;
  table->at(0, 3) = Cell("a");
  Ptr<Table> keys = makePtr<Table>(Str("S"));
  keys->at(0, 0) = Cell("K");
  Ptr<Table> result;
  ASSERT_TRUE(table->sort(keys, result, true).ok());
  // The note sorts between a and c.
  EXPECT_EQ(column(result), "abc");
  // Filtering by the vx text and by the note must select the same row. With the last argument set,
  // the other two rows are returned instead.
  for (Cell const& value : {Cell("b"), note}) {
    Ptr<Table> filter = makePtr<Table>(Str("F"));
    filter->at(0, 0) = Cell("K");
    filter->at(0, 1) = value;
    ASSERT_TRUE(table->filter(filter, result, false, false).ok());
    EXPECT_EQ(column(result), "b");
    ASSERT_TRUE(table->filter(filter, result, false, true).ok());
    EXPECT_EQ(column(result), "ca");
  }
}

namespace {

// A nested table of another module's making: its kind says table, but it is no table cell of vx's.
class Shelf final : public CellImplementation {
public:
  explicit Shelf(Ptr<Table> table) : table(std::move(table)) {}
  // Equal only to a cell that yields the very same table, compared by pointer.
  bool compare(Ptr<CellImplementation> const& other, bool) const override {
    Ptr<Table> theirs;
    return other->get(theirs).ok() && theirs.get() == table.get();
  }
  // Cloning deep-copies the table, so the clone is not equal to the original.
  Ptr<CellImplementation> clone() const override { return makePtr<Shelf>(table->clone()); }
  std::ostream& display(std::ostream& out) const override { return table->display(out, -1); }
  CellType isA() const override { return TableCell; }
  bool empty() const override { return false; }
  // Both gets hand out the same table, so const and non-const readers see one object.
  Status get(Ptr<Table const>& value) const override {
    value = table;
    return Status();
  }
  Status get(Ptr<Table>& value) const override {
    value = table;
    return Status();
  }
  // Never orders before anything.
  bool lessThan(Ptr<CellImplementation> const&) const override { return false; }

private:
  Ptr<Table> table;
};

}  // namespace

// Such a table is read through the interface wherever vx reads a table cell's table in place: comparing and
// ordering cells, the lookup buckets, and the walks of compare, the cell-wise operations and overlay (the
// sanitizers tell a cast).
TEST(CellInline, AnotherMakersTableIsReadThroughItsInterface) {
  using algebra_test::make;
  using algebra_test::show;
  // One index: the text "k" followed by 1 and 2.
  Ptr<Table> const inner = make("Inner", {{Cell("k"), Cell(1.0), Cell(2.0)}});
  Cell const shelf(Ptr<CellImplementation>(makePtr<Shelf>(inner)));
  ASSERT_EQ(shelf.isA(), TableCell);
  // heldTable is null because this is not a vx table cell; tableOf still reaches the inner table
  // through the interface.
  EXPECT_EQ(shelf.heldTable(), nullptr);
  ASSERT_TRUE(shelf.tableOf());
  EXPECT_EQ(shelf.tableOf()->get(), inner.get());
  EXPECT_EQ(Cell(inner).tableOf()->get(), inner.get());
  EXPECT_FALSE(Cell(1.0).tableOf());
  // A vx table cell and the Shelf wrapping the same table are equal by identity. A different table
  // is not equal.
  EXPECT_TRUE(Cell(inner).compare(shelf, false));
  EXPECT_FALSE(Cell(make("Other", {})).compare(shelf, false));
  // A four-cell index is wider than inner's three and so comes first. A table with no indices does
  // not.
  EXPECT_TRUE(Cell(make("Wide", {{Cell("a"), Cell(), Cell(), Cell()}})) < shelf);
  EXPECT_FALSE(Cell(make("Small", {})) < shelf);

  // The two tables differ only in how the nested table is held: a vx table cell in one, the Shelf
  // in the other.
  Ptr<Table> const mine = make("Mine", {{Cell("K"), Cell(inner), Cell("a")}});
  Ptr<Table> const theirs = make("Theirs", {{Cell("K"), shelf, Cell("a")}});
  // More values than are tried one by one: the lookup buckets find the table by the one each cell gives.
  Ptr<Table> result;
  ASSERT_TRUE(
      mine->filter(make("F", {{Cell("K"), shelf, Cell(2.0), Cell(3.0), Cell(4.0), Cell("z")}}), result, false, false)
          .ok());
  // Two items: the index name and the one matching cell, which must be the inner table itself.
  ASSERT_EQ(result->items(), 2u);
  EXPECT_EQ(result->at(0, 1).tableOf()->get(), inner.get());
  // The same filter with the roles swapped: a vx table cell as the value and the Shelf in the
  // table.
  ASSERT_TRUE(theirs
                  ->filter(make("F", {{Cell("K"), Cell(inner), Cell(2.0), Cell(3.0), Cell(4.0), Cell("z")}}), result,
                           false, false)
                  .ok());
  ASSERT_EQ(result->items(), 2u);
  EXPECT_EQ(result->at(0, 1).tableOf()->get(), inner.get());

  // Comparing the tables finds no differing index, and they match.
  ASSERT_TRUE(mine->compare(theirs, result, false).ok());
  EXPECT_EQ(result->indices(), 0u);
  EXPECT_TRUE(mine->match(theirs, true));

  Ptr<Table> pattern;
  ASSERT_TRUE(mine->makeTemplate(theirs, pattern).ok());
  ASSERT_TRUE(pattern->at(0, 1).tableOf());
  // The template's nested table mirrors inner's shape: the text cell is shown empty and the two
  // numbers are marked %D.
  EXPECT_EQ(show(**pattern->at(0, 1).tableOf()), "~,%D,%D");
  ASSERT_TRUE(mine->operation(theirs, "+", pattern, result).ok());
  // Adding the nested tables cell by cell keeps the key and doubles the numbers: 1+1=2 and 2+2=4.
  EXPECT_EQ(show(**result->at(0, 1).tableOf()), "k,2,4");
  double total = 0;
  // Totalling theirs through the Shelf sums inner's numbers: 1+2=3.
  ASSERT_TRUE(theirs->unaryOperation("+", pattern, total).ok());
  EXPECT_EQ(total, 3.0);

  ASSERT_TRUE(mine->overlay(theirs, result, false, true, true).ok());
  // The overlay keeps inner's values unchanged.
  EXPECT_EQ(show(**result->at(0, 1).tableOf()), "k,1,2");
}

// A held cell answers its kind and emptiness from its handle: they must agree with its object's, however
// the cell was made, copied or moved.
TEST(CellHandle, KindAndEmptinessAreTheObjects) {
  // One cell for each way of making a held cell: texts, error texts, statuses, tables (live, null
  // and const), the shared empty object, numeric objects, a foreign kind, and implementationShare
  // of an inline number and of an inline empty cell.
  std::vector<Cell> made = {Cell("x"),
                            Cell(""),
                            Cell("#Err: e"),
                            Cell::ofText(""),
                            Cell::ofText("12"),
                            Cell(Status::makeError("bad")),
                            Cell(makePtr<Table>()),
                            Cell(Ptr<Table>()),
                            Cell(Ptr<Table const>(makePtr<Table>())),
                            Cell(CellEmpty::shared()),
                            Cell(Ptr<CellImplementation>(makePtr<CellNumeric>(AnalyticDouble(2.5)))),
                            Cell(Ptr<CellImplementation>(makePtr<CellNumeric>(AnalyticDouble()))),
                            Cell(Ptr<CellImplementation>(makePtr<Marker>())),
                            Cell(3.0).implementationShare(),
                            Cell().implementationShare()};
  Ptr<Table> table = makePtr<Table>(Str("T"));
  for (std::size_t k = 0; k < made.size(); ++k) table->at(0, k + 1) = made[k];
  // Read through a const reference, so at() takes the read path and the table does not grow.
  Table const& read = *table;
  for (std::size_t k = 0; k < made.size(); ++k) {
    Cell copied(made[k]);
    Cell moved(std::move(copied));
    Cell assigned;
    assigned = read.at(0, k + 1);
    // The original, a moved copy and a copy assigned from the table must all agree with their
    // object's kind and emptiness.
    for (Cell const* cell : {&made[k], &moved, &assigned}) {
      // Every cell in the list holds an object, including those made by implementationShare and
      // the one holding a null table.
      ASSERT_NE(cell->object(), nullptr) << k;
      EXPECT_EQ(cell->isA(), cell->object()->isA()) << k;
      EXPECT_EQ(cell->empty(), cell->object()->empty()) << k;
    }
  }
}
