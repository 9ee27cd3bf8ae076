// The first revision's form bounds no depth of its own: a table nested far deeper than the writer's walk may go is
// refused with a failure naming the bound, and nothing is written.
#include <gtest/gtest.h>

#include "plugins/protocols/plaintextprotocol/rev-1/PlainTextProtocol.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"
#include "table/TableWalk.h"

using namespace VX;
using VX::testing::MemorySink;

TEST(PlainTextDepth, ATableNestedBeyondTheBoundIsRefused) {
  auto nested = [](std::size_t levels) {
    Ptr<Table> table = makePtr<Table>(Str("T"));
    table->at(size_t(0), 0) = Cell("k");
    for (std::size_t level = 1; level < levels; ++level) {
      Ptr<Table> outer = makePtr<Table>(Str("T"));
      outer->at(size_t(0), 0) = Cell("k");
      outer->at(size_t(0), 1) = Cell(table);
      table = outer;
    }
    return table;
  };
  PlainTextProtocol protocol;
  auto written = makePtr<MemorySink>();
  Ptr<Table> atBound = nested(TableWalk::MaxDepth);
  EXPECT_TRUE(protocol.setProtocolStream(Ptr<Sink>(written), Ptr<Table>(), atBound).ok());
  EXPECT_FALSE(written->text.empty());

  auto refused = makePtr<MemorySink>();
  Ptr<Table> far = nested(100000);
  Status status = protocol.setProtocolStream(Ptr<Sink>(refused), Ptr<Table>(), far);
  EXPECT_EQ(status.text, Str("Unable to save: Tables nested deeper than 1000 levels"));
  EXPECT_TRUE(refused->text.empty());
}
