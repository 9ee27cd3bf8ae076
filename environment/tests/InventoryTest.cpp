// The inventory: the core libraries entered at start-up and the plug-ins the loader loads, with the version
// columns read from the library files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/tests/LoaderSupport.h"
#include "lookup/LookupFactory.h"

using namespace loader_test;
using VX::Cell;
using VX::Gadget;
using VX::Inventory;
using VX::LibraryFactory;
using VX::Ptr;
using VX::Table;

namespace {

// Collects the Name column from item 1 onwards, because item 0 of each column holds its key, as
// the key loop in the first test reads it.
std::vector<std::string> names(Table const& table) {
  std::vector<std::string> found;
  for (std::size_t item = 1; item < table.items(); ++item) found.push_back(text(table.at(Str("Name"), item)));
  return found;
}

std::string column(Table const& table, char const* key, std::size_t item) { return text(table.at(Str(key), item)); }

// A cell that does not read as a number is recorded as a test failure tagged with its key, and 0
// is returned so the comparison that follows also fails.
double number(Table const& table, char const* key, std::size_t item) {
  double value = 0;
  EXPECT_TRUE(table.at(Str(key), item).get(value).ok()) << key;
  return value;
}

// Kept in byte order, capitals before lower case, so "vx" comes last; the inventory's rows are
// expected in that same key order.
std::vector<std::string> const CoreLibraries = {"Environment", "Lookup", "PathEndPoint", "Stream", "vx"};

}  // namespace

// Runs first: the process has loaded nothing yet.
TEST(Inventory, StartsWithTheFiveCoreLibrariesInKeyOrder) {
  Ptr<Table> table = inventory();
  EXPECT_EQ(table->name(), Str("Inventory"));
  std::vector<std::string> keys;
  // Item 0 of each index holds the column key, so this rebuilds the header row in column order.
  for (std::size_t index = 0; index < table->indices(); ++index) keys.push_back(text(table->at(index, 0)));
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Name", "Release", "Revision", "Build", "Build Date", "Copyright",
                                            "Description", "Interfaces", "Location", "Company"}));
  EXPECT_EQ(names(*table), CoreLibraries);
  // Core entries are entered at start-up, not loaded from a file, so they carry the core type and
  // empty location, build date and interfaces.
  for (std::size_t item = 1; item < table->items(); ++item) {
    EXPECT_EQ(column(*table, "Type", item), "Varnelt");
    EXPECT_EQ(column(*table, "Location", item), "");
    EXPECT_EQ(column(*table, "Build Date", item), "");
    EXPECT_EQ(column(*table, "Interfaces", item), "");
  }
}

TEST(Inventory, CoreVersionsAreReadFromTheirOwnFiles) {
  ASSERT_FALSE(LK::LookupFactory::list().isNull());  // this program is linked with Lookup
  Ptr<Table> table = inventory();
  // These three are linked into the test program, so their version columns come from their own
  // files and must match the release and build numbers the build passes in.
  for (char const* name : {"vx", "Environment", "Lookup"}) {
    std::size_t item = inventoryItem(*table, name);
    ASSERT_NE(item, VX::npos) << name;
    EXPECT_EQ(number(*table, "Release", item), EXPECTED_RELEASE) << name;
    EXPECT_EQ(number(*table, "Revision", item), 0) << name;
    EXPECT_EQ(number(*table, "Build", item), EXPECTED_BUILD) << name;
    EXPECT_EQ(column(*table, "Description", item), name);
    EXPECT_EQ(column(*table, "Copyright", item), "Copyright Morvane Software");
    EXPECT_EQ(column(*table, "Company", item), "Morvane Software");
  }
  // Libraries the process has not loaded have no file to read.
  for (char const* name : {"PathEndPoint", "Stream"}) {
    std::size_t item = inventoryItem(*table, name);
    ASSERT_NE(item, VX::npos) << name;
    // The Release column carries the failed read as an error cell, whose text names the failure.
    Cell const& release = table->at(Str("Release"), item);
    EXPECT_EQ(release.isA(), VX::ErrorCell) << name;
    EXPECT_NE(text(release).find("Failed to extract file information : GetLastError 2"), std::string::npos)
        << text(release);
    EXPECT_EQ(number(*table, "Revision", item), 0);
    EXPECT_EQ(column(*table, "Copyright", item), "Clueless");
  }
}

TEST(Inventory, LoadedPluginsShowTheirFileAndBuildStamp) {
  // Each create misses the factory, so the loader loads WheelGadget.1.so and BareGadget.1.so and
  // enters them in the inventory.
  Ptr<Gadget> wheel = LibraryFactory<Gadget>::create("Wheel", 1);
  Ptr<Gadget> bare = LibraryFactory<Gadget>::create("Bare", 1);
  Ptr<Table> table = inventory();
  // The plug-ins sort among the core names by byte order: "BareGadget" before "Environment",
  // "WheelGadget" before "vx".
  EXPECT_EQ(names(*table), (std::vector<std::string>{"BareGadget", "Environment", "Lookup", "PathEndPoint", "Stream",
                                                     "WheelGadget", "vx"}));
  std::size_t item = inventoryItem(*table, "WheelGadget");
  EXPECT_EQ(column(*table, "Type", item), "Gadget");
  EXPECT_EQ(number(*table, "Release", item), 3);
  EXPECT_EQ(number(*table, "Revision", item), 1);
  EXPECT_EQ(number(*table, "Build", item), 42);
  EXPECT_EQ(column(*table, "Build Date", item), "Feb  1 2026 10:11:12");
  EXPECT_EQ(column(*table, "Description", item), "Wheel \"test\" plug-in");
  EXPECT_EQ(column(*table, "Location", item), pluginFile("WheelGadget.1.so"));
  EXPECT_EQ(column(*table, "Company", item), "Morvane Software");

  // Without a version record: release from the failure, revision 0, "Clueless", but loaded and located.
  item = inventoryItem(*table, "BareGadget");
  EXPECT_EQ(table->at(Str("Release"), item).isA(), VX::ErrorCell);
  EXPECT_EQ(number(*table, "Revision", item), 0);
  EXPECT_EQ(column(*table, "Copyright", item), "Clueless");
  EXPECT_EQ(column(*table, "Location", item), "");  // the failed read leaves it as asked
  EXPECT_EQ(column(*table, "Build Date", item), "Feb  1 2026 10:11:12");
  // Objects made by the plug-ins are released before the unload, since their deleters live in the
  // plug-ins' code.
  wheel.reset();
  bare.reset();

  // Unloading everything keeps the core libraries.
  EXPECT_TRUE(Inventory::unload("", 0).ok());
  EXPECT_FALSE(isLoaded(pluginFile("WheelGadget.1.so")));
  EXPECT_FALSE(isLoaded(pluginFile("BareGadget.1.so")));
  EXPECT_EQ(names(*inventory()), CoreLibraries);
}

TEST(Inventory, ClearForgetsWithoutUnloading) {
  Ptr<Gadget> wheel = LibraryFactory<Gadget>::create("Wheel", 1);
  wheel.reset();
  // The library object holds its own share of the loaded file, independent of the inventory entry.
  Ptr<VX::Library> library = Inventory::create("", "WheelGadget", 1);
  // Clearing with an empty name and revision -1 forgets every entry, core ones included, so the
  // listing has no rows left.
  Inventory::clear("", -1);
  EXPECT_TRUE(names(*inventory()).empty());
  EXPECT_TRUE(isLoaded(pluginFile("WheelGadget.1.so")));  // the library object still holds it
  library.reset();                                        // its last share unloads it
  EXPECT_FALSE(isLoaded(pluginFile("WheelGadget.1.so")));
}
