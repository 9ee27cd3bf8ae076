// Table operations through the real add-in where a workbook cannot show the point: counts beyond what a
// worksheet integer holds, and that a refused argument stores nothing.
#include "platform/xlhost/AddinHost.h"
#include "table/Cell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

class TableOperations : public ::testing::Test {
protected:
  void SetUp() override {
    home = fs::path(std::getenv("VX_TEST_SANDBOX")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(home);
    fs::create_directories(home);
    LoadOptions options{{{"HOME", home.string()},
                         {"XDG_CONFIG_HOME", (home / ".config").string()},
                         {"XDG_DATA_HOME", (home / ".local/share").string()}}};
    ASSERT_TRUE(host.load(XLGRID_ADDIN, options)) << host.loadError();
  }
  void TearDown() override {
    if (host.loaded()) {
      EXPECT_NO_THROW(host.unload());
    }
  }

  fs::path home;
  AddinHost host;
};

TEST_F(TableOperations, GetDimensionCountsPastWhatAWorksheetIntegerHolds) {
  int const count = 40000;  // beyond 32,767
  std::vector<Value> keys;
  keys.reserve(count);
  for (int i = 0; i < count; ++i) keys.emplace_back("k" + std::to_string(i));
  Value handle = host.call("VXTable_Create", {"Tall", Value::array(count, 1, keys), "Row"}, Caller::cell("Calc", "A1"));
  ASSERT_TRUE(handle.is(Value::Kind::Str)) << handle.literal();
  Value dimension = host.call("VXTable_GetDimension", {handle}, Caller::cell("Calc", "B1"));
  ASSERT_TRUE(dimension.is(Value::Kind::Num)) << dimension.literal();
  EXPECT_EQ(dimension.number(), count);
}

// A flag that cannot be read ends the call before anything is stored under the result's handle.
TEST_F(TableOperations, ARefusedFlagStoresNoResult) {
  Value source = host.call("VXTable_Create", {"T", Value::array(2, 2, {"a", "b", 1, 2})}, Caller::cell("Calc", "A1"));
  Value refused = host.call("VXTable_Merge", {"M", source, source, Value::error(42)}, Caller::cell("Calc", "B1"));
  EXPECT_EQ(refused.text(), "#Err - Failed to merge table : input is Excel error invalid overwrite flag specified");
  EXPECT_FALSE(host.call("VXTable_IsTable", {"M::[1@100002]::[TBL]"}, Caller::cell("Calc", "C1")).flag());
  Value merged = host.call("VXTable_Merge", {"M", source, source}, Caller::cell("Calc", "B1"));
  EXPECT_EQ(merged.text().rfind("M::[1@100002]::[TBL]", 0), 0u) << merged.literal();
  EXPECT_TRUE(host.call("VXTable_IsTable", {merged}, Caller::cell("Calc", "C1")).flag());
}

}  // namespace
