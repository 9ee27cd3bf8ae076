// Tagged XML on real files: saved through a stream over the folder end point, both plug-ins loaded by the
// environment, and read back with the protocol found from the file's own root element.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "plugins/protocols/taggedxml/tests/XmlTestTables.h"
#include "stream/Stream.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using VX::xmltest::at;
using VX::xmltest::table;
using VX::xmltest::text;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, with no line-end translation; if the file cannot be opened
// the result is empty.
std::string read(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Binary mode with trunc replaces any earlier content with exactly the given bytes, so a test can
// plant a damaged file where the stream will look for it.
void write(fs::path const& path, std::string const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The golden text with the line ends a file sink writes.
std::string golden(char const* name) {
  // Golden files hold plain newlines; each '\n' becomes "\r\n" to match what the folder sink
  // writes, so "a\nb" becomes "a\r\nb".
  std::string lines = read(fs::path(TAGGEDXML_GOLDEN_DIR) / name);
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class TaggedXMLFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts from an empty arena, so file comparisons and the whole-arena snapshots
    // below see only what that test wrote.
    root = fs::path(std::getenv("VX_TEST_SANDBOX")) / "arena";
    fs::remove_all(root);
    fs::create_directories(root);
  }

  // Builds a new stream over the arena with the TaggedXML protocol and the Folder end point; each
  // save and load below makes its own stream, so no state carries between calls.
  Stream stream() const { return Stream(Str("Test"), Str(root.string()), Str("TaggedXML"), Str("Folder"), 1, 1); }

  // The persistence tree of the table name in genre Market, category Europe.
  static Ptr<Table> attributes(char const* name) {
    // One Categories item holding Europe, which with genre Market gives the Market/Europe folder
    // that file() expects.
    Ptr<Table> categories = table("Categories");
    categories->at(Str("Categories"), npos) = Cell(Str("Europe"));
    Ptr<Table> result;
    EXPECT_TRUE(Stream::setupPersistenceAttributes(categories, result, Str("Curves"), Str("Market"), Str(name),
                                                   Str("Dravels"), -1, -1, false)
                    .ok());
    return result;
  }

  // Where the folder end point keeps a saved table: arena/Market/Europe/<name>.tbl.
  fs::path file(char const* name) const { return root / "Market" / "Europe" / (std::string(name) + ".tbl"); }

  // Only the persistence tree is passed, so the load has to learn the protocol from the stored
  // file itself.
  Status load(char const* name, Ptr<Table>& result) {
    Ptr<Table> query = attributes(name);
    return stream().load(query, result);
  }

  fs::path root;
};

}  // namespace

TEST_F(TaggedXMLFolder, SavesTheExactDocumentAndFindsItsProtocolOnLoad) {
  Ptr<Table> shape = table("Shape");
  // Writing at npos appends a new item to the key, so the two Tenor writes give items 1 and 2, and
  // at(back, "Tenor", 2) reads "3M".
  shape->at(Str("Points"), npos) = Cell(1.0);
  Ptr<Table> rates = table("Rates");
  rates->at(Str("Tenor"), npos) = Cell(Str("1M"));
  rates->at(Str("Tenor"), npos) = Cell(Str("3M"));
  rates->at(Str("Value"), npos) = Cell(0.5);
  rates->at(Str("Curve"), npos) = Cell(shape);
  rates->setAttribute(Str("Source"), Cell(Str("Desk 4"))).ignore();

  // The genre says plainly that it keeps no editions, so that the file holds exactly what is given here.
  Ptr<Table> persistence = attributes("Rates");
  persistence->atXPath(Str("Persistence/Genre/Audit"), true) = Cell(0.0);
  Status saved = stream().save(rates, persistence);
  ASSERT_TRUE(saved.ok()) << saved.message(true);
  // The saved bytes must equal the golden document exactly, line ends included.
  EXPECT_EQ(read(file("Rates")), golden("RatesFolder.xml"));

  // No protocol is named: the root element of the file names it.
  Ptr<Table> back;
  Status loaded = load("Rates", back);
  ASSERT_TRUE(loaded.ok()) << loaded.message(true);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->name(), Str("Rates"));
  EXPECT_EQ(text(at(back, "Tenor", 2)), Str("3M"));
  double value = 0;
  EXPECT_TRUE(at(back, "Value", 1).get(value).ok());
  EXPECT_EQ(value, 0.5);
  Ptr<Table> curve;
  ASSERT_TRUE(at(back, "Curve", 1).get(curve).ok());
  EXPECT_EQ(curve->name(), Str("Shape"));
  Cell attribute;
  // The loaded table carries the persistence tree it was stored under, so the genre can be read
  // back from its attributes.
  back->getAttribute(Str("Persistence/Genre/Genre"), attribute).ignore();
  EXPECT_EQ(text(attribute), Str("Market"));
  back->getAttribute(Str("Source"), attribute).ignore();
  EXPECT_EQ(text(attribute), Str("Desk 4"));
}

TEST_F(TaggedXMLFolder, RoundTripsEveryCellKindThroughAFile) {
  Ptr<Table> inner = table("Inner");
  inner->at(Str("Depth"), npos) = Cell(2.0);
  Ptr<Table> kinds = table("Every Kind");
  // Markup characters, quotes, a CR LF pair and a lone CR must all survive escaping and line-end
  // handling unchanged.
  kinds->at(Str("Text"), npos) = Cell(Str("a <b> & \"c\"\r\nnext line\rlone"));
  kinds->at(Str("Whole"), npos) = Cell(42.0);
  // Needs all 17 significant digits to round-trip exactly; denorm_min on the next line checks the
  // smallest subnormal.
  kinds->at(Str("Fraction"), npos) = Cell(0.30000000000000004);
  kinds->at(Str("Tiny"), npos) = Cell(std::numeric_limits<double>::denorm_min());
  kinds->at(Str("Error"), npos) = Cell(Str("#Err: no value"));
  kinds->at(Str("Nested"), npos) = Cell(inner);
  // Item 1 of Empty is left empty while item 2 holds text, so the load must keep the empty cell in
  // place for "after" to stay in item 2.
  kinds->at(Str("Empty"), 1) = Cell();
  kinds->at(Str("Empty"), 2) = Cell(Str("after"));

  ASSERT_TRUE(stream().save(kinds, attributes("Kinds")).ok());
  Ptr<Table> back;
  Status loaded = load("Kinds", back);
  ASSERT_TRUE(loaded.ok()) << loaded.message(true);
  EXPECT_EQ(back->name(), Str("Every Kind"));
  EXPECT_EQ(text(at(back, "Text", 1)), Str("a <b> & \"c\"\r\nnext line\rlone"));
  for (char const* key : {"Whole", "Fraction", "Tiny"}) {
    // Starting the two values apart means a failed get cannot make the comparison pass by
    // accident.
    double expected = 0, actual = 1;
    at(kinds, key, 1).get(expected).ignore();
    ASSERT_EQ(at(back, key, 1).isA(), NumericCell) << key;
    at(back, key, 1).get(actual).ignore();
    EXPECT_EQ(actual, expected) << key;
  }
  EXPECT_EQ(at(back, "Error", 1).isA(), ErrorCell);
  Ptr<Table> nested;
  ASSERT_TRUE(at(back, "Nested", 1).get(nested).ok());
  // The number 2.0 is read back and compared as the text "2".
  EXPECT_EQ(text(at(nested, "Depth", 1)), Str("2"));
  EXPECT_EQ(text(at(back, "Empty", 1)), Str(""));
  EXPECT_EQ(text(at(back, "Empty", 2)), Str("after"));
}

TEST_F(TaggedXMLFolder, TruncatedOrMalformedFilesFailClearly) {
  Ptr<Table> rates = table("Rates");
  rates->at(Str("Tenor"), npos) = Cell(Str("1M"));
  ASSERT_TRUE(stream().save(rates, attributes("Rates")).ok());
  std::string const whole = read(file("Rates"));

  struct Case {
    char const* name;
    std::string bytes;
    char const* message;
  } const cases[] = {
      {"Cut", whole.substr(0, whole.find("<Tenor>1M") + 8), "Tagged XML ends before the end of table 'Rates'"},
      {"NoTable", whole.substr(0, whole.find("<Table")), "Dravel not created using Protocol TaggedXML:1"},
      {"BadIndex",
       "<?xml version=\"1.0\"?>\r\n<Dravel Protocol=\"TaggedXML\" Revision=\"1\">\r\n<Table Name=\"B\">\r\n"
       "<__Emptyx>1</__Emptyx>\r\n</Table>\r\n</Dravel>\r\n",
       "does not name an index"},
  };
  // Each damaged case is written under its own name beside the good file and loaded through that
  // name's persistence tree.
  for (Case const& c : cases) {
    write(file(c.name), c.bytes);
    Ptr<Table> back;
    Status status = load(c.name, back);
    EXPECT_FALSE(status.ok()) << c.name;
    // Only a part of the message is matched, so wording around it may change.
    EXPECT_NE(status.message(false).str().find(c.message), std::string::npos) << status.message(false);
  }
}

TEST_F(TaggedXMLFolder, ARefusedSaveLeavesTheStoredFileAlone) {
  Ptr<Table> rates = table("Rates");
  rates->at(Str("Tenor"), npos) = Cell(Str("1M"));
  ASSERT_TRUE(stream().save(rates, attributes("Rates")).ok());
  std::string const before = read(file("Rates"));

  Ptr<Table> bad = table("Rates");
  // A key named Table clashes with the element the format uses for tables, so the save must refuse
  // it.
  bad->at(Str("Table"), npos) = Cell(Str("x"));
  Status status = stream().save(bad, attributes("Rates"));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message(false).str().find("the key 'Table'"), std::string::npos) << status.message(false);
  // The refused save must leave the earlier file byte for byte as it was.
  EXPECT_EQ(read(file("Rates")), before);
}

namespace {

// Everything in the arena: each folder, and each file with its bytes.
std::map<std::string, std::string> files(fs::path const& root) {
  std::map<std::string, std::string> out;
  for (fs::directory_entry const& entry : fs::recursive_directory_iterator(root))
    out[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? read(entry.path()) : "folder";
  return out;
}

}  // namespace

// A table whose load would give back other indices (a header that repeats a name, a key that is a table, a
// table in a later index without a key) is refused before the file is touched: an earlier save of the name and
// its editions are left as they were, and no file or folder is made for a new name.
TEST_F(TaggedXMLFolder, ATableALoadWouldChangeIsRefusedAndTheArenaKeepsItsFiles) {
  auto audited = [](char const* name) {
    Ptr<Table> persistence = attributes(name);
    // Audit 1 makes the genre keep editions, which is why the first save also leaves T/T.1.edt.
    persistence->atXPath(Str("Persistence/Genre/Audit"), true) = Cell(1.0);
    return persistence;
  };
  Ptr<Table> good = table("T");
  good->at(Str("Item"), npos) = Cell(Str("a"));
  good->at(Str("Price"), npos) = Cell(1.0);
  ASSERT_TRUE(stream().save(good, audited("T")).ok());
  std::map<std::string, std::string> const before = files(root);
  ASSERT_TRUE(before.count("Market/Europe/T/T.1.edt")) << "the genre keeps editions";

  Ptr<Table> repeated = table("T");
  // Row j of the array is item j and column i is index i, so row 0 is the header and index 2
  // repeats "Price".
  char const* const rows[][3] = {{"Item", "Price", "Price"}, {"a", "1", "10"}, {"b", "2", "20"}};
  for (std::size_t j = 0; j < 3; ++j)
    for (std::size_t i = 0; i < 3; ++i) repeated->at(i, j) = Cell(Str(rows[j][i]));
  Ptr<Table> tableKey = table("T");
  // The key cell of index 0 is itself a table.
  tableKey->at(0, 0) = Cell(table("Key"));
  tableKey->at(0, 1) = Cell(Str("v"));
  Ptr<Table> moved = table("T");
  moved->at(1, 1) = Cell(Str("x"));  // indices 0 and 1 without keys
  moved->at(2, 1) = Cell(table("Inner"));

  struct Case {
    Ptr<Table> table;
    char const* refusal;
  } cases[] = {
      {repeated,
       "Unable to save table 'T' as tagged XML: index 2 repeats the key 'Price' of index 1, and a load would make "
       "the two one index"},
      {tableKey,
       "Unable to save table 'T' as tagged XML: the key of index 0 is a table, which no element name can hold, and "
       "a load would give the index an empty key"},
      {moved,
       "Unable to save table 'T' as tagged XML: index 2 has no key and holds a table in item 1, which a load would "
       "put in index 0, the first index without a key"},
  };
  for (Case& c : cases) {
    // Each refusal is checked both for a name with an earlier save and for a new name, and the
    // whole message must match.
    EXPECT_EQ(stream().save(c.table, audited("T")).message(false).str(), c.refusal);
    EXPECT_EQ(stream().save(c.table, audited("New")).message(false).str(), c.refusal);
    // Neither refused save may add, remove or change anything in the arena, and the new name must
    // get no file.
    EXPECT_EQ(files(root), before) << c.refusal;
    EXPECT_FALSE(fs::exists(file("New"))) << c.refusal;
  }
}
