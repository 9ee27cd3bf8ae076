// Revision 1 of the plain-text protocol: the file it writes, byte for byte, and its own reader.
#include <gtest/gtest.h>

#include <string>

#include "plugins/protocols/plaintextprotocol/rev-1/PlainTextProtocol.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"

using namespace VX;
using VX::testing::MemorySink;

namespace {

Ptr<Table> prices() {
  Ptr<Table> table = makePtr<Table>(Str("Prices"));
  table->at(size_t(0), 0) = Cell("Item");
  table->at(size_t(0), 1) = Cell("Apple");
  return table;
}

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
  ASSERT_TRUE(protocol.getProtocolStream(Ptr<Sink>(sink), back).ok());
  ASSERT_FALSE(back.isNull());
  // The name keeps the blank before it.
  EXPECT_EQ(back->name(), Str(" Prices"));
  Str apple;
  back->get(Str("Item"), 1).get(apple, 0).ignore();
  EXPECT_EQ(apple, Str("Apple"));
  // The end points' slot is not this revision's reader.
  Ptr<Table> none;
  EXPECT_EQ(protocol.getProtocolStream(Ptr<Sink>(sink), persistence(), none, true).text,
            Str("Protocol::getProtocolStream - not overridden"));
  Ptr<Table> properties;
  EXPECT_EQ(protocol.properties(properties).text, Str("Not implemented"));
}

TEST(PlainTextRevisionOne, FailuresStopTheFile) {
  PlainTextProtocol protocol;
  Ptr<Table> table = prices();
  auto failing = makePtr<MemorySink>();
  failing->failAfter = 0;
  EXPECT_EQ(protocol.setProtocolStream(Ptr<Sink>(failing), persistence(), table).text,
            Str("Failed to write to stream"));
  EXPECT_TRUE(failing->text.empty());
  auto whole = makePtr<MemorySink>();
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(whole), persistence(), table).ok());
  for (int n = 0; n < whole->writes; ++n) {
    auto cut = makePtr<MemorySink>();
    cut->failAfter = n;
    EXPECT_FALSE(protocol.setProtocolStream(Ptr<Sink>(cut), persistence(), table).ok()) << n;
  }

  Ptr<Table> loop = makePtr<Table>(Str("Loop"));
  loop->at(size_t(0), 0) = Cell(loop);
  auto sink = makePtr<MemorySink>();
  EXPECT_FALSE(protocol.setProtocolStream(Ptr<Sink>(sink), persistence(), loop).ok());
  EXPECT_TRUE(sink->text.empty());
  loop->at(size_t(0), 0) = Cell();
}
