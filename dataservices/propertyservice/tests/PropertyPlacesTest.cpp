// A property file holding a set whose table would span trillions of places (a far index and a far item), read
// through the real folder end point and plain-text protocol under a limit on the address space, in a program of
// its own: the file is refused at once, naming the set's table, and the files that name it, and a write of another
// set, go on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::test::arenaTable;
using VX::test::textOf;

namespace {

std::string const File = "XLGrid/XLGridProperties.tbl";
std::string const Refusal =
    "Table 'Huge' spans 4192016262001 places (262001 indices, the longest holding 16000001 items) for ";

class PropertyPlaces : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", freshFolder("config").c_str(), 1);
    Logs::setStream("VX", &log, false).ignore();
  }
  void TearDown() override { Logs::setStream("VX", &std::cout, false).ignore(); }

  // The property file at location: one arena, the locations it names, and a set "Huge" of one cell.
  static void write(std::string const& location, char const* arena, std::string const& reference) {
    Ptr<Table> table = makePtr<Table>(Str("Properties"));
    Ptr<Table> files = makePtr<Table>(Str("File Location"));
    files->at(Str("Location"), 1) = Cell(Str(reference));
    table->at(Str("Configuration"), 1) = Cell(files);
    table->at(Str("Stream"), 1) = Cell(arenaTable({{arena, "/base", "Folder", 1, "PlainText", 2}}));
    Ptr<Table> huge = makePtr<Table>(Str("Huge"));
    huge->at(std::size_t(0), 0) = Cell(Str("K"));
    table->at(Str("Huge"), 1) = Cell(huge);
    Ptr<Table> stored;
    Status status = Properties::setDefaults(table, stored, Str(location), Str());
    ASSERT_TRUE(status.ok()) << status.text;
  }
  // Gives the set "Huge" of the file at location a line naming a far index and one naming a far item.
  static void spoil(std::string const& location) {
    std::string const path = location + "/" + File;
    std::string bytes = fileBytes(path);
    std::string const cell = "Name Huge\r\nRow 0: Col 0 - K\r\n";
    std::size_t const at = bytes.find(cell);
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(at, cell.size(), "Name Huge\r\nRow 0: Col 262000 - K\r\nRow 16000000: Col 0 - x\r\n");
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string arena(std::string const& location, Status& status) {
    Ptr<Table> out;
    status = Properties::getDefaults(out, Str("Stream"), Str(location), false);
    return out.isNull() ? std::string() : textOf(out->get(Str("Arena"), 1));
  }

  std::ostringstream log;
};

}  // namespace

TEST_F(PropertyPlaces, ASetSpanningTrillionsOfPlacesIsRefusedAtOnce) {
  std::string const root = freshFolder("places");
  std::string const bad = root + "/bad", naming = root + "/naming";
  write(bad, "Bad", "");
  write(naming, "Naming", bad);
  spoil(bad);

  Status badRead, namingRead, written;
  std::string namingArena;
  Ptr<Table> stored;
  {
    AddressLimit limit(std::size_t(64) << 20);
    std::string const badArena = arena(bad, badRead);
    namingArena = arena(naming, namingRead);
    Ptr<Table> library = makePtr<Table>(Str("Plugins"));
    library->at(Str("Type"), 1) = Cell(Str("Protocol"));
    written = Properties::setDefaults(library, stored, Str(bad), Str("Library"));
  }
  EXPECT_NE(badRead.text.str().find(Refusal), std::string::npos) << badRead.message(true);
  ASSERT_TRUE(namingRead.ok()) << namingRead.message(true);
  EXPECT_EQ(namingArena, "Naming");
  EXPECT_NE(log.str().find("Failed to read default properties from " + bad), std::string::npos);
  // A file that cannot be read is replaced by the one written, its previous bytes kept as an edition.
  ASSERT_TRUE(written.ok()) << written.message(true);
  Ptr<Table> library;
  ASSERT_TRUE(Properties::getDefaults(library, Str("Library"), Str(bad), true).ok());
  EXPECT_EQ(textOf(library->get(Str("Type"), 1)), "Protocol");
}
