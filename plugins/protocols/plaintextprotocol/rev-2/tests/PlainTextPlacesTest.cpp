// Tables read in the plain-text form that span many places (their indices times their width), under a limit on the
// address space, in a program of their own: the first test must meet no large blocks kept by an earlier one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"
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

// Two lines, one naming a far index and one a far item: a table of 4.2e12 places that holds two cells. A read
// builds what the lines name, 16 million items and 262,001 indices, within what a reader may build beyond the
// lines it reads, and the writer saves it back as it reads.
TEST(PlainTextForm, TwoLinesNamingAFarIndexAndAFarItemLoadWithinTheReadersBound) {
  std::string const text = farCorner(262000, 16000000);
  EXPECT_LT(text.size(), 160u);
  for (bool const readAhead : {false, true}) {
    Ptr<Table> table;
    Status status;
    {
      AddressLimit limit(std::size_t(512) << 20);
      status = readData(text, readAhead, table);
    }
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(table->indices(), 262001u);
    EXPECT_EQ(table->storage()->length(0), 16000001u);
    EXPECT_EQ(table->storage()->length(262000), 1u);
    EXPECT_EQ(static_cast<Table const&>(*table).at(std::size_t(0), 16000000).text(), Str("x"));
    if (!readAhead) continue;
    MemorySink sink;
    Status saved;
    {
      AddressLimit limit(std::size_t(64) << 20);
      saved = plaintext::Writer(sink, revisionTwo).inspect(*table);
      if (saved.ok()) saved = plaintext::Writer(sink, revisionTwo).data(*table);
    }
    ASSERT_TRUE(saved.ok()) << saved.text;
    EXPECT_LT(sink.text.size(), 160u);
  }
}

// A read is bounded by what it builds, not by the places its tables span: a table of a few long indices and many
// short ones, or one key far along beside one cell far down, saves and reads back, however its places compare with
// the cells read. 2^18 indices of up to 257 items from two lines, 4,096 indices of up to 16,384 (2^26 places from
// two lines), and a long index beside 64 short ones.
TEST(PlainTextForm, ATableSavesAndReadsBackWhateverPlacesItSpans) {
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
    std::size_t indices, width;
  } const cases[] = {
      {"far apart", sparse(std::size_t(1) << 18, 257), std::size_t(1) << 18, 257},
      {"corner", sparse(4096, 16384), 4096, 16384},
      {"few long", fewLong(64, longest), 65, longest},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySink sink;
    Status saved = plaintext::Writer(sink, revisionTwo).inspect(*c.table);
    ASSERT_TRUE(saved.ok()) << saved.text;
    ASSERT_TRUE(plaintext::Writer(sink, revisionTwo).data(*c.table).ok());
    Ptr<Table> back;
    Status read = readData(sink.text, true, back);
    ASSERT_TRUE(read.ok()) << read.text;
    EXPECT_EQ(back->indices(), c.indices);
    EXPECT_EQ(back->items(), c.width);
    EXPECT_TRUE(back->match(c.table, true));
  }
}
