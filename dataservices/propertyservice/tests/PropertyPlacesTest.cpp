// A property file holding a set whose table spans many places (a far index and a far item), read through the real
// folder end point and plain-text protocol under a limit on the address space, in a program of its own: whether
// that set can be copied or not, every other set of the file, and of the files that name it, stays usable, and a
// write of another set goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::service::tableAt;
using VX::test::arenaTable;
using VX::test::textOf;

namespace {

std::string const File = "XLGrid/XLGridProperties.tbl";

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
  static void spoil(std::string const& location, std::size_t index, std::size_t item) {
    std::string const path = location + "/" + File;
    std::string bytes = fileBytes(path);
    std::string const cell = "Name Huge\r\nRow 0: Col 0 - K\r\n";
    std::size_t const at = bytes.find(cell);
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(
        at, cell.size(),
        "Name Huge\r\nRow 0: Col " + std::to_string(index) + " - K\r\nRow " + std::to_string(item) + ": Col 0 - x\r\n");
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The arenas of the file at location with the files it names, one after another.
  static std::string arenas(std::string const& location, Status& status) {
    Ptr<Table> out;
    status = Properties::getDefaults(out, Str("Stream"), Str(location), false);
    std::string names;
    for (std::size_t j = 1; !out.isNull() && j < out->items(); ++j)
      names += (names.empty() ? "" : " ") + textOf(out->get(Str("Arena"), j));
    return names;
  }

  std::ostringstream log;
};

}  // namespace

// 4.2e12 places, and exactly 2^26 (67,108,864): each set is copied as it is held, not padded to its places.
TEST_F(PropertyPlaces, ASetOfManyPlacesLeavesEveryOtherSetUsable) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  struct Case {
    char const* what;
    std::size_t index, item;
  } const cases[] = {{"trillions", 262000, 16000000}, {"two to the 26th", 4095, 16383}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string const root = freshFolder(std::string("places ") + c.what);
    std::string const bad = root + "/bad", naming = root + "/naming";
    write(bad, "Bad", "");
    write(naming, "Naming", bad);
    spoil(bad, c.index, c.item);

    Status badRead, namingRead, written;
    std::string badArena, namingArena;
    Ptr<Table> stored;
    {
      AddressLimit limit(std::size_t(2) << 30);
      ASSERT_TRUE(limit.holds());
      badArena = arenas(bad, badRead);
      namingArena = arenas(naming, namingRead);
      Ptr<Table> library = makePtr<Table>(Str("Plugins"));
      library->at(Str("Type"), 1) = Cell(Str("Protocol"));
      written = Properties::setDefaults(library, stored, Str(bad), Str("Library"));
    }
    ASSERT_TRUE(badRead.ok()) << badRead.message(true);
    EXPECT_EQ(badArena, "Bad");
    ASSERT_TRUE(namingRead.ok()) << namingRead.message(true);
    EXPECT_EQ(namingArena, "Bad Naming");
    ASSERT_TRUE(written.ok()) << written.message(true);
    // The set itself is kept as read: its copy keeps its shape, so nothing pads it to its places.
    Ptr<Table> huge = tableAt(*stored, Str("Huge"));
    ASSERT_FALSE(huge.isNull()) << log.str();
    EXPECT_EQ(huge->indices(), c.index + 1);
    EXPECT_EQ(static_cast<Table const&>(*huge).at(std::size_t(0), c.item).text(), Str("x"));
    stored = Ptr<Table>();
    Ptr<Table> library;
    ASSERT_TRUE(Properties::getDefaults(library, Str("Library"), Str(bad), true).ok());
    EXPECT_EQ(textOf(library->get(Str("Type"), 1)), "Protocol");
  }
}
