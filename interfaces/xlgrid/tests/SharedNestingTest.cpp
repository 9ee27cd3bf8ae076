// A table holding the one below twice, level after level, built in a workbook with two calls a level (Append a
// table to itself, Create nesting it), through the real add-in in a process of its own: a save is refused before
// it writes anything, naming what it would have written, and compare and match take each shared table once.
#include "platform/xlhost/AddinHost.h"
#include "table/Cell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

std::size_t filesIn(fs::path const& folder) {
  std::size_t files = 0;
  for (auto const& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) ++files;
  return files;
}

TEST(SharedNesting, ADoublingTableBuiltInAWorkbook) {
  fs::path const home = fs::path(std::getenv("VX_TEST_SANDBOX")) / "doubling";
  fs::remove_all(home);
  fs::create_directories(home);
  AddinHost host;
  LoadOptions options{{{"HOME", home.string()},
                       {"XDG_CONFIG_HOME", (home / ".config").string()},
                       {"XDG_DATA_HOME", (home / ".local/share").string()}}};
  ASSERT_TRUE(host.load(XLGRID_ADDIN, options)) << host.loadError();

  // A small table saves as usual.
  Value handle = host.call("VXTable_Create", {"T", Value::array(4, 1, {"v", 1, 2, 3})}, Caller::cell("Build", "A1"));
  Value saved = host.call("VXTable_Save", {handle, "Small", R"(\\Shared\Tables)"}, Caller::cell("Build", "C1"));
  ASSERT_EQ(saved.text().find("#Err"), std::string::npos) << saved.literal();
  std::size_t const files = filesIn(home);

  // 30 levels: walks that took every path would not end.
  Value level24;
  for (int level = 1; level <= 30; ++level) {
    std::string const row = std::to_string(level + 1);
    Value both = host.call("VXTable_Append", {"D", handle, handle}, Caller::cell("Build", "B" + row));
    ASSERT_EQ(both.text().find("#Err"), std::string::npos) << level << ": " << both.literal();
    handle = host.call("VXTable_Create", {"T", Value::array(2, 1, {"a", both})}, Caller::cell("Build", "A" + row));
    ASSERT_EQ(handle.text().find("#Err"), std::string::npos) << level << ": " << handle.literal();
    if (level == 24) level24 = handle;
  }

  // The stored form spells out every path: 24 levels already pass what a file holds.
  for (Value const& table : {level24, handle}) {
    saved = host.call("VXTable_Save", {table, "Doubling", R"(\\Shared\Tables)"}, Caller::cell("Build", "C2"));
    EXPECT_NE(saved.text().find(" cells, more than the 67108864 a save in this form holds, from a table holding "),
              std::string::npos)
        << saved.literal();
    EXPECT_NE(saved.text().find("; a table held by many cells is written out at each of them"), std::string::npos)
        << saved.literal();
  }
  // Every path counted: 5 * 2^30 - 1 cells below the top, and the few of its persistence attributes.
  std::string const counted = "Unable to save this table as plain text: it would write ";
  ASSERT_NE(saved.text().find(counted), std::string::npos) << saved.literal();
  std::size_t const cells = std::stoull(saved.text().substr(saved.text().find(counted) + counted.size()));
  EXPECT_GE(cells, (std::size_t(5) << 30) - 1);
  EXPECT_LT(cells, (std::size_t(5) << 30) + 100);
  EXPECT_EQ(filesIn(home), files);

  Value compared = host.call("VXTable_Compare", {"C", handle, handle}, Caller::cell("Read", "A1"));
  EXPECT_EQ(compared.text().find("#Err"), std::string::npos) << compared.literal();
  Value matched = host.call("VXTable_Match", {handle, handle}, Caller::cell("Read", "A2"));
  EXPECT_EQ(matched.literal(), "TRUE");
  EXPECT_NO_THROW(host.unload());
}

}  // namespace
