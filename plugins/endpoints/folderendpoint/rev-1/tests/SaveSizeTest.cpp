// Saves of tables whose cells share nested tables, in every form that writes a shared table out at each path
// (plain text and tagged XML into a folder, the nested SQL form into a database), in a process of its own
// under limits: its address space held near its size once the plug-ins are in (not under the sanitizers,
// whose shadow memory needs it), and the size of any file it writes, so that a save that ran away fails at
// once instead of filling the disk.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "plugins/protocols/plaintextprotocol/testing/LevelBlocks.h"
#include "stream/Stream.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableWalk.h"
#include "table/testing/AddressLimit.h"
#include "table/testing/BytesWritten.h"

using namespace VX;
using namespace VX::testing;

namespace {

// The limit on what a file of the process may hold: far more than any save here writes when it succeeds.
constexpr rlim_t FileLimit = rlim_t(64) << 20;
// The room the address space has beyond its size once the plug-ins are loaded.
constexpr std::size_t Headroom = std::size_t(512) << 20;

// The count after "would write " in a refusal.
std::size_t wouldWrite(Str const& refusal) {
  std::string const& text = refusal.str();
  std::size_t const at = text.find("would write ");
  return at == std::string::npos ? 0 : std::stoull(text.substr(at + 12));
}

// The plain-text file of a table that holds the one below twice, levels times, above a table holding one
// text of length bytes: each table written once, the ones above naming it twice. About length bytes.
std::string sharedLevelsFile(int levels, std::size_t length) {
  std::string text = "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\n";
  auto number = [&](int level) { return "TBL##" + std::to_string(levels + 1 - level); };
  text += "Table " + number(0) + " Name L0\r\nRow 1: Col 0 - " + std::string(length, 'x') +
          "\r\nRow 0: Col 0 - v\r\nEnd\r\n";
  for (int level = 1; level <= levels; ++level) {
    text += "Table " + number(level) + " Name L" + std::to_string(level) + "\r\n";
    text += "Row 2: Col 0 - " + number(level - 1) + "\r\nRow 1: Col 0 - " + number(level - 1) + "\r\n";
    text += "Row 0: Col 0 - a\r\nEnd\r\n";
  }
  return text + "Data End\r\n";
}

// rows positions with a name and an amount of their own, each holding the same small curve.
Ptr<Table> positions(std::size_t rows) {
  Ptr<Table> curve = makePtr<Table>(Str("Curve"));
  for (std::size_t j = 1; j <= 4; ++j) {
    curve->at(Str("Tenor"), j) = Cell(Str(std::to_string(j) + "Y"));
    curve->at(Str("Rate"), j) = Cell(0.25 * double(j));
    curve->at(Str("Source"), j) = Cell(Str("Quoted"));
  }
  Ptr<Table> table = makePtr<Table>(Str("Positions"));
  table->at(Str("Name"), rows);
  table->at(Str("Amount"), rows);
  table->at(Str("Curve"), rows);
  for (std::size_t j = 1; j <= rows; ++j) {
    table->at(std::size_t(0), j) = Cell(Str("Position " + std::to_string(j)));
    table->at(std::size_t(1), j) = Cell(double(j));
    table->at(std::size_t(2), j) = Cell(curve);
  }
  return table;
}

class SaveSize : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    odbctest::source();
    root = new std::string(freshFolder("arena"));
    // Every plug-in is loaded before the limits are set: revision 1 of plain text too.
    Ptr<Table> older = positions(1);
    ASSERT_TRUE(stream("PlainText", 1).save(older, place("Small", "PlainText 1")).ok());
    for (char const* protocol : Protocols) {
      Ptr<Table> small = positions(1);
      Status status = stream(protocol).save(small, place("Small", protocol));
      ASSERT_TRUE(status.ok()) << status.text;
      Ptr<Table> back;
      Ptr<Table> request = place("Small", protocol);
      status = stream(protocol).load(request, back);
      ASSERT_TRUE(status.ok()) << status.text;
    }
    ASSERT_TRUE(limitProcess(FileLimit, Headroom));
  }

  // The forms that write a shared table out at each path: two into the folder, one into the database.
  static constexpr char const* Protocols[] = {"PlainText", "TaggedXML", "SQLDravel"};
  // revision: the plain-text protocol's, 2 unless given.
  static Stream stream(std::string const& protocol, int revision = 0) {
    if (protocol == "SQLDravel") return Stream(Str("Arena"), Str("VxTest"), Str(protocol), Str("Odbc"), 1, 1);
    if (revision == 0) revision = protocol == "PlainText" ? 2 : 1;
    return Stream(Str("Test"), Str(*root), Str(protocol), Str("Folder"), 1, revision);
  }
  // name on a desk, each form's saves on one of their own.
  static Ptr<Table> place(char const* name, char const* desk = "Rates") {
    return odbctest::attributes(odbctest::categories({{"Desk", Cell(Str(desk))}}), "Curves", name);
  }
  // The folder of a desk's files.
  static std::string folder(char const* desk = "Rates") { return *root + "/Curves/" + desk; }

  static std::string* root;
};

std::string* SaveSize::root = nullptr;

}  // namespace

// A 102 KB file: one 100,000-byte text under 20 levels of tables that each hold the one below twice. It loads at
// once, and every form refuses to write it out at each of its 2^20 paths (105 GB) before writing anything.
TEST_F(SaveSize, ALongTextSharedLevelAfterLevelIsRefusedByEveryFormBeforeItsFirstByte) {
  std::string const file = sharedLevelsFile(20, 100000);
  ASSERT_LT(file.size(), 103000u);
  std::filesystem::create_directories(folder());
  writeBytes(folder() + "/Shared.tbl", file);
  Ptr<Table> shared;
  Ptr<Table> request = place("Shared");
  Status status = stream("PlainText").load(request, shared);
  ASSERT_TRUE(status.ok()) << status.text;
  ASSERT_EQ(shared->name(), Str("L20"));

  struct Form {
    char const* protocol;
    std::string refusal;
  } const forms[] = {
      {"PlainText", "Unable to save this table as plain text: it would write "},
      {"TaggedXML", "Unable to save table 'L20' as tagged XML: it would write "},
      {"SQLDravel", "The table cannot be saved: it would write "},
  };
  for (Form const& form : forms) {
    std::size_t const before = bytesWritten();
    status = stream(form.protocol).save(shared, place("Copy"));
    std::size_t const after = bytesWritten();
    EXPECT_EQ(status.text.str().rfind(form.refusal, 0), 0u) << status.text;
    // Every path, each with the text: the figure is the same whatever attributes the form carries.
    EXPECT_GE(wouldWrite(status.text), (std::size_t(1) << 20) * 100000) << status.text;
    EXPECT_NE(status.text.str().find("bytes, more than the 268435456 a table holding "), std::string::npos);
    // Not one copy of the text went out.
    ASSERT_NE(after, npos);
    EXPECT_LT(after - before, 100000u) << form.refusal;
  }
  // Nothing was written: no file beside the one loaded, and no save of the name in the database.
  EXPECT_EQ(entries(folder()), std::set<std::string>{"Shared.tbl"});
  Ptr<Table> copy;
  request = place("Copy");
  EXPECT_EQ(stream("SQLDravel").load(request, copy).text, Str("No Dravel found"));
}

// A table large for honest reasons, rows that each hold the same small table, is written out in every form and
// reads back whole.
TEST_F(SaveSize, RowsSharingASmallTableSaveInEveryForm) {
  struct Form {
    char const* protocol;
    std::size_t rows;  // fewer for the database, whose inserts are slower
  } const forms[] = {{"PlainText", 20000}, {"TaggedXML", 20000}, {"SQLDravel", 2000}};
  for (Form const& form : forms) {
    Ptr<Table> table = positions(form.rows);
    Status status = stream(form.protocol).save(table, place("Positions", form.protocol));
    ASSERT_TRUE(status.ok()) << status.text;
    Ptr<Table> back;
    Ptr<Table> request = place("Positions", form.protocol);
    status = stream(form.protocol).load(request, back);
    ASSERT_TRUE(status.ok()) << status.text;
    Table const& read = *back;
    ASSERT_EQ(read.items(), form.rows + 1);
    Ptr<Table> curve;
    ASSERT_TRUE(read.at(Str("Curve"), form.rows).get(curve).ok());
    EXPECT_EQ(static_cast<Table const&>(*curve).at(Str("Tenor"), 4).text(), Str("4Y"));
    EXPECT_EQ(read.at(Str("Name"), form.rows).text(), Str("Position " + std::to_string(form.rows)));
  }
}

namespace {

// A plain-text file of one table, lines given as "Row j: Col i - text" without their line ends.
std::string plainFile(std::vector<std::string> const& lines) {
  std::string text = "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\nTable TBL##1 Name Small\r\n";
  for (std::string const& line : lines) text += line + "\r\n";
  return text + "End\r\nData End\r\n";
}

}  // namespace

// Small files whose tables a form would write out as gigabytes: each form that would is refused before its
// first byte, naming what it would write; one that writes them small saves them.
TEST_F(SaveSize, SmallFilesAFormWouldWriteAsGigabytesAreRefusedBeforeTheirFirstByte) {
  // 20 levels of tables holding the one below twice over an 11,000-byte text, and one far cell in the top table:
  // its empty cells are held as nothing, and every form would write the text 2^20 times.
  std::string shared = sharedLevelsFile(20, 11000);
  shared.insert(shared.rfind("Row 0: Col 0 - a"), "Row 12000000: Col 1 - x\r\n");
  // One key of 1,000 '"' over a far cell: tagged XML writes the key, escaped, twice at every cell, and the
  // nested SQL form once in every row.
  std::string const quotes = plainFile({"Row 16000000: Col 0 - x", "Row 0: Col 0 - " + std::string(1000, '"')});
  // A far key and a far cell: every index holds a cell at every item in tagged XML and the nested SQL form.
  std::string const corner = plainFile({"Row 0: Col 8190 - K", "Row 8190: Col 0 - x"});
  // What each form would write, in the order of forms below; 0 for a form that writes it about as small as it
  // is.
  struct File {
    char const* name;
    std::string bytes;
    std::size_t wouldWrite[3];
  } const files[] = {
      {"Shared", shared, {11685333506, 11978224458, 12399304965}},
      {"Quotes", quotes, {0, 192096000422, 16468891669}},
      {"Corner", corner, {0, 1860014942, 1735321437}},
  };
  EXPECT_LT(shared.size(), 14000u);
  EXPECT_LT(quotes.size(), 1200u);
  EXPECT_LT(corner.size(), 200u);

  struct Form {
    char const* protocol;
    std::string refusal;  // how its refusal starts, the table's name at %
  } const forms[] = {
      {"PlainText", "Unable to save this table as plain text: it would write "},
      {"TaggedXML", "Unable to save table '%' as tagged XML: it would write "},
      {"SQLDravel", "The table cannot be saved: it would write "},
  };
  std::filesystem::create_directories(folder("Small files"));
  for (File const& file : files) {
    SCOPED_TRACE(file.name);
    writeBytes(folder("Small files") + "/" + file.name + ".tbl", file.bytes);
    Ptr<Table> table;
    Ptr<Table> request = place(file.name, "Small files");
    Status status = stream("PlainText").load(request, table);
    ASSERT_TRUE(status.ok()) << status.text;
    for (std::size_t f = 0; f < std::size(forms); ++f) {
      Form const& form = forms[f];
      SCOPED_TRACE(form.protocol);
      std::string refusal = form.refusal;
      if (std::size_t const at = refusal.find('%'); at != std::string::npos)
        refusal.replace(at, 1, table->name().str());
      std::size_t const before = bytesWritten();
      status = stream(form.protocol).save(table, place(file.name, form.protocol));
      std::size_t const after = bytesWritten();
      ASSERT_NE(after, npos);
      if (file.wouldWrite[f] == 0) {
        ASSERT_TRUE(status.ok()) << status.text;
        EXPECT_LT(after - before, file.bytes.size() + 4096);  // and the persistence attributes
        continue;
      }
      EXPECT_EQ(status.text.str().rfind(refusal, 0), 0u) << status.text;
      EXPECT_EQ(wouldWrite(status.text), file.wouldWrite[f]) << status.text;
      EXPECT_LT(after - before, 4096u);
      Ptr<Table> copy;
      request = place(file.name, form.protocol);
      EXPECT_FALSE(stream(form.protocol).load(request, copy).ok());
    }
  }
}

// A 2.68 MB file of one 3,000-byte key over 100,000 rows saves back as plain text, which writes a key once; tagged
// XML, which names every cell by its key, truly writes 600 MB of it and is refused.
TEST_F(SaveSize, ALongKeyOverManyRowsSavesBackAsPlainText) {
  std::vector<std::string> lines;
  for (std::size_t j = 100000; j >= 1; --j)
    lines.push_back("Row " + std::to_string(j) + ": Col 0 - r" + std::to_string(j));
  lines.push_back("Row 0: Col 0 - " + std::string(3000, 'k'));
  std::string const file = plainFile(lines);
  EXPECT_GT(file.size(), 2600000u);
  std::filesystem::create_directories(folder("Keys"));
  writeBytes(folder("Keys") + "/Keyed.tbl", file);
  Ptr<Table> table;
  Ptr<Table> request = place("Keyed", "Keys");
  Status status = stream("PlainText").load(request, table);
  ASSERT_TRUE(status.ok()) << status.text;

  status = stream("PlainText").save(table, place("Keyed", "Keys"));
  ASSERT_TRUE(status.ok()) << status.text;
  Ptr<Table> back;
  request = place("Keyed", "Keys");
  ASSERT_TRUE(stream("PlainText").load(request, back).ok());
  EXPECT_EQ(back->items(), 100001u);
  EXPECT_EQ(static_cast<Table const&>(*back).at(std::size_t(0), 0).text(), Str(std::string(3000, 'k')));
  EXPECT_EQ(static_cast<Table const&>(*back).at(std::size_t(0), 100000).text(), Str("r100000"));

  status = stream("TaggedXML").save(table, place("Keyed", "TaggedXML"));
  EXPECT_EQ(status.text.str().rfind("Unable to save table 'Small' as tagged XML: it would write 6", 0), 0u)
      << status.text;
  EXPECT_EQ(status.text.str().find(TablePathCount::Shared), std::string::npos);
}

// A table that passes the bound because a nested table is written out at every cell holding it stays refused in
// every form, and its refusal says so.
TEST_F(SaveSize, ATableHeldByManyCellsIsRefusedSayingSo) {
  Ptr<Table> positions = makePtr<Table>(Str("Book"));
  for (std::size_t j = 1; j <= 10000; ++j) {
    positions->at(Str("Name"), j) = Cell(Str("Position " + std::to_string(j)));
    positions->at(Str("Amount"), j) = Cell(double(j) * 1.5);
  }
  Ptr<Table> rows = makePtr<Table>(Str("Days"));
  for (std::size_t j = 1; j <= 1000; ++j) rows->at(Str("Book"), j) = Cell(positions);
  for (char const* protocol : Protocols) {
    std::size_t const before = bytesWritten();
    Status status = stream(protocol).save(rows, place("Days", protocol));
    EXPECT_LT(bytesWritten() - before, 4096u);
    EXPECT_GT(wouldWrite(status.text), TablePathCount::ByteBoundFloor) << status.text;
    std::string const& text = status.text.str();
    EXPECT_EQ(text.substr(text.size() - std::strlen(TablePathCount::Shared)), TablePathCount::Shared) << text;
  }
}

namespace {

// The plain-text blocks of levels tables each holding the one below twice, over a table of a key at index 4095 and a
// cell at item 16383 (2^26 places, a gigabyte padded), numbered from first; the top is first + levels.
std::string levelsOverFar(int levels, int first) {
  return test::levelBlocks(levels, first, "Far", "Row 16383: Col 0 - x\r\nRow 0: Col 4095 - K\r\n");
}

// The process's peak resident memory so far, in bytes.
std::size_t peakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

}  // namespace

// A 2 KB attribute object of the genre G whose persistence table holds, under "Levels", ten levels over the far
// table: 1024 paths to a table of 2^26 places. The end point copies the genre's attributes on every save and load
// into the genre, each time as they are held, so each costs what they hold, not a gigabyte a path.
TEST_F(SaveSize, SavesAndLoadsInAGenreWhoseAttributesShareAFarTableCostWhatTheyHold) {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("Categories"), 0);
  auto request = [&](char const* name, char const* type) {
    Ptr<Table> made;
    EXPECT_TRUE(Stream::setupPersistenceAttributes(categories, made, Str("Class"), Str("G"), Str(name), Str(type), -1,
                                                   -1, false)
                    .ok());
    return made;
  };
  Ptr<Table> object = makePtr<Table>(Str("G"));
  Status status = stream("PlainText").save(object, request("G", "Attributes"));
  ASSERT_TRUE(status.ok()) << status.text;
  std::string const file = *root + "/G/G.att";
  std::string text = fileBytes(file);
  // The levels' blocks before the persistence table's, which names the top under a key of its own.
  std::size_t const header = text.find(" Name Persistence\r\n");
  ASSERT_NE(header, std::string::npos) << text;
  std::size_t const start = text.rfind("Table TBL##", header), end = text.find("\r\nEnd\r\n", header);
  std::size_t index = 0;
  for (std::size_t at = text.find(": Col ", start); at < end; at = text.find(": Col ", at + 1))
    index = std::max<std::size_t>(index, std::stoul(text.substr(at + 6)) + 1);
  std::string const column = "Col " + std::to_string(index) + " - ";
  text.insert(end + 2, "Row 1: " + column + "TBL##1010\r\nRow 0: " + column + "Levels\r\n");
  text.insert(start, levelsOverFar(10, 1000));
  ASSERT_LT(text.size(), 2048u);
  writeBytes(file, text);
  // A table of G as a peer wrote it, for the load.
  writeBytes(*root + "/G/Y.tbl",
             "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\nTable TBL##1 Name Y\r\n"
             "Row 1: Col 0 - 1\r\nRow 0: Col 0 - k\r\nEnd\r\nData End\r\n");

  std::size_t const before = peakMemory();
  // Revision 1 writes the persistence table beside the table as it is, one far cell at each of its 1024 paths.
  // Revision 2 and tagged XML first overlay it onto the table's attributes, each pair of tables once, and then
  // weigh what they would write at every path: more than a file of theirs may make, refused before writing.
  struct Form {
    char const* protocol;
    int revision;
    bool saves;
  };
  for (Form const form : {Form{"PlainText", 2, false}, Form{"TaggedXML", 1, false}, Form{"PlainText", 1, true}}) {
    SCOPED_TRACE(std::string(form.protocol) + " " + std::to_string(form.revision));
    Ptr<Table> table = positions(1);
    status = stream(form.protocol, form.revision).save(table, request("X", "Dravels"));
    if (form.saves)
      ASSERT_TRUE(status.ok()) << status.text;
    else
      EXPECT_EQ(status.text.str().rfind("Unable to save ", 0), 0u) << status.text;
  }
  std::string const saved = fileBytes(*root + "/G/X.tbl");
  EXPECT_NE(saved.find("Row 16383: Col 0 - x\r\n"), std::string::npos);
  Ptr<Table> loaded;
  Ptr<Table> asked = request("Y", "Dravels");
  status = stream("PlainText").load(asked, loaded);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(loaded->name(), Str("Y"));
  if (!sanitized()) {  // the sanitizers' own memory aside
    EXPECT_LT(peakMemory() - before, std::size_t(16) << 20);
  }
}
