// Tables each holding the one below in two cells, 31 levels of them, read from a plain-text file as a property set
// and as dictionary types of a validation, and built by worksheet calls as a lookup class, through the real add-in in
// a process of its own under a limit on its address space: each copy the add-in and the services keep of their own
// takes each table once.
#include "platform/xlhost/AddinHost.h"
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

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

constexpr int Levels = 31;

std::string readAll(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tables L0 to L<levels>, numbered from first: each holds the one below at items 1 and 2 of its index "a",
// and L0 holds 1 under "v". Some 90 bytes a table.
std::string doublingTables(int levels, int first) {
  std::string text =
      "Table TBL##" + std::to_string(first) + " Name L0\r\nRow 1: Col 0 - 1\r\nRow 0: Col 0 - v\r\nEnd\r\n";
  for (int level = 1; level <= levels; ++level) {
    std::string const below = "TBL##" + std::to_string(first + level - 1);
    text += "Table TBL##" + std::to_string(first + level) + " Name L" + std::to_string(level) + "\r\nRow 2: Col 0 - " +
            below + "\r\nRow 1: Col 0 - " + below + "\r\nRow 0: Col 0 - a\r\nEnd\r\n";
  }
  return text;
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

TEST(SharedCopies, EachCopyTakesATableSharedLevelAfterLevelOnce) {
  fs::path const home = fs::path(std::getenv("VX_TEST_SANDBOX")) / "shared-copies";
  fs::remove_all(home);
  fs::create_directories(home);
  ASSERT_EQ(std::system(("\"" XLGRID_ARENA_SETUP "\" \"" + home.string() + "\" >/dev/null").c_str()), 0);
  // The user's property file gets a set "Shared", and the dictionary's types an index "Shared": each holds L31.
  addDoubling(home / ".config/Morvane Software/XLGrid/XLGridProperties.tbl", "Shared");
  fs::path const types = fileHolding(home / "arenas/Schemas", "Name Currencies\r\n");
  ASSERT_FALSE(types.empty());
  addDoubling(types, "Shared");
  EXPECT_LT(doublingTables(Levels, 10000).size(), std::size_t(4096));

  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, {{{"HOME", home.string()},
                                        {"XDG_CONFIG_HOME", (home / ".config").string()},
                                        {"XDG_DATA_HOME", (home / ".local/share").string()}}}))
      << host.loadError();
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
  auto within = [&](char const* what, auto call) {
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
  };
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

}  // namespace
