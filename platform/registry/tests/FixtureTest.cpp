// Runs after the registry fixture of this folder's CMakeLists.txt: its values are in this test's own registry.
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace VX::Reg {
namespace {

std::string read(Hive hive, std::string const& path, std::string const& name) {
  Key key;
  std::string value = "<missing>";
  if (openKey(hive, path, Access::Read, key) == Ok) queryValue(key, name, value);
  return value;
}

TEST(RegistryFixture, ValuesAreInPlaceBeforeTheTestStarts) {
  EXPECT_EQ(read(Hive::User, "Software\\Fixture Maker\\Plugins", "PluginDirectory"), "/opt/vx plugins/");
  EXPECT_EQ(read(Hive::User, "Software\\Fixture Maker\\Plugins", "Awkward"), "a;b \"q\" \\ end");
  EXPECT_EQ(read(Hive::User, "Software\\Fixture Maker\\Plugins", ""), "");
  EXPECT_EQ(read(Hive::Classes, "Excel.Application\\CurVer", ""), "Excel.Application.16");
  Key key;
  EXPECT_EQ(openKey(Hive::Machine, "Software\\Fixture Maker\\Empty", Access::Read, key), Ok);
}

TEST(RegistryFixture, EachRunStartsFromTheFixtureAlone) {
  // Written here, so a second run proves the fixture's reset removed it.
  EXPECT_EQ(read(Hive::User, "Software\\Fixture Maker\\Plugins", "Leftover"), "<missing>");
  Key key;
  ASSERT_EQ(openKey(Hive::User, "Software\\Fixture Maker\\Plugins", Access::Write, key), Ok);
  ASSERT_EQ(setValue(key, "Leftover", "from an earlier run"), Ok);
}

}  // namespace
}  // namespace VX::Reg
