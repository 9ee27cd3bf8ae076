// The plain-text form: exact bytes of the writer, round trips through the reader, and the refusals of
// both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "stream/testing/MemorySink.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TableWalk.h"
#include "table/testing/ScatteredTexts.h"
#include "table/testing/TablelessCell.h"

using namespace VX;
using VX::testing::MemorySink;

namespace {

plaintext::Writer::Form const revisionTwo{true, true, false, true};

Ptr<Table> fruit() {
  Ptr<Table> stock = makePtr<Table>(Str("Stock"));
  stock->at(size_t(0), 0) = Cell("Qty");
  stock->at(size_t(0), 1) = Cell(3.0);
  Ptr<Table> table = makePtr<Table>(Str("Fruit"));
  table->at(size_t(0), 0) = Cell("Item");
  table->at(size_t(0), 1) = Cell("Apple");
  table->at(size_t(0), 2) = Cell("Pear");
  table->at(size_t(1), 0) = Cell("Stock");
  table->at(size_t(1), 1) = Cell(stock);
  return table;
}

std::string dataOf(Table const& table) {
  MemorySink sink;
  plaintext::Writer writer(sink, revisionTwo);
  EXPECT_TRUE(writer.data(table).ok());
  return sink.text;
}

Status readData(std::string const& text, Ptr<Table>& table);

// Writes the table's data section and reads it back.
Ptr<Table> roundTrip(Table const& table) {
  Ptr<Table> back;
  Status status = readData(dataOf(table), back);
  EXPECT_TRUE(status.ok()) << status.message(true);
  return back;
}

// Reads the data section both ways, a line at a time and ahead in blocks (where lines as the writer writes
// them are taken straight from the block), which must agree; the table read ahead.
Status readData(std::string const& text, Ptr<Table>& table) {
  Status status[2];
  std::string written[2];
  for (bool ahead : {false, true}) {
    std::istringstream in(text);
    plaintext::Reader reader(in, {.readAhead = ahead});
    table.reset();
    status[ahead] = reader.getData(Str("Data"), table);
    if (!table.isNull()) written[ahead] = dataOf(*table);
  }
  EXPECT_EQ(status[0].message(true), status[1].message(true)) << text;
  EXPECT_EQ(written[0], written[1]) << text;
  return status[1];
}

}  // namespace

TEST(PlainTextWriter, FruitExampleExactly) {
  EXPECT_EQ(dataOf(*fruit()),
            "Data\n"
            "Table TBL##2 Name Stock\n"
            "Row 1: Col 0 - 3\n"
            "Row 0: Col 0 - Qty\n"
            "End\n"
            "Table TBL##1 Name Fruit\n"
            "Row 1: Col 1 - TBL##2\n"
            "Row 0: Col 1 - Stock\n"
            "Row 2: Col 0 - Pear\n"
            "Row 1: Col 0 - Apple\n"
            "Row 0: Col 0 - Item\n"
            "End\n"
            "Data End\n");
}

TEST(PlainTextWriter, SmallForms) {
  Table empty{Str()};
  EXPECT_EQ(dataOf(empty), "Data\nTable TBL##1 Name ##1\nEnd\nData End\n");

  Table texts{Str(" Padded ")};
  texts.at(size_t(0), 0) = Cell("Key");
  texts.at(size_t(0), 1) = Cell("a\nb");
  texts.at(size_t(0), 2) = Cell(" lead");
  texts.at(size_t(0), 3) = Cell("TBL##2");
  texts.at(size_t(0), 4) = Cell("[String]=x");
  texts.at(size_t(0), 5) = Cell(0.5);
  EXPECT_EQ(dataOf(texts),
            "Data\n"
            "Table TBL##1 Name  Padded \n"
            "Row 5: Col 0 - 0.5\n"
            "Row 4: Col 0 - [String]=10 [String]=x\n"
            "Row 3: Col 0 - [String]=6 TBL##2\n"
            "Row 2: Col 0 -  lead\n"
            "Row 1: Col 0 - [String]=3 a\nb\n"
            "Row 0: Col 0 - Key\n"
            "End\n"
            "Data End\n");
}

TEST(PlainTextWriter, NestedTablesNumberedDepthFirst) {
  Ptr<Table> grandchild = makePtr<Table>(Str("G"));
  Ptr<Table> first = makePtr<Table>(Str("A"));
  first->at(size_t(0), 0) = Cell(grandchild);
  Ptr<Table> second = makePtr<Table>(Str("B"));
  Table parent{Str("P")};
  parent.at(size_t(0), 1) = Cell(first);  // met first: the walk goes from the last item down
  parent.at(size_t(0), 0) = Cell(second);
  EXPECT_EQ(dataOf(parent),
            "Data\n"
            "Table TBL##3 Name G\nEnd\n"
            "Table TBL##2 Name A\nRow 0: Col 0 - TBL##3\nEnd\n"
            "Table TBL##4 Name B\nEnd\n"
            "Table TBL##1 Name P\nRow 1: Col 0 - TBL##2\nRow 0: Col 0 - TBL##4\nEnd\n"
            "Data End\n");
}

// A table cell of another module's making whose table getter gives none is written as an empty table named
// "Null Table", as key or item and in a nested table too, and the weighing before the write reads it without a
// table.
TEST(PlainTextWriter, ACellGivingNoTableIsAnEmptyTableAsKeyOrItem) {
  Ptr<Table> inner = makePtr<Table>(Str("Inner"));
  inner->at(size_t(0), 0) = VX::testing::tablelessCell();
  inner->at(size_t(0), 1) = Cell("i");
  Table outer{Str("Outer")};
  outer.at(size_t(0), 0) = Cell("k");
  outer.at(size_t(0), 1) = VX::testing::tablelessCell();
  outer.at(size_t(0), 2) = Cell(inner);
  MemorySink sink;
  plaintext::Writer writer(sink, revisionTwo);
  Status status = writer.inspect(outer);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(dataOf(outer),
            "Data\n"
            "Table TBL##3 Name Null Table\nEnd\n"
            "Table TBL##2 Name Inner\nRow 1: Col 0 - i\nRow 0: Col 0 - TBL##3\nEnd\n"
            "Table TBL##4 Name Null Table\nEnd\n"
            "Table TBL##1 Name Outer\nRow 2: Col 0 - TBL##2\nRow 1: Col 0 - TBL##4\nRow 0: Col 0 - k\nEnd\n"
            "Data End\n");
}

TEST(PlainTextWriter, ALargeTableGoesToTheSinkInBoundedPieces) {
  Table table{Str("T")};
  std::size_t const items = 30000;
  std::string expected = "Data\nTable TBL##1 Name T\n";
  for (std::size_t j = 0; j < items; ++j) table.at(size_t(0), j) = Cell(double(j));
  for (std::size_t j = items; j-- > 0;)
    expected += "Row " + std::to_string(j) + ": Col 0 - " + std::to_string(j) + "\n";
  expected += "End\nData End\n";

  MemorySink sink;
  plaintext::Writer writer(sink, revisionTwo);
  ASSERT_TRUE(writer.data(table).ok());
  EXPECT_EQ(sink.text, expected);
  // About 64 KB a piece, the marker lines among the rest.
  EXPECT_GE(sink.writes, int(expected.size() >> 16));
  EXPECT_LE(sink.writes, int(expected.size() >> 16) + 1);

  // A piece the sink refuses fails the write.
  MemorySink failing;
  failing.failAfter = 2;
  plaintext::Writer refused(failing, revisionTwo);
  EXPECT_FALSE(refused.data(table).ok());
}

// A reordered table, whose text objects lie away from its order, is written as the same rows made in their
// order: byte for byte, the length form and errors included.
// A table the weighing takes hands the sink the most it may write, and a sink that reaches its limit stops the
// save there, whatever the weighing said: nothing past the limit is written, and the first refusal is the
// result.
TEST(PlainTextWriter, TheSinkHoldsTheSaveToItsBound) {
  Table table{Str("T")};
  std::size_t const items = 30000;
  for (std::size_t j = 0; j < items; ++j) table.at(size_t(0), j) = Cell(double(j));
  MemorySink sink;
  plaintext::Writer writer(sink, revisionTwo);
  ASSERT_TRUE(writer.inspect(table).ok());
  EXPECT_EQ(sink.limit(), TablePathCount::ByteBoundFloor);

  MemorySink small;
  small.limit(100000);
  plaintext::Writer limited(small, revisionTwo);
  ASSERT_TRUE(limited.inspect(table).ok());
  EXPECT_EQ(small.limit(), 100000u);  // a limit never rises
  // But by the lines that frame the tables ("Data"), which no weighing counts.
  EXPECT_EQ(limited.data(table).text,
            Str("Unable to save: it would write more than the 100005 bytes its table may write"));
  EXPECT_LE(small.text.size(), 100000u);
  EXPECT_GT(small.text.size(), 100000u - (std::size_t(1) << 16) - 100);
}

// The saved table's own texts, each written once, go beyond the sink's limit: a weighing that finds the rest
// within the multiple takes the save without reading them, and the writer hands the sink what it writes for
// them. The texts of a nested table, written at every cell that holds it, stay within the limit.
TEST(PlainTextWriter, TheSavedTablesOwnTextsGoBeyondTheSinksLimit) {
  Str const text(std::string(10000, 'x'));
  Table own{Str("T")};
  Ptr<Table> inner = makePtr<Table>(Str("Inner"));
  for (std::size_t j = 0; j < 100; ++j) {
    own.at(size_t(0), j) = Cell::ofText(text);
    inner->at(size_t(0), j) = Cell::ofText(text);
  }
  Table holding{Str("T")};
  holding.at(size_t(0), 0) = Cell(inner);
  for (Table const* table : {&own, &holding}) {
    MemorySink sink;
    sink.limit(100000);
    plaintext::Writer writer(sink, revisionTwo);
    ASSERT_TRUE(writer.inspect(*table).ok());
    Status const status = writer.data(*table);
    if (table == &own) {
      EXPECT_TRUE(status.ok()) << status.text;
      EXPECT_GT(sink.text.size(), 100 * text.size());
    } else {
      EXPECT_EQ(status.text, Str("Unable to save: it would write more than the 100005 bytes its table may write"));
      EXPECT_LE(sink.text.size(), 100005u);
    }
  }
}

// Another maker's table cell that gives no table is written as an empty table named "Null Table", as a cell
// made of no table holds one, and reads back so.
TEST(PlainTextWriter, ATableCellWithoutATableIsAnEmptyTable) {
  Table table{Str("T")};
  table.at(Str("a"), 1) = VX::testing::tablelessCell();
  table.at(Str("a"), 2) = Cell("x");
  MemorySink sink;
  plaintext::Writer writer(sink, revisionTwo);
  ASSERT_TRUE(writer.inspect(table).ok());
  ASSERT_TRUE(writer.data(table).ok());
  EXPECT_EQ(sink.text,
            "Data\nTable TBL##2 Name Null Table\nEnd\n"
            "Table TBL##1 Name T\nRow 2: Col 0 - x\nRow 1: Col 0 - TBL##2\nRow 0: Col 0 - a\nEnd\nData End\n");
  Ptr<Table> back = roundTrip(table);
  Ptr<Table> nested;
  ASSERT_TRUE(back->at(Str("a"), 1).get(nested).ok());
  EXPECT_EQ(nested->name(), Str("Null Table"));
  EXPECT_EQ(nested->indices(), 0u);
}

TEST(PlainTextWriter, AReorderedTableIsWrittenAsTheSameRowsMadeInOrder) {
  Ptr<Table> scattered = VX::testing::textsScattered(VX::testing::textsInOrder(60000));
  ASSERT_FALSE(scattered.isNull());
  Table remade{scattered->name()};
  for (std::size_t i = 0; i < scattered->indices(); ++i) {
    for (std::size_t j = 0; j < scattered->items(); ++j) {
      Cell const& cell = scattered->get(i, j);
      remade.at(i, j) = cell.object() ? Cell(cell.object()->clone()) : cell;
    }
  }
  std::string const written = dataOf(*scattered), expected = dataOf(remade);
  // Compared at the first line that differs: a diff of the whole texts would take long.
  std::size_t const at =
      std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
  std::size_t const line = written.rfind('\n', at) + 1;
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_EQ(written.substr(line, 80), expected.substr(line, 80));
  EXPECT_NE(written.find(" - [String]=6 line\n5\n"), std::string::npos);
}

TEST(PlainTextWriter, AttributeBlockNumberedFromOne) {
  Table table{Str("T")};
  table.at(size_t(0), 0) = Cell("K");
  Ptr<Table> inner = makePtr<Table>(Str("Inner"));
  inner->at(size_t(0), 0) = Cell("X");
  table.setAttribute(Str("Meta"), Cell(inner)).ignore();
  EXPECT_EQ(dataOf(table),
            "Data\n"
            "Attributes\n"
            "Table TBL##2 Name Inner\nRow 0: Col 0 - X\nEnd\n"
            "Table TBL##1 Name ##1\nRow 1: Col 0 - TBL##2\nRow 0: Col 0 - Meta\nEnd\n"
            "Attributes End\n"
            "Table TBL##1 Name T\nRow 0: Col 0 - K\nEnd\n"
            "Data End\n");
}

TEST(PlainTextWriter, RefusesWhatCannotBeReadBack) {
  MemorySink sink;
  plaintext::Writer writer(sink, revisionTwo);

  Ptr<Table> loop = makePtr<Table>(Str("Loop"));
  loop->at(size_t(0), 1) = Cell(loop);
  EXPECT_EQ(writer.inspect(*loop).text, Str("Unable to save a table that contains itself"));
  Ptr<Table> viaAttributes = makePtr<Table>(Str("Self"));
  viaAttributes->setAttribute(Str("Me"), Cell(viaAttributes)).ignore();
  EXPECT_FALSE(writer.inspect(*viaAttributes).ok());
  loop->at(size_t(0), 1) = Cell();  // break the cycles so both tables can go
  viaAttributes->setAttributes(makePtr<Table>());

  Table named{Str("two\nlines")};
  EXPECT_EQ(writer.inspect(named).text, Str("Unable to save a table whose name holds a line break"));

  // One nested table of nearly 2^20 cells met 17 times is more than a reader takes; 16 times is not.
  Ptr<Table> big = makePtr<Table>(Str("Big"));
  big->at(size_t(0), (std::size_t(1) << 20) - 11) = Cell(1.0);
  Table many{Str("Many")};
  for (std::size_t i = 0; i < 16; ++i) many.at(i, 0) = Cell(big);
  EXPECT_TRUE(writer.inspect(many).ok());
  many.at(std::size_t(16), 0) = Cell(big);
  EXPECT_EQ(writer.inspect(many).text,
            Str("Unable to save a table this large as plain text: table 'Big' would make the file's tables grow to "
                "17825639 cells beside its 17 cell lines, and a file may make at most 16777216 cells more than its "
                "cell lines; a table held by many cells is written out at each of them"));

  // Indices without cells before the last written one, counted over the file: as many as a reader leaves, and
  // one more, in one table; in two tables; and in one table written out at each of the cells that hold it, where
  // each time leaves fewer than the bound.
  auto far = [](char const* name, std::size_t index) {
    Ptr<Table> table = makePtr<Table>(Str(name));
    table->at(index, 0) = Cell(1.0);
    return table;
  };
  auto holding = [](std::initializer_list<Ptr<Table>> tables) {
    Ptr<Table> top = makePtr<Table>(Str("Top"));
    std::size_t item = 0;
    for (Ptr<Table> const& table : tables) top->at(std::size_t(0), item++) = Cell(table);
    return top;
  };
  Ptr<Table> const gap = far("Gap", 100000);
  struct Case {
    Ptr<Table> table;
    char const* refusal;  // empty: saved
  } const gaps[] = {
      {far("Far", plaintext::MaximumUnreadIndices + 1), ""},
      {far("Far", plaintext::MaximumUnreadIndices + 2),
       "Unable to save table 'Far' as plain text: it has 262146 indices without cells, and a file may leave at most "
       "262144 more than its cell lines"},
      // The walk takes a table's cells last first: A, then B.
      {holding({far("B", 62146), far("A", 200000)}), ""},
      {holding({far("B", 62147), far("A", 200000)}),
       "Unable to save table 'B' as plain text: the file would leave 262147 indices without cells beside its 2 cell "
       "lines, 62147 of them in this table, and a file may leave at most 262144 more than its cell lines"},
      {holding({gap, gap}), ""},
      {holding({gap, gap, gap}),
       "Unable to save table 'Gap' as plain text: the file would leave 300000 indices without cells beside its 3 cell "
       "lines, 100000 of them in this table, and a file may leave at most 262144 more than its cell lines; a table "
       "held by many cells is written out at each of them"},
  };
  for (Case const& c : gaps) {
    Status const status = writer.inspect(*c.table);
    EXPECT_EQ(status.text, Str(c.refusal)) << c.table->name();
  }

  Ptr<Table> deep = makePtr<Table>(Str("D"));
  for (int level = 0; level < plaintext::MaximumDepth; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("D"));
    outer->at(size_t(0), 0) = Cell(deep);
    deep = outer;
  }
  EXPECT_EQ(writer.inspect(*deep).text, Str("Unable to save tables nested this deeply"));
  EXPECT_TRUE(sink.text.empty());
}

TEST(PlainTextWriter, NumbersReadBackExactly) {
  double const values[] = {3.0,
                           0.5,
                           0.1,
                           0.1 + 0.2,
                           1.0 / 3.0,
                           2.0 / 3.0,
                           1e300,
                           -1e-300,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           123456789012345678.0,
                           -0.0,
                           9007199254740993.0};
  for (double value : values) {
    Str text = Cell::numberText(value);
    Cell back(text);
    double read = std::nan("");
    ASSERT_EQ(back.isA(), NumericCell) << text;
    back.get(read).ignore();
    EXPECT_EQ(read, value) << text;
    EXPECT_EQ(std::signbit(read), std::signbit(value)) << text;
  }
  EXPECT_EQ(Cell::numberText(0.1 + 0.2), Str("0.30000000000000004"));
  EXPECT_EQ(Cell::numberText(3.0), Str("3"));
  EXPECT_EQ(Cell::numberText(1.0 / 3.0), Str("0.3333333333333333"));
  EXPECT_EQ(Cell::numberText(10852841.864360573), Str("10852841.864360573"));
}

TEST(PlainTextReader, FruitRoundTripSharesNestedTable) {
  Ptr<Table> back = roundTrip(*fruit());
  ASSERT_FALSE(back.isNull());
  Table const& t = *back;
  EXPECT_EQ(t.name(), Str("Fruit"));
  EXPECT_EQ(t.at(Str("Item"), 2).text(), Str("Pear"));
  ASSERT_EQ(t.at(size_t(1), 1).isA(), TableCell);
  Ptr<Table> stock;
  t.at(size_t(1), 1).get(stock).ignore();
  EXPECT_EQ(stock->name(), Str("Stock"));
  EXPECT_EQ(stock->at(Str("Qty"), 1).isA(), NumericCell);
  // The cell shares the table read for it: a change through one shows through the other.
  stock->at(size_t(0), 2) = Cell("more");
  Ptr<Table> again;
  t.at(size_t(1), 1).get(again).ignore();
  EXPECT_EQ(again->at(size_t(0), 2).text(), Str("more"));
}

TEST(PlainTextReader, EveryKindRoundTrips) {
  struct Case {
    Cell cell;
    CellType kind;
    char const* text;
  };
  Case const cases[] = {
      {Cell("Apple"), StringCell, "Apple"},
      {Cell(0.1 + 0.2), NumericCell, nullptr},
      {Cell(1.0 / 3.0), NumericCell, nullptr},
      {Cell(-0.0), NumericCell, nullptr},
      {Cell(Status(Str("broken"), Status::error, 5)), ErrorCell, nullptr},
      {Cell("a\nb"), StringCell, "a\nb"},
      {Cell("\nx"), StringCell, "\nx"},
      {Cell("x\n"), StringCell, "x\n"},
      {Cell("\n"), StringCell, "\n"},
      {Cell("a\r\nb\r"), StringCell, "a\r\nb\r"},
      {Cell("TBL##2"), StringCell, "TBL##2"},
      {Cell("see TBL##1 here"), StringCell, "see TBL##1 here"},
      {Cell("[String]=5 x"), StringCell, "[String]=5 x"},
      {Cell("trailing  "), StringCell, "trailing  "},
  };
  Table table{Str("Kinds")};
  table.at(size_t(0), 0) = Cell("Value");
  for (std::size_t k = 0; k < std::size(cases); ++k) table.at(size_t(0), k + 1) = cases[k].cell;
  Ptr<Table> back = roundTrip(table);
  ASSERT_FALSE(back.isNull());
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    Cell const& got = back->get(size_t(0), k + 1);
    EXPECT_EQ(got.isA(), cases[k].kind) << k;
    if (cases[k].text) {
      EXPECT_EQ(got.text(), Str(cases[k].text)) << k;
    }
    if (cases[k].kind == NumericCell) {
      double expected = 0, read = 1;
      cases[k].cell.get(expected).ignore();
      got.get(read).ignore();
      EXPECT_EQ(read, expected) << k;
      EXPECT_EQ(std::signbit(read), std::signbit(expected)) << k;
    }
    if (cases[k].kind == ErrorCell) {
      EXPECT_EQ(got.text(), cases[k].cell.text());
    }
  }
}

// Reading ahead in blocks gives what reading a line at a time gives: lines across the ends of blocks, a
// line longer than a block, a last line without its line end, and a stream that stops inside a table.
TEST(PlainTextReader, ReadingAheadReadsAsLineByLine) {
  Table table{Str("Long")};
  table.at(size_t(0), 0) = Cell("Key");
  for (std::size_t j = 1; j < 5000; ++j) table.at(size_t(0), j) = Cell(Str("text " + std::to_string(j)));
  table.at(size_t(1), 1) = Cell(Str(std::string(200000, 'a')));
  table.at(size_t(1), 2) = Cell("two\nlines");
  std::string const text = dataOf(table);
  for (std::string const& form : {text, text.substr(0, text.size() - 1), text.substr(0, text.size() / 2)}) {
    Status status[2];
    std::string written[2];
    for (bool ahead : {false, true}) {
      std::istringstream in(form);
      plaintext::Reader reader(in, {.readAhead = ahead});
      Ptr<Table> back;
      status[ahead] = reader.getData(Str("Data"), back);
      if (!back.isNull()) written[ahead] = dataOf(*back);
    }
    EXPECT_EQ(status[0].message(true), status[1].message(true)) << form.size();
    EXPECT_EQ(written[0], written[1]) << form.size();
    if (form.size() + 1 >= text.size()) {
      EXPECT_EQ(written[1], text);
    }
  }
}

TEST(PlainTextReader, WhatTheFormCannotTellApart) {
  Table table{Str("  Name")};
  table.at(size_t(0), 0) = Cell("K");
  table.at(size_t(0), 1) = Cell("12");
  table.at(size_t(0), 2) = Cell("[Empty]");
  table.at(size_t(0), 3) = Cell("  lead");
  Ptr<Table> back = roundTrip(table);
  EXPECT_EQ(back->name(), Str("Name"));
  EXPECT_EQ(back->get(size_t(0), 1).isA(), NumericCell);
  EXPECT_EQ(back->get(size_t(0), 2).isA(), EmptyCell);
  EXPECT_EQ(back->get(size_t(0), 3).text(), Str("lead"));
}

TEST(PlainTextReader, AttributesNestedAndAttached) {
  Ptr<Table> deepest = makePtr<Table>(Str("Deepest"));
  deepest->at(size_t(0), 0) = Cell("D");
  Ptr<Table> meta = makePtr<Table>(Str("Meta"));
  meta->at(size_t(0), 0) = Cell("M");
  meta->setAttribute(Str("Level2"), Cell(deepest)).ignore();  // an attribute table with attributes of its own
  Table table{Str("T")};
  table.at(size_t(0), 0) = Cell("K");
  table.setAttribute(Str("Meta"), Cell(meta)).ignore();

  Ptr<Table> back = roundTrip(table);
  ASSERT_FALSE(back.isNull());
  Ptr<Table> attributes = back->getAttributes();
  Ptr<Table> metaBack;
  ASSERT_TRUE(attributes->get(Str("Meta"), 1).get(metaBack).ok());
  EXPECT_EQ(metaBack->name(), Str("Meta"));
  Cell level2;
  metaBack->getAttribute(Str("Level2"), level2).ignore();
  Ptr<Table> deepestBack;
  ASSERT_TRUE(level2.get(deepestBack).ok());
  EXPECT_EQ(deepestBack->name(), Str("Deepest"));
}

TEST(PlainTextReader, HandWrittenForms) {
  Ptr<Table> table;
  // A first-revision table line, and an attribute block given to the table that follows it.
  ASSERT_TRUE(readData("Data\n"
                       "Attributes\nTable TBL##1 Name A\nRow 0: Col 0 - Owner\nRow 1: Col 0 - me\nEnd\nAttributes End\n"
                       "Table TBL##1 Orientation Column Name Prices\nRow 0: Col 0 - Item\nEnd\nData End\n",
                       table)
                  .ok());
  EXPECT_EQ(table->name(), Str("Prices"));
  EXPECT_EQ(table->getAttributes()->get(Str("Owner"), 1).text(), Str("me"));

  // Lines in any order: an index named again after others takes its further items where they belong.
  ASSERT_TRUE(readData("Data\nTable TBL##1 Name N\nRow 0: Col 2 - c\nRow 0: Col 0 - a\nRow 1: Col 2 - c1\n"
                       "Row 2: Col 0 - a2\nRow 0: Col 4 - e\nEnd\nData End\n",
                       table)
                  .ok());
  ASSERT_EQ(table->indices(), 5u);
  EXPECT_EQ(table->items(), 3u);
  EXPECT_EQ(table->get(size_t(0), 0).text() + table->get(size_t(0), 2).text(), Str("aa2"));
  EXPECT_TRUE(table->get(size_t(0), 1).empty());
  EXPECT_EQ(table->get(size_t(2), 0).text() + table->get(size_t(2), 1).text(), Str("cc1"));
  EXPECT_EQ(table->storage()->length(1) + table->storage()->length(3), 0u);
  EXPECT_EQ(table->get(size_t(4), 0).text(), Str("e"));

  // Item numbers of many digits, leading zeros among them, and one of more digits than a word holds.
  ASSERT_TRUE(readData("Data\nTable TBL##1 Name N\nRow 1234567: Col 0 - far\nRow 0012345: Col 1 - near\n"
                       "Row 000000000042: Col 1 - zeros\nEnd\nData End\n",
                       table)
                  .ok());
  EXPECT_EQ(table->get(size_t(0), 1234567).text(), Str("far"));
  EXPECT_EQ(table->get(size_t(1), 12345).text(), Str("near"));
  EXPECT_EQ(table->get(size_t(1), 42).text(), Str("zeros"));

  // A length that is no number: the text is read as it stands.
  ASSERT_TRUE(readData("Data\nTable TBL##1 Name N\nRow 0: Col 0 - [String]=x y\nEnd\nData End\n", table).ok());
  EXPECT_EQ(table->get(size_t(0), 0).text(), Str("[String]=x y"));
}

// Cell lines are read word by word: the writer's spacing is not required, and a word ends only at white space.
TEST(PlainTextReader, CellLinesReadWordByWord) {
  struct Case {
    char const* line;
    char const* text;  // of item 1 of index 0
  };
  Case const cases[] = {
      {"Row 1: Col 0 - a b", "a b"}, {"Row  1 :\tCol  0  -   a", "a"}, {"Row 1: Line 0 ~ a", "a"},
      {"Row 1: Col 0 -a", ""},       {"Row 1: Col 0 -", ""},           {"Row 1: Col 0x - a", "- a"},
      {"Row 1:x Col 0 - a", "a"},    {"Row 01: Col 00 - a", "a"},
  };
  for (Case const& c : cases) {
    Ptr<Table> table;
    ASSERT_TRUE(readData(std::string("Data\nTable TBL##1 Name N\n") + c.line + "\nEnd\nData End\n", table).ok())
        << c.line;
    EXPECT_EQ(table->get(size_t(0), 1).text(), Str(c.text)) << c.line;
  }
}

TEST(PlainTextReader, Refusals) {
  struct Case {
    char const* file;
    char const* message;
  };
  Case const cases[] = {
      {"Data\nTable TBL##1 Name N\nRow 0: Col 0 - x\nTable TBL##2 Name M\nEnd\nData End\n", "Data after end of table"},
      {"Data\nTable TBL##1 Name N\nRow x: Col 0 - x\nEnd\nData End\n", "Data after end of table"},
      {"Data\nTable TBL##1 Name N\nRow 0: Col 0 - TBL##7\nEnd\nData End\n", "Embedded table not found"},
      {"Data\nTable TBL##1 Name N\nRow 0: Col 0 - TBL##1\nEnd\nData End\n", "Embedded table not found"},
      {"Data\nTable TBL##1 Name N\nRow 99999999999: Col 0 - x\nEnd\nData End\n", "Row or column number out of bounds"},
      {"Data\nTable TBL##1 Name N\nRow 0: Col 16777216 - x\nEnd\nData End\n", "Row or column number out of bounds"},
      {"Data\nTable TBL##1 Name N\nRow -1: Col 0 - x\nEnd\nData End\n", "Row or column number out of bounds"},
      {"Data\nTable TBL##1 Name N\nRow 0: Col +1 - x\nEnd\nData End\n", "Row or column number out of bounds"},
      // Two lines each under the limit that together go over it.
      {"Data\nTable TBL##1 Name N\nRow 10000000: Col 0 - x\nRow 10000000: Col 1 - x\nEnd\nData End\n",
       "Row or column number out of bounds"},
      // Indices without cells beyond the cell lines read, one more than a read may leave: the first table's
      // count with the second's.
      {"Data\nTable TBL##1 Name N\nRow 0: Col 262146 - x\nEnd\nData End\n",
       "Table 'N' has 262146 indices without cells: plain text may leave at most 262144 more than its cell lines"},
      {"Data\nTable TBL##1 Name N\nRow 0: Col 200000 - x\nEnd\nTable TBL##2 Name M\nRow 0: Col 62147 - x\nEnd\n"
       "Data End\n",
       "Table 'M' has 62147 indices without cells, the file 262147 beside its 2 cell lines: plain text may leave at "
       "most 262144 more than its cell lines"},
  };
  for (Case const& c : cases) {
    Ptr<Table> table;
    Status status = readData(c.file, table);
    EXPECT_EQ(status.state, Status::error) << c.file;
    EXPECT_EQ(status.text, Str(c.message)) << c.file;
  }
  Ptr<Table> table;
  try {
    readData("Data\nTable TBL##1 Name N\nEnd\nData Foo\n", table).ignore();
    FAIL() << "no exception";
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text, Str("Unexpected token found 'Foo'"));
  }
}

TEST(PlainTextReader, NestingIsBounded) {
  std::string file = "Data\nTable TBL##1 Name N\nEnd\n";
  for (int k = 2; k <= plaintext::MaximumDepth + 2; ++k)
    file += "Table TBL##" + std::to_string(k) + " Name N\nRow 0: Col 0 - TBL##" + std::to_string(k - 1) + "\nEnd\n";
  file += "Data End\n";
  Ptr<Table> table;
  EXPECT_EQ(readData(file, table).text, Str("Tables nested too deeply"));

  std::string attributes = "Data\n";
  for (int k = 0; k <= plaintext::MaximumDepth + 1; ++k) attributes += "Attributes\n";
  attributes += "Table TBL##1 Name N\nEnd\nData End\n";
  EXPECT_EQ(readData(attributes, table).text, Str("Attribute blocks nested too deeply"));
}

TEST(PlainTextReader, MissingSectionReadsNothing) {
  Ptr<Table> table;
  EXPECT_TRUE(readData("TableProtocol PlainText 2\n", table).ok());
  EXPECT_TRUE(table.isNull());
}
