// Store management through the real add-in where a workbook cannot show the point: the store's entries after Mark
// and Sweep, RecalcOnLoad per sheet (its entry point is not registered), and Flush unloading the plug-ins.
#include "dataservices/tabulary/StoreFactory.h"
#include "interfaces/xlgrid/tests/AddinFixture.h"
#include "table/Cell.h"
#include "table/Table.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

class StoreManagement : public AddinFixture {
protected:
  // The add-in's store as the test sees it: it shares the named stores with the add-in.
  static std::set<std::string> keys() {
    std::set<std::string> found;
    for (auto const& [key, table] : StoreFactory::get("xl")->map()) found.insert(key.str());
    return found;
  }
  static VX::Ptr<VX::Table> stored(std::string const& key) { return StoreFactory::get("xl")->map().at(VX::Str(key)); }
  Value create(std::string const& name, char const* cell) {
    return host.call("VXTable_Create", {Value(name), Value::array(2, 1, {"k", 1})}, Caller::cell("Desk", cell));
  }
};

// The plug-in file is mapped in this process.
bool mapped(char const* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(StoreManagement, MarkMovesOrCopiesTheEntryAndSweepTakesOnlyItsDomain) {
  create("Rates", "A1");
  create("Spare", "A2");
  ASSERT_EQ(keys(), (std::set<std::string>{"Rates::[1@100001]::[TBL]", "Spare::[1@200001]::[TBL]"}));
  VX::Ptr<VX::Table> spare = stored("Spare::[1@200001]::[TBL]");

  Value moved = host.call("VXTable_Mark", {"Rates::[1@100001]::[TBL]", "Trading"}, Caller::cell("Desk", "C1"));
  EXPECT_EQ(moved.text().rfind("Rates::[Trading@100003]::[TBL]", 0), 0u) << moved.literal();
  Value copied = host.call("VXTable_Mark", {"Spare::[1@200001]::[TBL]", "Scratch", true}, Caller::cell("Desk", "C2"));
  EXPECT_EQ(keys(), (std::set<std::string>{"Rates::[Trading@100003]::[TBL]", "Spare::[1@200001]::[TBL]",
                                           "Spare::[Scratch@200003]::[TBL]"}));
  EXPECT_EQ(stored("Spare::[Scratch@200003]::[TBL]").get(), spare.get());  // shared, not copied

  // A refused Domain and a handle not stored change nothing.
  host.call("VXTable_Mark", {"Spare::[1@200001]::[TBL]", "a@b"}, Caller::cell("Desk", "C3"));
  host.call("VXTable_Mark", {"Gone::[1@1]::[TBL]", "Trading"}, Caller::cell("Desk", "C4"));
  EXPECT_EQ(keys().size(), 3u);

  EXPECT_EQ(host.call("VXTable_Sweep", {"Scratch"}, Caller::cell("Desk", "D1")), Value("Domain cleared"));
  EXPECT_EQ(keys(), (std::set<std::string>{"Rates::[Trading@100003]::[TBL]", "Spare::[1@200001]::[TBL]"}));
  // An error value or another function's failure as Domain is reported and clears nothing.
  Value refused = host.call("VXTable_Sweep", {"#Err - Failed to mark table : x"}, Caller::cell("Desk", "D2"));
  EXPECT_EQ(refused.text().rfind("#Err - Failed to Sweep domain #Err - Failed to mark table : x", 0), 0u);
  host.call("VXTable_Sweep", {Value::error(42)}, Caller::cell("Desk", "D3"));
  // Domain "1" is the sheet's number: Create's default domain.
  EXPECT_EQ(keys().size(), 2u);
  EXPECT_EQ(host.call("VXTable_Sweep", {"1"}, Caller::cell("Desk", "D4")), Value("Domain cleared"));
  EXPECT_EQ(keys(), (std::set<std::string>{"Rates::[Trading@100003]::[TBL]"}));
}

TEST_F(StoreManagement, RecalcOnLoadAnswersTrueOncePerSheetWhileTheAddinIsLoaded) {
  auto recalc = [&](Caller const& caller) { return host.callExport("VXTable_RecalcOnLoad", {}, caller); };
  EXPECT_EQ(recalc(Caller::cell("One", "A1")), Value(true));
  EXPECT_EQ(recalc(Caller::cell("One", "B7")), Value(false));
  EXPECT_EQ(recalc(Caller::cell("One", "A1")), Value(false));
  EXPECT_EQ(recalc(Caller::cell("Two", "A1")), Value(true));
  EXPECT_EQ(recalc(Caller::cell("Two", "C3:D4")), Value(false));
  // No worksheet: no answer; no caller at all: the caller's failure.
  EXPECT_EQ(recalc(Caller::macro()), Value::missing());
  EXPECT_EQ(recalc(Caller::callerError()).text(), "#Err - Failed to Force recalculation : Caller Info not found");
  EXPECT_EQ(host.callExport("VXTable_RecalcOnLoad", {}, Caller::cell("Three", "A1"), true), Value(true));
  EXPECT_EQ(recalc(Caller::cell("Three", "A1")), Value(true));  // the wizard's call did not count

  // The set goes with the add-in: a new load answers TRUE again.
  host.unload();
  load();
  EXPECT_EQ(recalc(Caller::cell("One", "A1")), Value(true));
}

TEST_F(StoreManagement, FlushEmptiesTheStoreThenUnloadsThePluginsWhichLoadAgainOnDemand) {
  Value table = create("Rates", "A1");
  // Reading properties and listing an end point's protocols load the plug-ins.
  Value properties = host.call("VXTable_Properties", {"P"}, Caller::cell("Desk", "B1"));
  Value protocols = host.call("VXTable_EndPointProperties", {"EP", "Folder"}, Caller::cell("Desk", "B2"));
  ASSERT_EQ(protocols.text().rfind("EP::", 0), 0u) << protocols.literal();
  ASSERT_TRUE(mapped(FOLDER_ENDPOINT));
  ASSERT_TRUE(mapped(PLAINTEXT_PROTOCOL));

  EXPECT_EQ(host.call("VXTable_Flush", {}, Caller::cell("Desk", "C1")),
            Value("Domain Cleared, you are advised to disable this function now"));
  EXPECT_TRUE(keys().empty());
  EXPECT_FALSE(mapped(FOLDER_ENDPOINT));
  EXPECT_FALSE(mapped(PLAINTEXT_PROTOCOL));
  for (Value const& earlier : {table, properties, protocols})
    EXPECT_FALSE(host.call("VXTable_IsTable", {earlier}, Caller::cell("Desk", "D1")).flag()) << earlier.literal();

  // The next request loads them again, and the property files still read.
  protocols = host.call("VXTable_EndPointProperties", {"EP", "Folder"}, Caller::cell("Desk", "B2"));
  EXPECT_EQ(protocols.text().rfind("EP::", 0), 0u) << protocols.literal();
  EXPECT_TRUE(mapped(FOLDER_ENDPOINT));
  properties = host.call("VXTable_Properties", {"P", "Stream"}, Caller::cell("Desk", "B1"));
  EXPECT_EQ(host.call("VXTable_AtXPath", {properties, "Arena[1]"}, Caller::cell("Desk", "E1")), Value("Local"));
}

// A process that used the plug-ins through the add-in, unloaded the add-in and ends, ends cleanly.
TEST(StoreManagementExit, AProcessThatUsedThePluginsExitsCleanly) {
  fs::path const dir = fs::path(std::getenv("VX_TEST_SANDBOX")) / ("exit-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  std::ofstream(dir / "book.wbk") << "sheet Desk\n"
                                     "A1 = VXTable_Properties(\"P\")\n"
                                     "A2 = VXTable_EndPointProperties(\"EP\", \"Folder\")\n";
  std::string const command = std::string("'") + XLRUN + "' --addin '" + XLGRID_ADDIN + "' --home '" +
                              (dir / "home").string() + "' '" + (dir / "book.wbk").string() + "' > /dev/null";
  int const status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
