// Tables past 2^24 cells in the plain-text form: what a line may claim beyond the lines read, and what a small
// file costs, under a limit on the address space. Apart from the form's other tests, as its tables are too large
// to run under valgrind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/SharedTables.h"

using namespace VX;
using VX::testing::AddressLimit;
using VX::testing::MemorySink;

namespace {

plaintext::Writer::Form const revisionTwo{true, true, false, true};
plaintext::Writer::Form const revisionOne{false, false, true, false};

}  // namespace

// A line may claim the cells before it in its index and the indices before its own, as far as the cell
// lines read before it allow: a table of more than 2^24 cells goes through when its lines pay for what its
// first lines claim, and writer and reader refuse the first cell beyond that alike.
TEST(PlainTextForm, ClaimsBeyondTheLinesReadAreBounded) {
  // Index 1, written first, holds a line per cell; index 0 one cell as far down as its lines allow.
  std::size_t const dense = 1000;
  std::size_t const farthest = plaintext::MaximumUnreadCells - 2;
  Table t{Str("Far")};
  t.at(std::size_t(1), 0) = Cell("Dense");
  for (std::size_t j = 1; j <= dense; ++j) t.at(std::size_t(1), j) = Cell(double(j));
  t.at(std::size_t(0), 0) = Cell("Sparse");
  t.at(std::size_t(0), farthest) = Cell("end");

  MemorySink sink;
  ASSERT_TRUE(plaintext::Writer(sink, revisionTwo).data(t).ok());
  std::string text = sink.text;
  {
    std::istringstream in(text);
    plaintext::Reader reader(in);
    Ptr<Table> back;
    ASSERT_TRUE(reader.getData(Str("Data"), back).ok());
    EXPECT_EQ(back->indices(), 2u);
    EXPECT_EQ(back->items(), farthest + 1);
    EXPECT_GT(back->items() + dense + 1, std::size_t(1) << 24);
    EXPECT_EQ(back->get(size_t(0), farthest).text(), Str("end"));
    EXPECT_EQ(back->get(size_t(1), dense).text(), Str("1000"));
  }

  // One cell further is refused by both.
  t.at(std::size_t(0), farthest + 1) = Cell("end");
  EXPECT_EQ(plaintext::Writer(sink, revisionTwo).inspect(t).text,
            Str("Unable to save a table this large as plain text: table 'Far' would make the file's tables grow to "
                "16778219 cells beside its 1002 cell lines, and a file may make at most 16777216 cells more than "
                "its cell lines"));
  std::string const line = "Row " + std::to_string(farthest) + ": Col 0";
  ASSERT_NE(text.find(line), std::string::npos);
  text.replace(text.find(line), line.size(), "Row " + std::to_string(farthest + 1) + ": Col 0");
  std::istringstream in(text);
  plaintext::Reader reader(in);
  Ptr<Table> read;
  EXPECT_EQ(reader.getData(Str("Data"), read).text, Str("Row or column number out of bounds"));
}

namespace {

// rows items of the index "r", each holding nested.
Ptr<Table> sharedByRows(std::size_t rows, Ptr<Table> const& nested) {
  Ptr<Table> table = makePtr<Table>(Str("Rows"));
  table->at(Str("r"), 0) = Cell("r");
  for (std::size_t j = 1; j <= rows; ++j) table->at(std::size_t(0), j) = Cell(nested);
  return table;
}

// An index whose key is a text of keyLength bytes, holding items numbers.
Ptr<Table> longKey(std::size_t keyLength, std::size_t items) {
  Ptr<Table> table = makePtr<Table>(Str("Keyed"));
  table->at(std::size_t(0), 0) = Cell::ofText(Str(std::string(keyLength, 'k')));
  for (std::size_t j = 1; j <= items; ++j) table->at(std::size_t(0), j) = Cell(double(j));
  return table;
}

Ptr<Table> holdingText(std::size_t length) {
  Ptr<Table> table = makePtr<Table>(Str("Note"));
  table->at(Str("k"), 1) = Cell::ofText(Str(std::string(length, 'x')));
  return table;
}

}  // namespace

// The bytes a save writes, weighed as the form writes them at every path, stay within 64 times what the table
// holds (each distinct table once: a cell that is not empty 16 and a text its length), and 256 MB at least.
// Refused before anything is written, whatever the cell lines.
TEST(PlainTextForm, WrittenBytesAreBoundedByWhatTheTableHolds) {
  struct Case {
    Ptr<Table> table;
    plaintext::Writer::Form form;
    char const* refusal;  // null: saved
  } const cases[] = {
      // A 100,000-byte text under 20 levels of tables that each hold the one below twice.
      {test::doubling(20, Cell::ofText(Str(std::string(100000, 'x')))), revisionTwo,
       "it would write 105008596905 bytes, more than the 268435456 a table holding 101013 bytes may write; a table "
       "held by many cells is written out at each of them"},
      {test::doubling(20, Cell::ofText(Str(std::string(100000, 'x')))), revisionOne,
       "it would write 105048442774 bytes, more than the 268435456 a table holding 101013 bytes may write; a table "
       "held by many cells is written out at each of them"},
      // The floor: a small table may write 256 MB.
      {test::doubling(12, Cell::ofText(Str(std::string(65392, 'x')))), revisionTwo, nullptr},
      {test::doubling(12, Cell::ofText(Str(std::string(65393, 'x')))), revisionTwo,
       "it would write 268439473 bytes, more than the 268435456 a table holding 66014 bytes may write; a table held "
       "by many cells is written out at each of them"},
      // The multiple: a million rows sharing one table.
      {sharedByRows(1000000, holdingText(937)), revisionTwo, nullptr},
      {sharedByRows(1000000, holdingText(938)), revisionTwo,
       "it would write 1024888940 bytes, more than the 1024063232 a table holding 16000988 bytes may write; a table "
       "held by many cells is written out at each of them"},
      // A key is written once, however long its index.
      {longKey(100000, 10000), revisionTwo, nullptr},
      {longKey(100000, 10000), revisionOne, nullptr},
  };
  for (Case const& c : cases) {
    MemorySink sink;
    Status status = plaintext::Writer(sink, c.form).inspect(*c.table);
    if (c.refusal)
      EXPECT_EQ(status.text, Str("Unable to save this table as plain text: ") + c.refusal);
    else
      EXPECT_TRUE(status.ok()) << status.text;
    EXPECT_TRUE(sink.text.empty());
  }
}

// A table large for honest reasons: a million rows with texts and numbers of their own, each holding the same
// small table.
TEST(PlainTextForm, AMillionRowsSharingASmallTableSave) {
  Ptr<Table> curve = makePtr<Table>(Str("Curve"));
  for (std::size_t j = 1; j <= 4; ++j) {
    curve->at(Str("Tenor"), j) = Cell(Str(std::to_string(j) + "Y"));
    curve->at(Str("Rate"), j) = Cell(0.01 * double(j));
    curve->at(Str("Source"), j) = Cell(Str("Quoted"));
  }
  std::size_t const rows = 1000000;
  Table t{Str("Positions")};
  t.at(Str("Name"), rows);
  t.at(Str("Amount"), rows);
  t.at(Str("Curve"), rows);
  for (std::size_t j = 1; j <= rows; ++j) {
    t.at(std::size_t(0), j) = Cell(Str("Position " + std::to_string(j)));
    t.at(std::size_t(1), j) = Cell(double(j) * 1.5);
    t.at(std::size_t(2), j) = Cell(curve);
  }
  MemorySink sink;
  Status status = plaintext::Writer(sink, revisionTwo).inspect(t);
  EXPECT_TRUE(status.ok()) << status.text;
}

// A nested table is written out at every cell that holds it: a table sharing the one below twice, level after
// level, is counted path by path, each table weighed once, and refused before anything is written once its
// lines pass MaximumCells.
TEST(PlainTextForm, SharedTablesCountAtEveryPath) {
  ASSERT_LE(test::doublingCells(23), plaintext::MaximumCells);
  ASSERT_GT(test::doublingCells(24), plaintext::MaximumCells);
  for (plaintext::Writer::Form const& form : {revisionOne, revisionTwo}) {
    MemorySink sink;
    plaintext::Writer writer(sink, form);
    EXPECT_TRUE(writer.inspect(*test::doubling(20)).ok());
    // Saying what the table holds, and what carries it past.
    EXPECT_EQ(writer.inspect(*test::doubling(24)).text,
              Str("Unable to save this table as plain text: it would write 83886077 cells, more than the 67108864 a "
                  "save in this form holds, from a table holding 74 cells; a table held by many cells is written out "
                  "at each of them"));
    // Far past any count: the sum stops at its largest.
    EXPECT_EQ(writer.inspect(*test::doubling(70)).text,
              Str("Unable to save this table as plain text: it would write 18446744073709551615 or more cells, more "
                  "than the 67108864 a save in this form holds, from a table holding 212 cells; a table held by many "
                  "cells is written out at each of them"));
    EXPECT_TRUE(sink.text.empty());
  }
}

// A line naming a far index makes every index before it, each costing what an index with cells costs: a small
// file may leave at most MaximumUnreadIndices more indices without cells than it has cell lines, and is refused
// past that before they are made. Read a line at a time and in blocks alike.
TEST(PlainTextForm, ASmallFileNamingAFarIndexLoadsInLittleMemory) {
  auto file = [](std::size_t index) {
    return "TableProtocol PlainText 2\nAttributes\nAttributes End\nData\nTable TBL##1 Name Far\nRow 0: Col " +
           std::to_string(index) + " - x\nEnd\nData End\n";
  };
  std::size_t const nearest = plaintext::MaximumUnreadIndices + 1;  // indices 0 to the bound without cells
  for (bool const readAhead : {false, true}) {
    SCOPED_TRACE(readAhead ? "in blocks" : "a line at a time");
    Status far, near;
    Ptr<Table> farTable, nearTable;
    {
      AddressLimit limit(std::size_t(64) << 20);
      std::istringstream farIn(file(16000000)), nearIn(file(nearest));
      plaintext::Reader farReader(farIn, {false, readAhead}), nearReader(nearIn, {false, readAhead});
      far = farReader.getData(Str("Data"), farTable);
      near = nearReader.getData(Str("Data"), nearTable);
    }
    EXPECT_LT(file(16000000).size(), 1024u);
    EXPECT_EQ(far.text, Str("Table 'Far' has 16000000 indices without cells: plain text may leave at most 262144 "
                            "more than its cell lines"));
    ASSERT_TRUE(near.ok()) << near.text;
    EXPECT_EQ(nearTable->indices(), nearest + 1);
    EXPECT_EQ(nearTable->get(nearest, 0).text(), Str("x"));
    EXPECT_EQ(nearTable->items(), 1u);
  }
}
