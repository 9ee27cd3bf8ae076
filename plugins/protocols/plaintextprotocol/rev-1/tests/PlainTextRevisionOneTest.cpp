// Revision 1 of the plain-text protocol: the file it writes, byte for byte, and its own reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/protocols/plaintextprotocol/rev-1/PlainTextProtocol.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"

using namespace VX;
using VX::testing::fileBytes;
using VX::testing::freshFolder;
using VX::testing::MemorySink;

namespace {

// A file sink whose name is the path; saving through it and committing puts the text in that file,
// and a fresh one on the same path reads it back.
class NamedSink : public FileSink {
public:
  explicit NamedSink(std::string const& path) { setName(Str(path)); }
};

// One index keyed "Item" with "Apple" at item 1; the file lists its rows from the highest down,
// "Row 1" before "Row 0".
Ptr<Table> prices() {
  Ptr<Table> table = makePtr<Table>(Str("Prices"));
  table->at(size_t(0), 0) = Cell("Item");
  table->at(size_t(0), 1) = Cell("Apple");
  return table;
}

// A persistence table whose "Name" index holds "Prices" at item 1; it fills the file's attribute
// section.
Ptr<Table> persistence() {
  Ptr<Table> table = makePtr<Table>(Str("Persistence"));
  table->at(Str("Name"), 1) = Cell("Prices");
  return table;
}

}  // namespace

TEST(PlainTextRevisionOne, WritesTheOlderForm) {
  PlainTextProtocol protocol;
  EXPECT_TRUE(protocol.name().empty());
  Ptr<Table> table = prices();
  // The table's own attribute and a two-line text: this revision leaves out the first and writes
  // the second with its line feed as it is.
  table->setAttribute(Str("Owner"), Cell("nobody")).ignore();
  table->at(size_t(0), 2) = Cell("a\nb");
  auto sink = makePtr<MemorySink>();
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(sink), persistence(), table).ok());
  EXPECT_EQ(sink->text,
            "TableProtocol PlainText 1\n"
            "Attributes\n"
            "Table TBL##1 Orientation Column Name Persistence\n"
            "Row 1: Col 0 - Prices\n"
            "Row 0: Col 0 - Name\n"
            "End\n"
            "Attributes End\n"
            "Data\n"
            "Table TBL##1 Orientation Column Name Prices\n"
            "Row 2: Col 0 - a\nb\n"
            "Row 1: Col 0 - Apple\n"
            "Row 0: Col 0 - Item\n"
            "End\n"
            "Data End\n");
  // The caller's attributes are neither written nor changed.
  Ptr<Table> attributes = table->getAttributes();
  // Only the "Owner" attribute is there, so writing added no index to the caller's attributes.
  EXPECT_EQ(attributes->indices(), 1u);
  Cell stored;
  table->getAttribute(Str("Persistence"), stored).ignore();
  EXPECT_EQ(stored.isA(), EmptyCell);
}

TEST(PlainTextRevisionOne, ItsOwnReaderTakesItsFileBack) {
  PlainTextProtocol protocol;
  Ptr<Table> table = prices();
  auto sink = makePtr<MemorySink>();
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(sink), persistence(), table).ok());
  Ptr<Table> back;
  // This revision's own two-argument reader takes the section after "Attributes" and then the one
  // after "Data".
  ASSERT_TRUE(protocol.getProtocolStream(Ptr<Sink>(sink), back).ok());
  ASSERT_FALSE(back.isNull());
  // The name keeps the blank before it.
  EXPECT_EQ(back->name(), Str(" Prices"));
  Str apple;
  // The read table is looked up by its key "Item", so the key line and item numbering survive the
  // round trip.
  back->get(Str("Item"), 1).get(apple, 0).ignore();
  EXPECT_EQ(apple, Str("Apple"));
  // The end points' slot is not this revision's reader.
  Ptr<Table> none;
  // The four-argument slot comes from the base class through the using declaration, and its answer
  // shows it was not overridden.
  EXPECT_EQ(protocol.getProtocolStream(Ptr<Sink>(sink), persistence(), none, true).text,
            Str("Protocol::getProtocolStream - not overridden"));
  Ptr<Table> properties;
  EXPECT_EQ(protocol.properties(properties).text, Str("Not implemented"));
}

// A file on disk, CR LF at every line end, read back through the file sink: table references and texts come back
// without the CR.
TEST(PlainTextRevisionOne, ItsOwnReaderTakesItsFileBackThroughTheFileSink) {
  PlainTextProtocol protocol;
  Ptr<Table> stock = makePtr<Table>(Str("Stock"));
  stock->at(size_t(0), 0) = Cell("Qty");
  stock->at(size_t(0), 1) = Cell(3.0);
  Ptr<Table> table = prices();
  // The nested table sits in index 1 and the persistence table refers to it too, so both sections
  // reach the same table.
  table->at(size_t(1), 0) = Cell("Stock");
  table->at(size_t(1), 1) = Cell(stock);
  Ptr<Table> attributes = persistence();
  attributes->at(Str("Genre"), 1) = Cell(stock);
  std::string const folder = freshFolder("revision-one");
  ASSERT_FALSE(folder.empty());
  std::string const path = folder + "/Prices.tbl";
  {
    auto sink = makePtr<NamedSink>(path);
    ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(sink), attributes, table).ok());
    ASSERT_TRUE(sink->commit().ok());
  }
  std::string const bytes = fileBytes(path);
  // A nested table is written as a reference to its own block, here the second one, and lines on
  // disk end in CR LF.
  EXPECT_NE(bytes.find("Row 1: Col 1 - TBL##2\r\n"), std::string::npos) << bytes;

  Ptr<Table> back;
  ASSERT_TRUE(protocol.getProtocolStream(Ptr<Sink>(makePtr<NamedSink>(path)), back).ok());
  ASSERT_FALSE(back.isNull());
  Str apple;
  back->get(size_t(0), 1).get(apple, 0).ignore();
  EXPECT_EQ(apple, Str("Apple"));
  Ptr<Table> nested;
  // The reference comes back as a table, with its number read without the CR.
  ASSERT_TRUE(back->get(size_t(1), 1).get(nested).ok());
  EXPECT_EQ(nested->name(), Str(" Stock"));
  double quantity = 0;
  nested->get(size_t(0), 1).get(quantity).ignore();
  EXPECT_EQ(quantity, 3.0);
  std::filesystem::remove_all(folder);
}

TEST(PlainTextRevisionOne, FailuresStopTheFile) {
  PlainTextProtocol protocol;
  Ptr<Table> table = prices();
  auto failing = makePtr<MemorySink>();
  // The first write fails: the failure text comes back and the sink holds nothing.
  failing->failAfter = 0;
  EXPECT_EQ(protocol.setProtocolStream(Ptr<Sink>(failing), persistence(), table).text,
            Str("Failed to write to stream"));
  EXPECT_TRUE(failing->text.empty());
  auto whole = makePtr<MemorySink>();
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(whole), persistence(), table).ok());
  // Failing at any write short of a full file makes the whole save fail.
  for (int n = 0; n < whole->writes; ++n) {
    auto cut = makePtr<MemorySink>();
    cut->failAfter = n;
    EXPECT_FALSE(protocol.setProtocolStream(Ptr<Sink>(cut), persistence(), table).ok()) << n;
  }

  Ptr<Table> loop = makePtr<Table>(Str("Loop"));
  // A table that contains itself is refused by the weighing before any line is written.
  loop->at(size_t(0), 0) = Cell(loop);
  auto sink = makePtr<MemorySink>();
  EXPECT_FALSE(protocol.setProtocolStream(Ptr<Sink>(sink), persistence(), loop).ok());
  EXPECT_TRUE(sink->text.empty());
  // Clearing the cell removes the self-reference the test built.
  loop->at(size_t(0), 0) = Cell();
}
