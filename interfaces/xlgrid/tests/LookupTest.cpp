// Lookup classes registered through the real add-in while the lookup library stays loaded (this program links
// it, as the spreadsheet process keeps what it loaded): the add-in's classes go when the add-in unloads, so
// the factory never keeps a vendor whose code is gone, and a reloaded add-in registers them again.
#include "lookup/LookupFactory.h"
#include "platform/xlhost/AddinHost.h"
#include "table/Table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

bool listed(char const* name) {
  VX::Ptr<VX::Table> names = LK::LookupFactory::list();
  VX::Table const& table = *names;
  for (std::size_t k = 1; k < table.items(); ++k)
    if (table.at(VX::Str("Types"), k).text() == VX::Str(name)) return true;
  return false;
}

class LookupClasses : public ::testing::Test {
protected:
  void SetUp() override {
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
  void load() {
    LoadOptions options{{{"HOME", home.string()},
                         {"XDG_CONFIG_HOME", (home / ".config").string()},
                         {"XDG_DATA_HOME", (home / ".local/share").string()}}};
    ASSERT_TRUE(host.load(XLGRID_ADDIN, options)) << host.loadError();
  }
  // SetLookup of a column "Currency" with the given value as the type Major of Currencies.
  Value setMajor(char const* value) {
    Value data =
        host.call("VXTable_Create", {"Ccy", Value::array(2, 1, {"Currency", value})}, Caller::cell("Calc", "A1"));
    return host.call("VXTable_SetLookup", {"Currencies", "Major", data, true}, Caller::cell("Calc", "B1"));
  }
  // The Currency of type Major as the class shows it.
  std::string major() {
    Value handle = host.call("VXTable_Lookup", {"L", "Currencies"}, Caller::cell("Calc", "C1"));
    if (!handle.is(Value::Kind::Str) || handle.text().rfind("L::", 0) != 0) return handle.literal();
    Value type = host.call("VXTable_AtXPath", {handle, "Major/Currency[1]"}, Caller::cell("Calc", "D1"));
    return type.literal();
  }

  fs::path home;
  AddinHost host;
};

}  // namespace

TEST_F(LookupClasses, GoWhenTheAddinUnloadsAndComeBackWhenSetAgain) {
  // A class of this program's own, which the add-in's unload must leave alone.
  ASSERT_TRUE(LK::LookupFactory::registerVendor("Programs", -1, VX::makePtr<VX::Vendor<VX::Table>>()).ok());
  EXPECT_FALSE(listed("Currencies"));
  load();
  ASSERT_TRUE(setMajor("EUR").flag());
  EXPECT_TRUE(listed("Currencies"));
  EXPECT_EQ(major(), "\"EUR\"");
  host.unload();
  EXPECT_FALSE(listed("Currencies")) << "the vendor is the add-in's code";
  EXPECT_TRUE(listed("Programs"));
  EXPECT_TRUE(LK::LookupFactory::deRegisterVendor("Programs", -1).ok());

  load();
  EXPECT_EQ(major(),
            "\"#Err - Unable to access Static data: Entry not found for Currencies:revision -1 in "
            "Factory<class VX::Table>\"");
  ASSERT_TRUE(setMajor("USD").flag());
  EXPECT_EQ(major(), "\"USD\"");
  // Left registered: the unload in TearDown withdraws it, and the process then ends cleanly.
}
