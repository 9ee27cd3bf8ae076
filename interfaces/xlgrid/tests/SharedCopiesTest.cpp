// Tables each holding the one below in two cells, 31 levels of them, read from a plain-text file as a property set
// and as dictionary types of a validation, and built by worksheet calls as a lookup class, through the real add-in in
// a process of its own under a limit on its address space: each copy the add-in and the services keep of their own
// takes each table once; tables that a table's attributes share level after level over a far cell, copied as
// they are held by a Save given protocol settings; and a property file of 10,000 sets holding one table, read
// whole and by set.
#include "dataservices/propertyservice/tests/SharedSets.h"
#include "interfaces/xlgrid/tests/ArenaHome.h"
#include "platform/xlhost/AddinHost.h"
#include "plugins/protocols/plaintextprotocol/testing/LevelBlocks.h"
#include "table/Cell.h"
#include "table/testing/AddressLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace xlhost;
using VX::testing::AddressLimit;
using VX::testing::sanitized;
namespace fs = std::filesystem;
using xlgridtest::arenaHome;
using xlgridtest::homeOptions;
using xlgridtest::readAll;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

constexpr int Levels = 31;

// The tables L0 to L<levels>, numbered from first: each holds the one below at items 1 and 2 of its index "a",
// and L0 holds 1 under "v". Some 90 bytes a table.
std::string doublingTables(int levels, int first) {
  return VX::test::levelBlocks(levels, first, "L0", "Row 1: Col 0 - 1\r\nRow 0: Col 0 - v\r\n");
}

// Gives the saved table of the plain-text file at path an index key holding L<Levels> at item 1.
void addDoubling(fs::path const& path, std::string const& key) {
  std::string text = readAll(path);
  // The data's tables come last, the saved table last of them, after its own attributes.
  std::size_t const top = text.rfind("Table TBL##1 Name ", text.find("\r\nData End\r\n"));
  ASSERT_NE(top, std::string::npos) << text;
  std::size_t const end = text.find("\r\nEnd\r\n", top);
  ASSERT_NE(end, std::string::npos) << text;
  // The next index of the saved table.
  std::size_t index = 0;
  for (std::size_t at = text.find(": Col ", top); at < end; at = text.find(": Col ", at + 1))
    index = std::max(index, std::stoul(text.substr(at + 6)) + 1);
  int const first = 10000;
  std::string const column = "Col " + std::to_string(index) + " - ";
  text.insert(end + 2,
              "Row 1: " + column + "TBL##" + std::to_string(first + Levels) + "\r\nRow 0: " + column + key + "\r\n");
  text.insert(top, doublingTables(Levels, first));
  std::ofstream(path, std::ios::binary) << text;
}

// The first file under folder whose text holds part.
fs::path fileHolding(fs::path const& folder, std::string const& part) {
  for (auto const& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && readAll(entry.path()).find(part) != std::string::npos) return entry.path();
  return fs::path();
}

// The process's peak resident memory so far, in bytes.
std::size_t peakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

// Runs call under a limit on the address space that one copy at every path would pass, and checks that it took a
// few MB at most.
template <class Call>
Value within(char const* what, Call call) {
  SCOPED_TRACE(what);
  std::size_t const before = peakMemory();
  Value answer;
  {
    AddressLimit limit(std::size_t(256) << 20);
    answer = call();
  }
  if (!sanitized()) {  // the sanitizers' own memory aside
    EXPECT_LT(peakMemory() - before, std::size_t(16) << 20);
  }
  return answer;
}

// A fresh home of the test's own, laid out with the arenas.
TEST(SharedCopies, EachCopyTakesATableSharedLevelAfterLevelOnce) {
  fs::path const home = arenaHome("shared-copies");
  // The user's property file gets a set "Shared", and the dictionary's types an index "Shared": each holds L31.
  addDoubling(home / ".config/Morvane Software/XLGrid/XLGridProperties.tbl", "Shared");
  fs::path const types = fileHolding(home / "arenas/Schemas", "Name Currencies\r\n");
  ASSERT_FALSE(types.empty());
  addDoubling(types, "Shared");
  EXPECT_LT(doublingTables(Levels, 10000).size(), std::size_t(4096));

  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, homeOptions(home))) << host.loadError();
  // A source to validate, and a schema of the worksheet's whose type Currency comes from the dictionary's types.
  Value source = host.call("VXTable_Create", {"Good", Value::array(2, 3, {"Tenor", "Rate", "Ccy", "1Y", 2, "EUR"})},
                           Caller::cell("Data", "A1"));
  Value schema = host.call(
      "VXTable_Create",
      {"Schema", Value::array(4, 2, {"Index", "Type", "Tenor", "String", "Rate", "Integer", "Ccy", "Currency"})},
      Caller::cell("Data", "A2"));
  Value validation = host.call("VXTable_Create", {"Validation", Value::array(2, 1, {"Dictionary", schema})},
                               Caller::cell("Data", "A3"));

  // Each call copies the shared tables, each in a few MB.
  Value const set = within("property set", [&] {
    return host.call("VXTable_Properties", {"P", "Shared"}, Caller::cell("Calc", "A1"));
  });
  ASSERT_EQ(set.text().rfind("::[", 0), 0u) << set.literal();  // a handle without a name
  std::string path;
  for (int level = 0; level < Levels; ++level) path += "a[2]/";
  EXPECT_EQ(host.call("VXTable_AtXPath", {set, path + "v"}, Caller::cell("Calc", "B1")), Value(1));

  // The same sharing built by worksheet calls, two a level: Append a table to itself, Create a table nesting that.
  Value levels = host.call("VXTable_Create", {"T", Value::array(2, 1, {"v", 1})}, Caller::cell("Build", "A1"));
  for (int level = 1; level <= Levels; ++level) {
    std::string const row = std::to_string(level + 1);
    Value both = host.call("VXTable_Append", {"D", levels, levels}, Caller::cell("Build", "B" + row));
    levels = host.call("VXTable_Create", {"T", Value::array(2, 1, {"a", both})}, Caller::cell("Build", "A" + row));
    ASSERT_EQ(levels.text().find("#Err"), std::string::npos) << level << ": " << levels.literal();
  }
  Value lookup = within("lookup", [&] {
    return host.call("VXTable_SetLookup", {"Shared", "Levels", levels, true}, Caller::cell("Calc", "A2"));
  });
  EXPECT_TRUE(lookup.flag()) << lookup.literal();

  Value errors = within("validation", [&] {
    return host.call("VXTable_Validate", {"Errors", source, validation}, Caller::cell("Calc", "A3"));
  });
  EXPECT_EQ(errors.text().rfind("Errors::", 0), 0u) << errors.literal();
  EXPECT_NO_THROW(host.unload());
}

// 10,000 sets holding one table of 100,000 numbers, a 3 MB file: the property service copies that table once
// however many sets hold it, so every set is held and each call answers within the address space a few copies take;
// a write of them all is refused by the file's form, naming what it would write.
TEST(SharedCopies, EverySetOfOneSharedTableIsHeld) {
  fs::path const home = arenaHome("shared-sets");
  VX::test::addSharedSets((home / ".config/Morvane Software/XLGrid/XLGridProperties.tbl").string(), 10000, 100000);

  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, homeOptions(home))) << host.loadError();
  Value all, last, written;
  {
    AddressLimit limit(std::size_t(256) << 20);
    ASSERT_TRUE(limit.holds() || sanitized());  // the sanitizers keep the address space their own
    all = host.call("VXTable_Properties", {"P"}, Caller::cell("Calc", "A1"));
    last = host.call("VXTable_Properties", {"P", "Set9999"}, Caller::cell("Calc", "A2"));
    // Written back whole, the sets are copied once too; the file would hold the table at every set.
    written = host.call("VXTable_SetProperties", {"S", all}, Caller::cell("Calc", "A3"));
  }
  EXPECT_NE(written.text().find("a table held by many cells is written out at each of them"), std::string::npos)
      << written.literal();
  ASSERT_EQ(all.text().rfind("::[", 0), 0u) << all.literal();
  ASSERT_EQ(last.text().rfind("::[", 0), 0u) << last.literal();
  for (char const* set : {"Set0", "Set5000", "Set9999"})
    EXPECT_EQ(host.call("VXTable_AtXPath", {all, std::string(set) + "[1]/n[100000]"}, Caller::cell("Calc", "B1")),
              Value(100000))
        << set;
  EXPECT_EQ(host.call("VXTable_AtXPath", {last, "n[99999]"}, Caller::cell("Calc", "B2")), Value(99999));
  EXPECT_NO_THROW(host.unload());
}

// Files of a table whose attributes hold, under "Levels", ten levels of tables each holding the one below twice over
// a table of a key at a far index and a cell at a far item: 1024 paths to it. A Save given protocol settings carries
// them in a copy of the table's attributes made as they are held, not padded at each path, and answers at once: the
// 1.4 KB file of 2^26 places at each path (a key at index 4095, a cell at item 16383) with the writer's own refusal,
// and one of 2^22 places at each path (64 GB padded in all) saved.
TEST(SharedCopies, ASaveWithProtocolSettingsCopiesTheAttributesAsTheyAreHeld) {
  fs::path const home = arenaHome("shared-attributes");
  struct Case {
    char const* name;
    int index, item;
    char const* answer;  // how the Save's answer starts, or a part of its refusal
  } const cases[] = {
      {"Wide", 4095, 16383, "the file would leave 266110 indices without cells beside its 346 cell lines"},
      {"Narrow", 255, 16000, "Levels saved to 'Narrow' at "}};
  fs::path const genre = home / "arenas/Local/Lv";
  fs::create_directories(genre);
  for (Case const& c : cases) {
    std::string const levels = VX::test::levelBlocks(
        10, 1000, "Far",
        "Row " + std::to_string(c.item) + ": Col 0 - x\r\nRow 0: Col " + std::to_string(c.index) + " - K\r\n");
    std::string const file =
        "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\nAttributes\r\n" + levels +
        "Table TBL##1 Name Attributes\r\nRow 1: Col 0 - TBL##1010\r\nRow 0: Col 0 - Levels\r\nEnd\r\n"
        "Attributes End\r\nTable TBL##1 Name Levels\r\nRow 1: Col 0 - 1\r\nRow 0: Col 0 - k\r\nEnd\r\nData End\r\n";
    EXPECT_LT(file.size(), std::size_t(1500));
    std::ofstream(genre / (std::string(c.name) + ".tbl"), std::ios::binary) << file;
  }

  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, homeOptions(home))) << host.loadError();
  Caller const at = Caller::cell("Desk", "A1");
  Value settings = host.call("VXTable_Create", {"Settings", Value::array(2, 1, {"Separator", ";"})}, at);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Value table = host.call("VXTable_Load", {"Levels", c.name, "\\\\Lv"}, at);
    ASSERT_EQ(table.text().rfind("Levels::", 0), 0u) << table.literal();
    Value saved = within("save", [&] { return host.call("VXTable_Save", {table, c.name, "\\\\Lv", settings}, at); });
    EXPECT_NE(saved.text().find(c.answer), std::string::npos) << saved.literal();
  }
  // The saved copy's file carries the attributes, the far cell at each path, and the settings.
  std::string const written = readAll(genre / "Narrow.tbl");
  EXPECT_NE(written.find("Row 16000: Col 0 - x\r\n"), std::string::npos);
  EXPECT_NE(written.find(" - Separator\r\n"), std::string::npos);
  EXPECT_NO_THROW(host.unload());
}

}  // namespace
