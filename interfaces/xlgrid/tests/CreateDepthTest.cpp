// A chain of worksheet Creates, each nesting the table the one before made, through the real add-in: every call
// costs what its own range holds, however deep the chain, and the walks over the deepest table answer a failure
// naming their bound.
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

TEST(CreateDepth, AChainOfCreatesNestingEachOther) {
  fs::path const home = fs::path(std::getenv("VX_TEST_SANDBOX")) / "chain";
  fs::remove_all(home);
  fs::create_directories(home);
  AddinHost host;
  LoadOptions options{{{"HOME", home.string()},
                       {"XDG_CONFIG_HOME", (home / ".config").string()},
                       {"XDG_DATA_HOME", (home / ".local/share").string()}}};
  ASSERT_TRUE(host.load(XLGRID_ADDIN, options)) << host.loadError();

  int const levels = 20000;
  Value handle = host.call("VXTable_Create", {"T", Value::array(1, 2, {"k", 1})}, Caller::cell("Chain", "A1"));
  for (int level = 2; level <= levels; ++level) {
    handle = host.call("VXTable_Create", {"T", Value::array(1, 2, {"k", handle})},
                       Caller::cell("Chain", "A" + std::to_string(level)));
    ASSERT_TRUE(handle.is(Value::Kind::Str)) << level << ": " << handle.literal();
    ASSERT_EQ(handle.text().find("#Err"), std::string::npos) << level << ": " << handle.text();
  }
  // The top table reads back one level: the nested one as its handle.
  Value top = host.call("VXTable_Get", {handle}, Caller::cell("Read", "A1"));
  ASSERT_TRUE(top.is(Value::Kind::Multi)) << top.literal();
  // A walk through every level stops at its bound with a failure that names it.
  Value compared = host.call("VXTable_Compare", {"C", handle, handle}, Caller::cell("Read", "D1"));
  EXPECT_NE(compared.text().find("Tables nested deeper than 1000 levels"), std::string::npos) << compared.literal();
  EXPECT_NO_THROW(host.unload());
}

}  // namespace
