// What the writer's walks cost: many small table blocks what the same bytes cost in one flat table, the writer
// handing its text to a real file sink in pieces of about 64 KB however many blocks make it; and a table of
// many indices beside one long one what its cells cost. In a process of its own, under limits on the address
// space and on the size of a file, as it writes tens of megabytes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/SharedTables.h"

using namespace VX;
using namespace VX::testing;

namespace {

plaintext::Writer::Form const revisionTwo{true, true, false, true};

class NamedSink : public FileSink {
public:
  explicit NamedSink(std::string const& path) { setName(Str(path)); }
};

// What this process has asked of the system so far.
struct Usage {
  std::size_t writeCalls = npos;  // write calls made
  double seconds = 0;             // user and system time
};

Usage usage() {
  Usage now;
  std::ifstream io("/proc/self/io");
  std::string word;
  std::size_t value = 0;
  while (io >> word >> value)
    if (word == "syscw:") now.writeCalls = value;
  rusage own{};
  ::getrusage(RUSAGE_SELF, &own);
  now.seconds =
      double(own.ru_utime.tv_sec + own.ru_stime.tv_sec) + double(own.ru_utime.tv_usec + own.ru_stime.tv_usec) / 1e6;
  return now;
}

struct Saved {
  std::size_t bytes = 0;
  std::size_t writeCalls = 0;
};

// Saves table through a file sink in folder: the file's size and the write calls the save made.
Saved save(Table const& table, std::string const& folder) {
  std::string const path = folder + "/T.tbl";
  Usage const before = usage();
  {
    NamedSink sink(path);
    plaintext::Writer writer(sink, revisionTwo);
    EXPECT_TRUE(writer.data(table).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  return Saved{std::filesystem::file_size(path), usage().writeCalls - before.writeCalls};
}

}  // namespace

class PlainTextBlocks : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit files{rlim_t(256) << 20, rlim_t(256) << 20};
    ::setrlimit(RLIMIT_FSIZE, &files);
  }
};

// 2^18 leaf blocks and as many above them, each a few lines: the write calls are those of the bytes, as for a
// flat table of the same bytes (what the save's time is, the bench tells).
TEST_F(PlainTextBlocks, ManySmallBlocksCostWhatTheSameBytesFlatCost) {
  std::string const folder = freshFolder("blocks");
  Ptr<Table> nested = test::doubling(18);
  AddressLimit limit(std::size_t(1) << 30);
  Saved const blocks = save(*nested, folder);

  // One table of lines about as long, as many bytes.
  Table flat{Str("Flat")};
  std::string const text(40, 'x');
  std::size_t const rows = blocks.bytes / (text.size() + 20);
  flat.at(Str("v"), rows);
  for (std::size_t j = 1; j <= rows; ++j) flat.at(std::size_t(0), j) = Cell::ofText(Str(text));
  Saved const lines = save(flat, folder);

  std::printf("blocks: %zu bytes, %zu write calls; flat: %zu bytes, %zu write calls\n", blocks.bytes, blocks.writeCalls,
              lines.bytes, lines.writeCalls);
  ASSERT_GT(blocks.bytes, std::size_t(20) << 20);
  ASSERT_NE(blocks.writeCalls, npos);
  // A piece of 64 KB takes one or two write calls (its CR LF line ends make it larger).
  EXPECT_LE(blocks.writeCalls, blocks.bytes / (std::size_t(1) << 15) + 8);
  EXPECT_LE(blocks.writeCalls, lines.writeCalls * 2);
}

// 20,000 indices beside one of a million items: the checks and the writing walk each index as far as it holds
// items, a million cells and not the 2e10 places of every index to the longest one's length.
TEST_F(PlainTextBlocks, ATableOfManyIndicesBesideALongOneCostsItsCells) {
  std::string const folder = freshFolder("wide");
  Table table{Str("Wide")};
  std::size_t const indices = 20000, items = 1000000;
  table.at(indices - 1, 0) = Cell("K");
  table.at(std::size_t(0), 0) = Cell("x");
  table.at(std::size_t(0), items - 1) = Cell("far");
  AddressLimit limit(std::size_t(256) << 20);
  Usage const before = usage();
  NamedSink sink(folder + "/T.tbl");
  plaintext::Writer writer(sink, revisionTwo);
  Status const inspected = writer.inspect(table);
  EXPECT_TRUE(inspected.ok()) << inspected.text;
  // The writing walk, as a caller that takes no look first meets it.
  ASSERT_TRUE(writer.data(table).ok());
  ASSERT_TRUE(sink.commit().ok());
  double const seconds = usage().seconds - before.seconds;
  EXPECT_EQ(fileBytes(folder + "/T.tbl"),
            "Data\r\nTable TBL##1 Name Wide\r\nRow 0: Col 19999 - K\r\nRow 999999: Col 0 - far\r\n"
            "Row 0: Col 0 - x\r\nEnd\r\nData End\r\n");
  // Some milliseconds; every place of every index would take a minute, far longer under the sanitizers.
  EXPECT_LT(seconds, sanitized() ? 10.0 : 2.0);
}
