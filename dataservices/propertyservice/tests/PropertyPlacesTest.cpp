// A property file holding a set whose table spans many places (a far index and a far item), read through the real
// folder end point and plain-text protocol under a limit on the address space, in a program of its own: whether
// that set can be copied or not, every other set of the file, and of the files that name it, stays usable, and a
// write of another set goes on. And a file of many sets holding one table, which the service copies once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "dataservices/propertyservice/tests/PropertyFileEdits.h"
#include "dataservices/propertyservice/tests/SharedSets.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::service::tableAt;
using VX::test::addSharedSets;
using VX::test::PropertyFileName;
using VX::test::spoil;
using VX::test::textOf;
using VX::test::writeProperties;

namespace {

class PropertyPlaces : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", freshFolder("config").c_str(), 1);
    Logs::setStream("VX", &log, false).ignore();
  }
  void TearDown() override { Logs::setStream("VX", &std::cout, false).ignore(); }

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
    writeProperties(bad, "Bad", "");
    writeProperties(naming, "Naming", bad);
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

// 10,000 sets holding one table of 100,000 numbers, a 3 MB file: each copy the service makes of the file or of a
// set takes that table once, so the sets are all held, within a few MB.
TEST_F(PropertyPlaces, SetsHoldingOneTableCopyItOnce) {
  std::string const location = freshFolder("shared sets");
  writeProperties(location, "Shared", "");
  addSharedSets(location + "/" + PropertyFileName, 10000, 100000);
  EXPECT_GT(fileBytes(location + "/" + PropertyFileName).size(), std::size_t(3) << 20);

  Status whole, last;
  Ptr<Table> all, set;
  {
    AddressLimit limit(std::size_t(256) << 20);
    ASSERT_TRUE(limit.holds() || sanitized());  // the sanitizers keep the address space their own
    whole = Properties::getDefaults(all, Str(), Str(location), false);
    last = Properties::getDefaults(set, Str("Set9999"), Str(location), true);
  }
  ASSERT_TRUE(whole.ok()) << whole.message(true);
  ASSERT_TRUE(last.ok()) << last.message(true);
  EXPECT_EQ(log.str().find("left out"), std::string::npos) << log.str();
  // Every set held, all one copy, none the reader's.
  Ptr<Table> const first = tableAt(*all, Str("Set0"));
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->items(), 100001u);
  EXPECT_EQ(textOf(first->get(Str("n"), 100000)), "100000");
  for (std::size_t k = 1; k < 10000; ++k) {
    Ptr<Table> const held = tableAt(*all, Str("Set" + std::to_string(k)));
    ASSERT_FALSE(held.isNull()) << k;
    ASSERT_EQ(held->storage(), first->storage()) << k;
  }
  EXPECT_EQ(set->items(), 100001u);
  EXPECT_NE(set->storage(), first->storage());
  EXPECT_EQ(textOf(tableAt(*all, Str("Stream"))->get(Str("Arena"), 1)), "Shared");
}
