// The real add-in file in the headless host: what its load sets up, what it registers and exports, how its entry
// points answer the function wizard, and that it loads again after an unload.
#include "dataservices/tabulary/StoreFactory.h"
#include "platform/xlhost/AddinHost.h"
#include "table/Cell.h"
#include "table/Table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

std::string readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The standard output of a command; the exit status must be 0.
std::string output(std::string const& command) {
  FILE* p = popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string text;
  char buffer[4096];
  for (std::size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  EXPECT_EQ(p ? pclose(p) : -1, 0) << command;
  return text;
}

// A fresh home for one load: the add-in reads its folders while it loads.
class Addin : public ::testing::Test {
protected:
  void SetUp() override {
    // The program also runs under valgrind beside itself: each process keeps its own homes.
    home =
        fs::path(std::getenv("VX_TEST_SANDBOX")) /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
  }
  void TearDown() override {
    if (host.loaded()) {
      EXPECT_NO_THROW(host.unload());
    }
  }
  LoadOptions options() const {
    return LoadOptions{{{"HOME", home.string()},
                        {"XDG_CONFIG_HOME", (home / ".config").string()},
                        {"XDG_DATA_HOME", (home / ".local/share").string()}}};
  }
  void load() { ASSERT_TRUE(host.load(XLGRID_ADDIN, options())) << host.loadError(); }
  fs::path logFile() const { return home / ".local/share/Morvane Software/Logs/xlGrid.log"; }

  fs::path home;
  AddinHost host;
};

}  // namespace

TEST_F(Addin, LoadingMakesTheLogFolderAndTheAddinLogsThere) {
  load();
  ASSERT_TRUE(fs::exists(logFile()));
  EXPECT_NE(readFile(logFile()).find("XL-Level"), std::string::npos);
  // The process keeps rounding to nearest: saved numbers read back as they were written.
  EXPECT_EQ(fegetround(), FE_TONEAREST);
  Value shown = host.call("VXTable_Add", {"x"}, Caller::cell("Calc", "A1"));
  ASSERT_TRUE(shown.is(Value::Kind::Str));
  EXPECT_EQ(shown.text().rfind("#Err - Failed to add tables : ", 0), 0u);
  EXPECT_NE(readFile(logFile()).find("XL-Level 2: #Err: " + shown.text()), std::string::npos);
}

TEST_F(Addin, AnUnwritableLogLeavesTheLogsAloneAndTheAddinLoads) {
  fs::create_directories(home / ".local/share");
  std::ofstream(home / ".local/share/Morvane Software") << "a file where the folder should be";
  load();
  EXPECT_FALSE(fs::exists(logFile()));
  EXPECT_TRUE(host.call("VXTable_Save", {}, Caller::cell("Calc", "A1"), true).flag());
}

TEST_F(Addin, LoadsAgainAfterAnUnloadAndAppendsToTheSameLog) {
  load();
  host.unload();
  std::size_t before = readFile(logFile()).size();
  load();
  EXPECT_GT(readFile(logFile()).size(), before);
  EXPECT_EQ(host.functions().size(), 49u);
  EXPECT_EQ(host.call("VXTable_Load", {}, Caller::cell("Calc", "A1"), true), Value(true));
}

TEST_F(Addin, RegistersTheCatalogueExactly) {
  load();
  ASSERT_EQ(host.functions().size(), 49u);
  for (Registration const& r : host.functions()) {
    SCOPED_TRACE(r.procedure);
    EXPECT_EQ(r.excelName, r.procedure);
    EXPECT_EQ(r.category, "Dravel Varnelt");
    EXPECT_EQ(r.typeText, std::string(r.arity + 1, 'R'));  // any value in, any value out, neither volatile nor safe
    ASSERT_FALSE(r.description.empty());
    EXPECT_EQ(r.description[0], ' ');
    for (std::string const& d : r.argumentDescriptions) EXPECT_EQ(d.substr(0, 1), " ");
  }
  EXPECT_EQ(host.function("VXTable_Get")->description.size(), 255u);
  EXPECT_EQ(host.function("VXTable_Transpose")->description.size(), 273u);
  EXPECT_EQ(host.function("VXTable_Flush")->arity, 0);
  EXPECT_EQ(host.function("VXTable_ListPropertySet"), nullptr);
  EXPECT_EQ(host.function("VXTable_RecalcOnLoad"), nullptr);
  // Not registered, yet the host reaches both by their symbols.
  EXPECT_EQ(host.callExport("VXTable_ListPropertySet", {"x"}, Caller::cell("Calc", "A1"), true), Value(true));
  EXPECT_EQ(host.callExport("VXTable_RecalcOnLoad", {}, Caller::cell("Calc", "A1"), true), Value(true));
}

TEST_F(Addin, EachEntryPointAnswersTheWizardAsItsMemberDoes) {
  load();
  // Members without the wizard test run their work for the wizard too; Get answers the missing value.
  std::set<std::string> const noTest = {"VXTable_Add",       "VXTable_Alias",    "VXTable_CheckArena",
                                        "VXTable_Create",    "VXTable_Divide",   "VXTable_EndPointProperties",
                                        "VXTable_Enumerate", "VXTable_IsEmpty",  "VXTable_IsTable",
                                        "VXTable_Lookup",    "VXTable_Multiply", "VXTable_RegistryKey",
                                        "VXTable_SetLookup", "VXTable_Subtract", "VXTable_Sum",
                                        "VXTable_Version"};
  for (Registration const& r : host.functions()) {
    if (noTest.count(r.procedure)) continue;
    SCOPED_TRACE(r.procedure);
    Value expected = r.procedure == "VXTable_Get" ? Value::missing() : Value(true);
    EXPECT_EQ(host.call(r.procedure, {}, Caller::cell("Calc", "C3"), true), expected);
  }
  // The old name runs the same code with the same arguments.
  std::vector<Value> args = {"n", "m", "a", "g", "c", "t", true, "d"};
  EXPECT_EQ(host.call("VXTable_Objects", args, Caller::macro()), host.call("VXTable_Dravels", args, Caller::macro()));
}

TEST_F(Addin, UnloadingReleasesEveryStoredTableAndALaterLoadStartsEmpty) {
  load();
  host.put("Data", "A1", {{"Key", "Value"}, {"a", 1}, {"b", 2}});
  Caller const b1 = Caller::cell("Calc", "B1"), b2 = Caller::cell("Calc", "B2");
  Value first = host.call("VXTable_Create", {"Curved", host.cell("Data", "A1"), Value(), "Curve"}, b1);
  ASSERT_TRUE(first.is(Value::Kind::Str));
  host.call("VXTable_Create", {"Plain", Value::array(2, 1, {"k", 1}), Value(), Value::missing(), 3}, b2);
  // The test shares the named stores with the add-in, so it sees what the add-in stored.
  VX::Ptr<VX::TableStore> store = StoreFactory::get("xl");
  ASSERT_EQ(store->map().size(), 2u);
  VX::Ptr<VX::Table> curved, plain;
  for (auto& [key, table] : store->map()) (key.str().rfind("Curved", 0) == 0 ? curved : plain) = table;
  VX::Cell genre, revision;
  curved->getAttribute("Persistence/Genre/Genre", genre).ignore();
  curved->getAttribute("Persistence/Genre/Revision", revision).ignore();
  EXPECT_EQ(genre.isA(), VX::StringCell);
  double number = 0;
  revision.get(number).ignore();
  EXPECT_EQ(number, -1);  // no revision given: -1, as a number
  VX::Cell none;          // no genre: no revision is read, none is set
  plain->getAttribute("Persistence/Genre/Revision", none).ignore();
  EXPECT_EQ(none.isA(), VX::EmptyCell);
  curved.reset();
  plain.reset();

  host.unload();
  EXPECT_TRUE(store->map().empty());
  load();
  EXPECT_EQ(host.call("VXTable_Get", {first}, Caller::cell("Calc", "D1:E3")).text(),
            "#Err - Failed to find table : " + first.text().substr(0, first.text().size() - 8) + " Not Found");
}

// A loaded table is made by the protocol plug-in's code; the unload releases it while that code is there, and the
// plug-ins the add-in's libraries loaded stay usable for the next load and for the end of the process.
TEST_F(Addin, ATableLoadedByAPluginIsReleasedAtUnloadAndLoadsAgainAfterwards) {
  load();
  Caller const at = Caller::cell("Calc", "B1");
  Value made = host.call("VXTable_Create", {"Rates", Value::array(3, 2, {"Ccy", "Rate", "EUR", 1.0842, "USD", 1})}, at);
  ASSERT_TRUE(made.is(Value::Kind::Str));
  EXPECT_EQ(
      host.call("VXTable_Save", {made, "Rates", "\\\\Fx\\Daily"}, at).text().rfind("Rates saved to 'Rates' at ", 0),
      0u);
  Value loaded = host.call("VXTable_Load", {"Loaded", "Rates", "\\\\Fx\\Daily"}, at);
  ASSERT_EQ(loaded.text().rfind("Loaded::", 0), 0u) << loaded.text();
  VX::Ptr<VX::TableStore> store = StoreFactory::get("xl");
  EXPECT_EQ(store->map().size(), 2u);

  host.unload();
  EXPECT_TRUE(store->map().empty());
  load();
  Value again = host.call("VXTable_Load", {"Again", "Rates", "\\\\Fx\\Daily"}, at);
  ASSERT_EQ(again.text().rfind("Again::", 0), 0u) << again.text();
  Value shown = host.call("VXTable_Get", {again}, Caller::cell("Calc", "D1:E3"));
  ASSERT_TRUE(shown.is(Value::Kind::Multi));
  EXPECT_EQ(shown.at(2, 0).text(), "USD");
}

// Attributes given to Save travel with the source: the stored table itself holds them at "Protocol".
TEST_F(Addin, SaveWithAttributesLeavesThemOnTheStoredSource) {
  load();
  Caller const at = Caller::cell("Calc", "B1");
  Value made = host.call("VXTable_Create", {"Rates", Value::array(2, 2, {"Ccy", "Rate", "EUR", 1.0842})}, at);
  Value options =
      host.call("VXTable_Create", {"Opts", Value::array(2, 1, {"Mode", "Fast"})}, Caller::cell("Calc", "B2"));
  Value saved = host.call("VXTable_Save", {made, "Rates", "\\\\Fx\\Daily", options}, Caller::cell("Calc", "B3"));
  ASSERT_EQ(saved.text().rfind("Rates saved to 'Rates' at ", 0), 0u) << saved.text();
  VX::Ptr<VX::Table> source = StoreFactory::get("xl")->map().at(VX::Str(made.text().substr(0, made.text().size() - 8)));
  VX::Cell const& protocol = source->getAttributes()->get(VX::Str("Protocol"), 1);
  ASSERT_EQ(protocol.isA(), VX::TableCell);
  VX::Ptr<VX::Table> carried;
  ASSERT_TRUE(protocol.get(carried).ok());
  EXPECT_EQ(carried->get(VX::Str("Mode"), 1).text().str(), "Fast");
}

// A save on line 4 and a misspelt function on line 8: xlrun checks every line before the first call, so nothing
// runs and nothing is saved; spelt right, the same workbook saves.
TEST_F(Addin, AWorkbookRunsWholeOrNotAtAll) {
  auto saved = [&] {
    std::error_code error;
    for (auto const& entry : fs::recursive_directory_iterator(home, error))
      if (entry.path().filename().string().find("Kept") != std::string::npos) return true;
    return false;
  };
  struct Run {
    char const* load;
    int exit;
    char const* err;
  } const runs[] = {{"VXTable_Lod", 1, ":8: unknown function VXTable_Lod\n"}, {"VXTable_Load", 0, ""}};
  for (Run const& run : runs) {
    SCOPED_TRACE(run.load);
    fs::path const book = home / "book.wbk", out = home / "out.txt", err = home / "err.txt";
    std::ofstream(book) << "# Saves, then loads back.\n"
                           "sheet Desk\n"
                           "A1 = VXTable_Create(\"T\", {\"k\",1;\"v\",2})\n"
                           "A2 = VXTable_Save(A1, \"Kept\", \"\\\\Rates\\Europe\")\n"
                           "put C1\n"
                           "x\n"
                           "end\n"
                        << "A3 = " << run.load << "(\"Back\", \"Kept\", \"\\\\Rates\\Europe\")\n";
    std::string const command = std::string("'") + XLRUN + "' --addin '" + XLGRID_ADDIN + "' --home '" + home.string() +
                                "' '" + book.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    int const status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), run.exit) << readFile(err);
    EXPECT_EQ(readFile(err), *run.err ? book.string() + run.err : std::string());
    EXPECT_EQ(saved(), run.exit == 0);
    EXPECT_EQ(readFile(out).empty(), run.exit != 0) << readFile(out);
  }
}

TEST(AddinFile, ExportsItsWorksheetFunctionsAndTheKitsEntryPointsOnly) {
  std::set<std::string> names;
  std::istringstream in(output(std::string("nm -D --defined-only '") + XLGRID_ADDIN + "'"));
  for (std::string line; std::getline(in, line);) names.insert(line.substr(line.rfind(' ') + 1));
  std::set<std::string> expected = {
      "xlAutoOpen", "xlAutoClose", "xlAutoRemove", "xlwGenDoc", "VXTable_ListPropertySet", "VXTable_RecalcOnLoad"};
  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN)) << host.loadError();
  for (Registration const& r : host.functions()) expected.insert(r.procedure);
  host.unload();
  EXPECT_EQ(expected.size(), 55u);
  EXPECT_EQ(names, expected);
}

TEST(AddinFile, ListsTheCatalogueAsUsersHaveAlwaysSeenIt) {
  fs::path home = fs::path(std::getenv("VX_TEST_SANDBOX")) / ("list-home-" + std::to_string(getpid()));
  fs::create_directories(home);
  std::string listed =
      output(std::string("'") + XLRUN + "' --addin '" + XLGRID_ADDIN + "' --home '" + home.string() + "' --list");
  EXPECT_EQ(listed, readFile(fs::path(XLGRID_TEST_DATA) / "catalogue.out"));
}
