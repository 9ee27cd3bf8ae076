// The places a table read in the plain-text form spans (its indices times its width), under a limit on the address
// space, in a program of its own: the first test must meet no large blocks kept by an earlier one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"
#include "table/TablePlaces.h"
#include "table/testing/AddressLimit.h"

using namespace VX;
using VX::testing::AddressLimit;
using VX::testing::MemorySink;

namespace {

plaintext::Writer::Form const revisionTwo{true, true, false, true};
}  // namespace

namespace {

// A file of one table block holding the given cell lines.
std::string blockFile(std::string const& lines) {
  return "TableProtocol PlainText 2\nAttributes\nAttributes End\nData\nTable TBL##1 Name Wide\n" + lines +
         "End\nData End\n";
}

// index cells of item 0 each, the last index first, then one cell at item far of index 0.
std::string farCorner(std::size_t index, std::size_t far) {
  return blockFile("Row 0: Col " + std::to_string(index) + " - K\nRow " + std::to_string(far) + ": Col 0 - x\n");
}

Status readData(std::string const& text, bool readAhead, Ptr<Table>& table) {
  std::istringstream in(text);
  plaintext::Reader reader(in, {false, readAhead});
  return reader.getData(Str("Data"), table);
}

}  // namespace

// Two lines, one naming a far index and one a far item, would make a table of 4.2e12 places that every copy
// pads out: refused at the second line, before its index grows, at once and in little memory.
TEST(PlainTextForm, TwoLinesNamingAFarIndexAndAFarItemAreRefusedAtOnce) {
  std::string const text = farCorner(262000, 16000000);
  EXPECT_LT(text.size(), 160u);
  for (bool const readAhead : {false, true}) {
    Ptr<Table> table;
    Status status;
    {
      AddressLimit limit(std::size_t(64) << 20);
      status = readData(text, readAhead, table);
    }
    EXPECT_EQ(status.text, Str("Table 'Wide' spans 4192016262001 places (262001 indices, the longest holding 16000001 "
                               "items) for 2 cells: a read makes at most 64 places a cell, and 67108864 whatever it "
                               "reads"));
  }
}

// The places of a table read are weighed when its block ends, against 64 a cell read and 2^26 whatever is read;
// the writer refuses what the reader would, and saves what it takes. Just inside and just outside each figure:
// 2^18 indices of up to 256 and 257 items from two lines (the floor), and a long index beside 63 and 64 short
// ones (the multiple: 64 indices of up to 2^21 items where 2^21 + 63 cells are read).
TEST(PlainTextForm, ThePlacesATableSpansAreBoundedByTheCellsRead) {
  auto sparse = [](std::size_t indices, std::size_t width) {
    Ptr<Table> t = makePtr<Table>(Str("Wide"));
    t->at(indices - 1, 0) = Cell("K");
    t->at(std::size_t(0), width - 1) = Cell("x");
    return t;
  };
  auto fewLong = [](std::size_t shortIndices, std::size_t length) {
    Ptr<Table> t = makePtr<Table>(Str("Wide"));
    for (std::size_t j = 0; j < length; ++j) t->at(std::size_t(0), j) = Cell(double(j));
    for (std::size_t i = 1; i <= shortIndices; ++i) t->at(i, 0) = Cell(double(i));
    return t;
  };
  std::size_t const longest = std::size_t(1) << 21;
  struct Case {
    char const* what;
    Ptr<Table> table;
    std::size_t indices, width, cells;
    bool refused;
  } const cases[] = {
      {"floor", sparse(std::size_t(1) << 18, 256), std::size_t(1) << 18, 256, 2, false},
      {"past the floor", sparse(std::size_t(1) << 18, 257), std::size_t(1) << 18, 257, 2, true},
      {"multiple", fewLong(63, longest), 64, longest, longest + 63, false},
      {"past the multiple", fewLong(64, longest), 65, longest, longest + 64, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySink sink;
    Status saved = plaintext::Writer(sink, revisionTwo).inspect(*c.table);
    if (c.refused) {
      EXPECT_EQ(saved.text, Str("Unable to save table 'Wide' as plain text: it ") +
                                TablePlaces::spans(c.indices, c.width, c.cells));
      // The lines it would write, in its order, as the reader meets them.
      std::string lines;
      for (std::size_t i = c.table->indices(); i-- > 0;)
        for (std::size_t j = c.table->storage()->length(i); j-- > 0;)
          if (Cell const& cell = c.table->at(i, j); !cell.empty())
            lines += "Row " + std::to_string(j) + ": Col " + std::to_string(i) + " - " + cell.text().str() + "\n";
      std::string const text = blockFile(lines);
      Ptr<Table> back;
      EXPECT_EQ(readData(text, true, back).text, TablePlaces::refusal(Str("Wide"), c.indices, c.width, c.cells));
    } else {
      ASSERT_TRUE(saved.ok()) << saved.text;
      ASSERT_TRUE(plaintext::Writer(sink, revisionTwo).data(*c.table).ok());
      Ptr<Table> back;
      Status read = readData(sink.text, true, back);
      ASSERT_TRUE(read.ok()) << read.text;
      EXPECT_EQ(back->indices(), c.indices);
      EXPECT_EQ(back->items(), c.width);
    }
  }
}
