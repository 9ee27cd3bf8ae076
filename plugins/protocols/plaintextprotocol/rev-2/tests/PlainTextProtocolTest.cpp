// The plain-text protocol class of revision 2: the whole file, the persistence attributes it merges into
// the saved table, its properties, and reading a whole file back.
#include <gtest/gtest.h>

#include <string>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextProtocol.h"
#include "stream/testing/MemorySink.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using VX::testing::MemorySink;

namespace {

// Three levels of tables: Persistence holds Genre, which holds Categories. Keys sit at item 0 and
// values at item 1, so the saved file writes these as TBL##2 to TBL##4 under the Attributes table.
Ptr<Table> persistence() {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("Categories"), 1) = Cell("EUR");
  Ptr<Table> genre = makePtr<Table>(Str("Genre"));
  genre->at(Str("Genre"), 1) = Cell("Curves");
  genre->at(Str("Categories"), 1) = Cell(categories);
  Ptr<Table> table = makePtr<Table>(Str("Persistence"));
  table->at(Str("Name"), 1) = Cell("Rates");
  table->at(Str("Genre"), 1) = Cell(genre);
  return table;
}

}  // namespace

TEST(PlainTextProtocol, SavedFileCarriesThePersistenceTree) {
  PlainTextProtocol protocol;
  EXPECT_EQ(protocol.name(), Str("PlainText"));
  Ptr<Table> table = makePtr<Table>(Str("Rates"));
  table->at(size_t(0), 0) = Cell("Tenor");
  table->at(size_t(0), 1) = Cell("1Y");
  auto sink = makePtr<MemorySink>();
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(sink), persistence(), table).ok());
  // Each block numbers its own tables from TBL##1, so the data table is TBL##1 again. A nested
  // table is written before the table that names it by its TBL## label.
  EXPECT_EQ(sink->text,
            "TableProtocol PlainText 2\n"
            "Attributes\n"
            "Attributes End\n"
            "Data\n"
            "Attributes\n"
            "Table TBL##4 Name Categories\nRow 1: Col 0 - EUR\nRow 0: Col 0 - Categories\nEnd\n"
            // The overlay that merged the persistence tree in appends its keys in reverse order.
            "Table TBL##3 Name Genre\nRow 1: Col 1 - Curves\nRow 0: Col 1 - Genre\n"
            "Row 1: Col 0 - TBL##4\nRow 0: Col 0 - Categories\nEnd\n"
            "Table TBL##2 Name Persistence\nRow 1: Col 1 - Rates\nRow 0: Col 1 - Name\n"
            "Row 1: Col 0 - TBL##3\nRow 0: Col 0 - Genre\nEnd\n"
            "Table TBL##1 Name Attributes\nRow 1: Col 0 - TBL##2\nRow 0: Col 0 - Persistence\nEnd\n"
            "Attributes End\n"
            "Table TBL##1 Name Rates\nRow 1: Col 0 - 1Y\nRow 0: Col 0 - Tenor\nEnd\n"
            "Data End\n");
  // The caller's table now carries its persistence attributes.
  Cell stored;
  table->getAttribute(Str("Persistence"), stored).ignore();
  ASSERT_EQ(stored.isA(), TableCell);
  Ptr<Table> merged;
  stored.get(merged).ignore();
  Str name;
  // The merged Persistence table keeps the key layout of the one passed in: index "Name", value at
  // item 1.
  merged->get(Str("Name"), 1).get(name, 0).ignore();
  EXPECT_EQ(name, Str("Rates"));

  // Reading the file gives the table with its attributes.
  Ptr<Table> back;
  // Reads back from the same sink that was just written. The persistence table given here need not
  // be the one it was saved with.
  ASSERT_TRUE(protocol.getProtocolStream(Ptr<Sink>(sink), persistence(), back, true).ok());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->name(), Str("Rates"));
  Cell genre;
  // The slash-separated path walks a key at each level, from Persistence to Genre and then to the
  // Genre value.
  back->getAttribute(Str("Persistence/Genre/Genre"), genre).ignore();
  genre.get(name, 0).ignore();
  EXPECT_EQ(name, Str("Curves"));
}

TEST(PlainTextProtocol, FailuresAndRefusals) {
  PlainTextProtocol protocol;
  Ptr<Table> table = makePtr<Table>(Str("T"));
  auto failing = makePtr<MemorySink>();
  // With failAfter at 0 the first write already fails, and the caller's table is left without a
  // Persistence attribute.
  failing->failAfter = 0;
  EXPECT_EQ(protocol.setProtocolStream(Ptr<Sink>(failing), persistence(), table).text,
            Str("Failed to write to stream"));
  Cell stored;
  table->getAttribute(Str("Persistence"), stored).ignore();
  EXPECT_EQ(stored.isA(), EmptyCell);

  // A sink that fails on the way: the failure shows in the result.
  auto halfway = makePtr<MemorySink>();
  halfway->failAfter = 3;
  EXPECT_FALSE(protocol.setProtocolStream(Ptr<Sink>(halfway), persistence(), table).ok());

  // Whichever write fails, the save fails: the attribute blocks' end lines included.
  auto whole = makePtr<MemorySink>();
  Ptr<Table> fresh = makePtr<Table>(Str("T"));
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(whole), persistence(), fresh).ok());
  // For each n below the write count of a whole save, a sink that fails after n writes. A fresh
  // table each time keeps attributes from an earlier attempt from changing what is written.
  for (int n = 0; n < whole->writes; ++n) {
    auto cut = makePtr<MemorySink>();
    cut->failAfter = n;
    fresh = makePtr<Table>(Str("T"));
    EXPECT_FALSE(protocol.setProtocolStream(Ptr<Sink>(cut), persistence(), fresh).ok()) << n;
  }

  // A table that holds itself is refused before any write, so the sink stays empty.
  Ptr<Table> loop = makePtr<Table>(Str("Loop"));
  loop->at(size_t(0), 0) = Cell(loop);
  auto sink = makePtr<MemorySink>();
  EXPECT_EQ(protocol.setProtocolStream(Ptr<Sink>(sink), persistence(), loop).text,
            Str("Unable to save a table that contains itself"));
  EXPECT_TRUE(sink->text.empty());
  // Clears the cell so that the table no longer holds itself once the test ends.
  loop->at(size_t(0), 0) = Cell();
}

TEST(PlainTextProtocol, Properties) {
  PlainTextProtocol protocol;
  Ptr<Table> properties;
  ASSERT_TRUE(protocol.properties(properties).ok());
  EXPECT_EQ(properties->name(), Str("Protocol Properties"));
  Ptr<Table> endPoints;
  // The properties table holds a nested EndPoints table at item 1 of its "EndPoints" index, and
  // that table names the end point "Folder".
  ASSERT_TRUE(properties->get(Str("EndPoints"), 1).get(endPoints).ok());
  EXPECT_EQ(endPoints->name(), Str("EndPoints"));
  Str name;
  endPoints->get(Str("EndPoint"), 1).get(name, 0).ignore();
  EXPECT_EQ(name, Str("Folder"));
  // getType gives "edt" for "Editions" but "tbl" for "Dravels".
  EXPECT_EQ(protocol.getType(Str("Editions")), Str("edt"));
  EXPECT_EQ(protocol.getType(Str("Dravels")), Str("tbl"));
}
