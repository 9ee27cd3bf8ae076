// Ragged tables (a long index beside many short ones, a key far along beside a cell far down) through the folder
// end point and the file-form plug-ins: a read is bounded by what it builds, so each loads, and saves and loads back
// as plain text in either revision, however many places (indices times the longest index) it spans. The first
// revision's file is read back by its own protocol's reader. In a process of its own under limits on its address
// space (not under the sanitizers, whose shadow memory needs it) and on the size of any file it writes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "plugins/protocols/plaintextprotocol/rev-1/PlainTextProtocol.h"
#include "stream/Stream.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/testing/AddressLimit.h"

using namespace VX;
using namespace VX::testing;

namespace {

constexpr rlim_t FileLimit = rlim_t(256) << 20;
constexpr std::size_t Headroom = std::size_t(1) << 30;

// An index "Log" of longItems items beside shortIndices indices of shortItems items each (their key included).
Ptr<Table> longBesideShort(std::size_t longItems, std::size_t shortIndices, std::size_t shortItems) {
  Ptr<Table> table = makePtr<Table>(Str("Ragged"));
  table->store(0, 0, Cell(Str("Log")));
  for (std::size_t j = 1; j < longItems; ++j) table->store(0, j, Cell(double(j)));
  for (std::size_t i = 1; i <= shortIndices; ++i) {
    table->store(i, 0, Cell(Str("P" + std::to_string(i))));
    for (std::size_t j = 1; j < shortItems; ++j) table->store(i, j, Cell(Str("v" + std::to_string(i))));
  }
  return table;
}

// The plain-text file of one table, lines given as "Row j: Col i - text" without their line ends.
std::string plainFile(std::vector<std::string> const& lines) {
  std::string text = "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\nTable TBL##1 Name Small\r\n";
  for (std::string const& line : lines) text += line + "\r\n";
  return text + "End\r\nData End\r\n";
}

// Whether two tables hold the same cells, each index as long as in the other.
void expectSame(Table const& read, Table const& written) {
  ASSERT_EQ(read.indices(), written.indices());
  for (std::size_t i = 0; i < written.indices(); ++i) {
    std::size_t const length = written.storage()->length(i);
    ASSERT_EQ(read.storage()->length(i), length) << "index " << i;
    for (std::size_t j = 0; j < length; ++j)
      ASSERT_EQ(read.at(i, j).text(), written.at(i, j).text()) << "index " << i << " item " << j;
  }
}

struct Form {
  char const* protocol;
  int revision;
  char const* desk;  // each form's saves on a desk of their own
};
constexpr Form PlainTwo{"PlainText", 2, "Rev2"}, PlainOne{"PlainText", 1, "Rev1"}, Xml{"TaggedXML", 1, "Xml"},
    Sql{"SQLDravel", 1, "Sql"};
constexpr Form Forms[] = {PlainTwo, PlainOne, Xml, Sql};

class RaggedTables : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    odbctest::source();
    root = new std::string(freshFolder("arena"));
    // Every plug-in is loaded before the limits are set.
    for (Form const& form : Forms) {
      Ptr<Table> small = longBesideShort(3, 2, 2);
      Status status = stream(form).save(small, place("Small", form.desk));
      ASSERT_TRUE(status.ok()) << status.text;
      Ptr<Table> back;
      status = load(form, "Small", back);
      ASSERT_TRUE(status.ok()) << status.text;
    }
    ASSERT_TRUE(limitProcess(FileLimit, Headroom));
  }

  static Stream stream(Form const& form) {
    if (std::string(form.protocol) == "SQLDravel")
      return Stream(Str("Arena"), Str("VxTest"), Str(form.protocol), Str("Odbc"), 1, 1);
    return Stream(Str("Test"), Str(*root), Str(form.protocol), Str("Folder"), 1, form.revision);
  }
  static Ptr<Table> place(char const* name, char const* desk) {
    return odbctest::attributes(odbctest::categories({{"Desk", Cell(Str(desk))}}), "Curves", name);
  }
  static std::string folder(char const* desk) { return *root + "/Curves/" + desk; }
  static Status load(Form const& form, char const* name, Ptr<Table>& table) {
    if (form.revision == 1 && std::string(form.protocol) == "PlainText") {
      // The file as the folder end point hands it on: its line ends read as line feeds.
      std::string const bytes = fileBytes(folder(form.desk) + "/" + name + ".tbl");
      std::string text;
      text.reserve(bytes.size());
      for (std::size_t k = 0; k < bytes.size(); ++k)
        if (bytes[k] != '\r' || k + 1 == bytes.size() || bytes[k + 1] != '\n') text.push_back(bytes[k]);
      return PlainTextProtocol().getProtocolStream(Ptr<Sink>(makePtr<MemorySink>(std::move(text))), table);
    }
    Ptr<Table> request = place(name, form.desk);
    return stream(form).load(request, table);
  }

  // Saves table as plain text in each revision, loads it back and saves and loads that again: the same cells each
  // time.
  static void roundTrips(Ptr<Table> const& table, char const* name) {
    for (Form const& form : {PlainTwo, PlainOne}) {
      SCOPED_TRACE(std::string("revision ") + std::to_string(form.revision));
      Ptr<Table> back = table;
      for (int pass = 0; pass < 2; ++pass) {
        Status status = stream(form).save(back, place(name, form.desk));
        ASSERT_TRUE(status.ok()) << status.text;
        back = Ptr<Table>();
        status = load(form, name, back);
        ASSERT_TRUE(status.ok()) << status.text;
        expectSame(*back, *table);
      }
    }
  }

  static std::string* root;
};

std::string* RaggedTables::root = nullptr;

}  // namespace

// Tables an earlier build saved as plain text and loaded, each spanning more places than 64 a cell and 2^26: 100
// indices, one of 1,100,000 items, the rest a key each; a 1,000,000-item index beside 100 indices of one item;
// 100,000 indices of a key and a value beside one of 1,000 items; 4,000 properties beside a log of 20,000 items.
// Each saves and loads back as plain text in either revision. Tagged XML, which writes every place, keeps its own
// bound for a save: it writes the table whole or refuses it, leaving no file.
TEST_F(RaggedTables, ALongIndexBesideShortOnesSavesAndLoadsBack) {
  struct Case {
    char const* name;
    std::size_t longItems, shortIndices, shortItems;
    bool large;  // left to the build without sanitizers
  } const cases[] = {
      {"Keys", 1100000, 99, 1, true},
      {"Items", 1000000, 100, 2, true},
      {"Pairs", 1000, 100000, 2, false},
      {"Log", 20000, 4000, 2, false},
  };
  for (Case const& c : cases) {
    if (c.large && sanitized()) continue;
    SCOPED_TRACE(c.name);
    Ptr<Table> table = longBesideShort(c.longItems, c.shortIndices, c.shortItems);
    roundTrips(table, c.name);

    Status status = stream(Xml).save(table, place(c.name, Xml.desk));
    if (!status.ok()) {
      EXPECT_FALSE(std::filesystem::exists(folder(Xml.desk) + "/" + c.name + ".tbl")) << status.text;
      continue;
    }
    Ptr<Table> back;
    ASSERT_TRUE(load(Xml, c.name, back).ok());
    EXPECT_EQ(back->indices(), table->indices());
  }
}

// A 140-byte file of exactly 2^26 places (a key at index 4095, a cell at item 16383) loads, and saves back as
// plain text in either revision; and a tagged-XML document of one index of 4,096 items, then 40,000 one-cell
// indices (819 KB, 163 million places), loads and saves as plain text.
TEST_F(RaggedTables, FilesOfManyPlacesLoadAndSaveBackAsPlainText) {
  std::string const corner = plainFile({"Row 0: Col 4095 - K", "Row 16383: Col 0 - x"});
  EXPECT_LT(corner.size(), 150u);
  std::filesystem::create_directories(folder(PlainTwo.desk));
  writeBytes(folder(PlainTwo.desk) + "/Corner.tbl", corner);
  Ptr<Table> table;
  Status status = load(PlainTwo, "Corner", table);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(table->indices(), 4096u);
  EXPECT_EQ(table->items(), 16384u);
  roundTrips(table, "Corner");

  std::string document =
      "<?xml version=\"1.0\"?>\n<Dravel Protocol=\"TaggedXML\" Revision=\"1\" Copyright=\"x\">\n<Table "
      "Name=\"Wide\">\n";
  for (std::size_t r = 0; r < 4096; ++r) document += "<A>" + std::to_string(r) + "</A>\n";
  for (std::size_t c = 0; c < 40000; ++c) document += "<C" + std::to_string(c) + ">1</C" + std::to_string(c) + ">\n";
  document += "</Table>\n</Dravel>\n";
  EXPECT_LT(document.size(), 840000u);
  std::filesystem::create_directories(folder(Xml.desk));
  writeBytes(folder(Xml.desk) + "/Wide.tbl", document);
  Ptr<Table> wide;
  status = load(Xml, "Wide", wide);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(wide->indices(), 40001u);
  EXPECT_EQ(wide->storage()->length(0), 4097u);
  EXPECT_EQ(wide->storage()->length(40000), 2u);
  roundTrips(wide, "Wide");
}

// The 145-byte file naming index 262,000 and item 16,000,000 makes 262,001 indices and 16,000,001 items, within
// what a read may build beyond the lines it reads (256 MB of cells): it loads and saves back as plain text in either
// revision, and tagged XML and the nested SQL form, which would write its 4.2e12 places, refuse it before their
// first byte.
TEST_F(RaggedTables, TheFarCornerFileIsAnsweredWithinTheReadersBound) {
  std::string const far = plainFile({"Row 0: Col 262000 - K", "Row 16000000: Col 0 - x"});
  EXPECT_LT(far.size(), 150u);
  std::filesystem::create_directories(folder(PlainTwo.desk));
  writeBytes(folder(PlainTwo.desk) + "/Far.tbl", far);
  Ptr<Table> table;
  auto const start = std::chrono::steady_clock::now();
  Status status = load(PlainTwo, "Far", table);
  auto const loaded = std::chrono::steady_clock::now();
  ASSERT_TRUE(status.ok()) << status.text;
  status = stream(PlainTwo).save(table, place("Far", PlainTwo.desk));
  auto const saved = std::chrono::steady_clock::now();
  ASSERT_TRUE(status.ok()) << status.text;
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  // For the record only: what the load and the save took, and the most the process has held.
  std::printf("far corner: load %.3f s, save %.3f s, peak %ld MB\n",
              std::chrono::duration<double>(loaded - start).count(),
              std::chrono::duration<double>(saved - loaded).count(), used.ru_maxrss / 1024);
  EXPECT_EQ(table->indices(), 262001u);
  EXPECT_EQ(table->storage()->length(0), 16000001u);
  EXPECT_EQ(table->storage()->length(262000), 1u);
  roundTrips(table, "Far");
  for (Form const& form : {Xml, Sql}) {
    SCOPED_TRACE(form.protocol);
    status = stream(form).save(table, place("Far", form.desk));
    EXPECT_FALSE(status.ok());
    Ptr<Table> copy;
    EXPECT_FALSE(load(form, "Far", copy).ok());
  }
  EXPECT_FALSE(std::filesystem::exists(folder(Xml.desk) + "/Far.tbl"));
}
