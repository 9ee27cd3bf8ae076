// Small tables whose saves would write gigabytes, through the file-form plug-ins onto a file sink that holds a
// limit: whatever the weighing decides, no save writes more than the limit, and one the sink stops leaves
// nothing. In a process of its own, under limits on the address space and on the size of a file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include "include/LibraryFactory.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "stream/Protocol.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/testing/BytesWritten.h"

using namespace VX;
using namespace VX::testing;

namespace {

// The limit each save is given, well below what these tables would write.
constexpr std::size_t Limit = std::size_t(16) << 20;

class NamedSink : public FileSink {
public:
  explicit NamedSink(std::string const& path) { setName(Str(path)); }
};

// levels tables above one holding text, each holding the one below twice, and a cell far down the top one.
Ptr<Table> sharedText(int levels, std::size_t length, std::size_t farRow) {
  Ptr<Table> table = makePtr<Table>(Str("L0"));
  table->at(Str("v"), 1) = Cell::ofText(Str(std::string(length, 'x')));
  for (int level = 1; level <= levels; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("L" + std::to_string(level)));
    outer->at(Str("a"), 1) = Cell(table);
    outer->at(Str("a"), 2) = Cell(table);
    table = outer;
  }
  table->at(std::size_t(1), 0) = Cell("b");
  table->at(std::size_t(1), farRow) = Cell("far");
  return table;
}

// One index: a long key, and a cell far down it.
Ptr<Table> longKey(std::size_t keyLength, char c, std::size_t farRow) {
  Ptr<Table> table = makePtr<Table>(Str("K"));
  table->at(std::size_t(0), 0) = Cell::ofText(Str(std::string(keyLength, c)));
  table->at(std::size_t(0), farRow) = Cell("x");
  return table;
}

// A key far along the indices and a cell far down the first.
Ptr<Table> farApart(std::size_t index, std::size_t row) {
  Ptr<Table> table = makePtr<Table>(Str("F"));
  table->at(index, 0) = Cell("k");
  table->at(std::size_t(0), row) = Cell("x");
  return table;
}

}  // namespace

class SaveLimit : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The plug-ins are loaded before the limits are set.
    for (auto [name, revision] : Forms) ASSERT_FALSE(LibraryFactory<Protocol>::create(Str(name), revision).isNull());
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit files{rlim_t(64) << 20, rlim_t(64) << 20};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &files), 0);
  }
  static constexpr std::pair<char const*, int> Forms[] = {{"PlainText", 2}, {"TaggedXML", 1}};
};

// A 13 KB plain-text file's table (a text of 11,000 bytes under 20 levels of tables that each hold the one
// below twice, and a cell at row 12,000,000 of the top table), a key of 1,000 double quotes over a cell at
// row 16,000,000, and a key at index 8,190 beside a cell at row 8,190: each form either writes what it writes
// within the limit, or is stopped before or at it and leaves no file.
TEST_F(SaveLimit, NoFormWritesPastItsLimit) {
  struct Case {
    char const* what;
    Ptr<Table> (*make)();
  } const cases[] = {
      {"shared text", [] { return sharedText(20, 11000, 12000000); }},
      {"long key", [] { return longKey(1000, '"', 16000000); }},
      {"far apart", [] { return farApart(8190, 8190); }},
  };
  AddressLimit limit(std::size_t(1) << 30);
  for (Case const& c : cases) {
    Ptr<Table> table = c.make();
    for (auto [name, revision] : Forms) {
      SCOPED_TRACE(std::string(c.what) + " as " + name);
      std::string const folder = freshFolder("limit");
      std::string const path = folder + "/T.tbl";
      Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(Str(name), revision);
      Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
      persistence->at(Str("Name"), 1) = Cell("T");
      std::size_t const before = bytesWritten();
      Status status;
      {
        Ptr<NamedSink> sink = makePtr<NamedSink>(path);
        sink->limit(Limit);
        status = protocol->setProtocolStream(Ptr<Sink>(sink), persistence, table);
        if (status.ok()) {
          EXPECT_TRUE(sink->commit().ok());
        }
      }
      std::size_t const written = bytesWritten() - before;
      ASSERT_NE(before, npos);
      // The limit counts the text as the form writes it; the file has a CR before each line feed.
      EXPECT_LE(written, Limit + Limit / 8) << status.text;
      if (!status.ok()) {
        EXPECT_EQ(entries(folder), std::set<std::string>{}) << status.text;
      } else
        EXPECT_LT(written, std::size_t(1) << 20);
    }
  }
}
