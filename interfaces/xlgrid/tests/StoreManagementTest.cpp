// Store management through the real add-in where a workbook cannot show the point: the store's entries after Mark
// and Sweep, RecalcOnLoad per sheet (its entry point is not registered), and Flush unloading the plug-ins.
#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "dataservices/tabulary/StoreFactory.h"
#include "environment/testing/Processes.h"
#include "interfaces/xlgrid/tests/AddinFixture.h"
#include "table/Cell.h"
#include "table/Table.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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

// Tables loaded by the protocol plug-in go with the flush; what PropertyService keeps for the process (property
// files, dictionary types) is its own copy and stays sound after the plug-ins are gone, up to the process's end.
TEST_F(StoreManagement, FlushLeavesTheDataServicesCachesSoundAndLoadBringsThePluginBack) {
  Caller const at = Caller::cell("Desk", "A1");
  Value arenas = Value::array(3, 7,
                              {"Arena",
                               "Base",
                               "EndPoint",
                               "Protocol",
                               "EndPoint Revision",
                               "Protocol Revision",
                               "Selection",
                               "Local",
                               Value((home / "local").string()),
                               "Folder",
                               "PlainText",
                               1,
                               2,
                               "Selected",
                               "Schemas",
                               Value((home / "schemas").string()),
                               "Folder",
                               "TaggedXML",
                               1,
                               1,
                               "Dictionary"});
  ASSERT_EQ(host.call("VXTable_SetProperties", {"Set", arenas, "Stream"}, at).text().rfind("Set::", 0), 0u);
  Value types =
      host.call("VXTable_Create", {"Currencies", Value::array(2, 2, {"Type", "Underlying", "Currency", "String"})},
                Caller::cell("Desk", "A2"));
  ASSERT_EQ(
      host.call("VXTable_Save", {types, "Currencies", "Schemas:\\\\Types"}, at).text().rfind("Currencies saved", 0),
      0u);
  Value rates = create("Rates", "A3");
  ASSERT_EQ(host.call("VXTable_Save", {rates, "Rates", "\\\\Fx\\Daily"}, at).text().rfind("Rates saved", 0), 0u);
  Value loaded = host.call("VXTable_Load", {"Loaded", "Rates", "\\\\Fx\\Daily"}, Caller::cell("Desk", "B1"));
  ASSERT_EQ(loaded.text().rfind("Loaded::", 0), 0u) << loaded.literal();

  // The dictionary types, as a save's validation reads them: kept for the process.
  VX::Ptr<VX::Table> definitions, cached;
  ASSERT_TRUE(VX::Properties::getDefaults(definitions, VX::Str("Stream"), VX::Str(), false).ok());
  VX::StreamSpecification dictionary(VX::Str("Schemas:\\\\Anything"), definitions);
  ASSERT_TRUE(VX::getDictionaryTypes(dictionary, cached).ok());
  ASSERT_FALSE(cached.isNull());
  EXPECT_EQ(cached->at(VX::Str("Type"), 1).text().str(), "Currency");
  ASSERT_TRUE(mapped(PLAINTEXT_PROTOCOL));

  EXPECT_EQ(host.call("VXTable_Flush", {}, at), Value("Domain Cleared, you are advised to disable this function now"));
  EXPECT_FALSE(host.call("VXTable_IsTable", {loaded}, at).flag());
  EXPECT_FALSE(mapped(PLAINTEXT_PROTOCOL));
  EXPECT_FALSE(mapped(TAGGEDXML_PROTOCOL));
  EXPECT_FALSE(mapped(FOLDER_ENDPOINT));

  // The caches read as before; the property files are read again, as after any change to the plug-ins.
  VX::Ptr<VX::Table> again;
  ASSERT_TRUE(VX::getDictionaryTypes(dictionary, again).ok());
  EXPECT_EQ(again.get(), cached.get());
  EXPECT_EQ(again->at(VX::Str("Underlying"), 1).text().str(), "String");
  VX::Ptr<VX::Table> stream;
  ASSERT_TRUE(VX::Properties::getDefaults(stream, VX::Str("Stream"), VX::Str(), true).ok());
  EXPECT_EQ(stream->at(VX::Str("Arena"), 2).text().str(), "Schemas");
  EXPECT_TRUE(mapped(PLAINTEXT_PROTOCOL));

  // A later Load reads with the plug-in loaded again.
  loaded = host.call("VXTable_Load", {"Loaded", "Rates", "\\\\Fx\\Daily"}, Caller::cell("Desk", "B1"));
  ASSERT_EQ(loaded.text().rfind("Loaded::", 0), 0u) << loaded.literal();
  EXPECT_TRUE(mapped(PLAINTEXT_PROTOCOL));
  Value shown = host.call("VXTable_Get", {loaded}, Caller::cell("Desk", "C1:C2"));
  ASSERT_TRUE(shown.is(Value::Kind::Multi)) << shown.literal();
  EXPECT_EQ(shown.at(1, 0), Value(1));
}

// A table file that names its protocol in another case: Load is refused with the loader's message, and the
// protocol plug-in loaded under its own name serves on. In a process of its own, since a fault here is a crash.
TEST_F(StoreManagement, LoadOfAFileNamingItsProtocolInAnotherCaseIsRefusedAndTheProcessLives) {
  Caller const at = Caller::cell("Desk", "A1");
  Value arenas =
      Value::array(2, 7,
                   {"Arena", "Base", "EndPoint", "Protocol", "EndPoint Revision", "Protocol Revision", "Selection",
                    "Local", Value((home / "local").string()), "Folder", "PlainText", 1, 2, "Selected"});
  ASSERT_EQ(host.call("VXTable_SetProperties", {"Set", arenas, "Stream"}, at).text().rfind("Set::", 0), 0u);
  Value rates = create("Rates", "A2");
  ASSERT_EQ(host.call("VXTable_Save", {rates, "Rates", "\\\\Fx\\Daily"}, at).text().rfind("Rates saved", 0), 0u);
  fs::path saved;
  for (auto const& entry : fs::recursive_directory_iterator(home / "local"))
    if (entry.path().filename() == "Rates.tbl") saved = entry.path();
  ASSERT_FALSE(saved.empty());
  std::string bytes;
  {
    std::ifstream in(saved, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string const header = "TableProtocol PlainText 2";
  ASSERT_EQ(bytes.rfind(header, 0), 0u) << bytes.substr(0, 40);
  std::ofstream(saved.parent_path() / "Cased.tbl", std::ios::binary)
      << "TableProtocol plainText 2" << bytes.substr(header.size());
  // The loader's message, as the file leaves it: no plug-in file has that name.
  auto refusal = [](std::string const& text) {
    std::string const start =
        "#Err - Failed to load table : Failed to load library : plainTextProtocol - Unable to "
        "load library plainTextProtocol.2.so from ";
    std::string const end = ". GetLastError=2";
    return text.rfind(start, 0) == 0 && text.size() > start.size() + end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };

  VX::testing::inProcesses(1, [&](int) {
    bool sound = true;
    for (int round = 0; round < 2; ++round) {
      Value refused = host.call("VXTable_Load", {"Cased", "Cased", "\\\\Fx\\Daily"}, Caller::cell("Desk", "B1"));
      if (!refusal(refused.text())) std::cerr << refused.literal() << "\n";
      sound = sound && refusal(refused.text());
      Value loaded = host.call("VXTable_Load", {"Loaded", "Rates", "\\\\Fx\\Daily"}, Caller::cell("Desk", "B2"));
      sound = sound && loaded.text().rfind("Loaded::", 0) == 0 && mapped(PLAINTEXT_PROTOCOL);
    }
    // The tables loaded by the plug-in go with the flush, then the plug-ins.
    sound = sound && host.call("VXTable_Flush", {}, at).text().rfind("Domain Cleared", 0) == 0;
    host.unload();
    return sound;
  });
}

// A process that used the plug-ins and the tables through the add-in, unloaded the add-in and ends, ends cleanly
// (under the sanitizers: without a leak of what the core keeps while it is loaded).
TEST(StoreManagementExit, AProcessThatUsedThePluginsExitsCleanly) {
  fs::path const dir = fs::path(std::getenv("VX_TEST_SANDBOX")) / ("exit-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  std::ofstream(dir / "book.wbk") << "sheet Desk\n"
                                     "A1 = VXTable_Properties(\"P\")\n"
                                     "A2 = VXTable_EndPointProperties(\"EP\", \"Folder\")\n"
                                     "A3 = VXTable_Create(\"T\", {1,2;3,4})\n"
                                     "B1:C2 = VXTable_Get(A3)\n";
  std::string const command = std::string("'") + XLRUN + "' --addin '" + XLGRID_ADDIN + "' --home '" +
                              (dir / "home").string() + "' '" + (dir / "book.wbk").string() + "' > /dev/null";
  int const status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
