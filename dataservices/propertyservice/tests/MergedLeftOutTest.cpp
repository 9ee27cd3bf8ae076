// Sets a merged read needs, left out of the files it reads (16 million items, read under a limit on the address
// space that holds them once), in a program of its own, so that no memory another test left to reuse lets the copy
// through: the "Stream" set of a file the user's file names, and the user's own "Configuration" set, without which
// the files it names are not read. Each read that needs one names it, at the default location too, where a failed
// read gives the built-in defaults; a local read needs neither; the files stay as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/FarRow.h"
#include "dataservices/propertyservice/tests/PropertyFileEdits.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::test::addFarRow;
using VX::test::PropertyFileName;
using VX::test::textOf;

TEST(MergedLeftOut, AReadNamesASetLeftOutOfAFileItNeeds) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  std::string const config = freshFolder("config");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::string const user = config + "/Morvane Software", far = freshFolder("far");
  test::writeProperties(far, "Far", "");
  test::writeProperties(user, "Own", far);
  addFarRow(far + "/" + PropertyFileName, "Arena", 16000000);  // 256 MB read, and as much again copied
  std::string const farFile = fileBytes(far + "/" + PropertyFileName);
  std::string userFile;

  Status stream, whole, local, unfollowed, ownOnly;
  Ptr<Table> arenas, all, ownArenas;
  {
    AddressLimit limit(std::size_t(384) << 20);
    ASSERT_TRUE(limit.holds());
    stream = Properties::getDefaults(arenas, Str("Stream"), Str(), false);
    whole = Properties::getDefaults(all, Str(), Str(), false);
    local = Properties::getDefaults(ownArenas, Str("Stream"), Str(), true);
    addFarRow(user + "/" + PropertyFileName, "Location", 16000000);
    userFile = fileBytes(user + "/" + PropertyFileName);
    unfollowed = Properties::getDefaults(arenas, Str("Stream"), Str(), false);
    ownOnly = Properties::getDefaults(arenas, Str("Stream"), Str(), true);
  }
  Str const farStream = Str("Property set 'Stream' of ") + Str(far) + " is left out: out of memory";
  EXPECT_EQ(stream.text, farStream);
  EXPECT_EQ(whole.text, farStream);
  ASSERT_TRUE(local.ok()) << local.message(true);
  EXPECT_EQ(textOf(ownArenas->get(Str("Arena"), 1)), "Own");
  EXPECT_EQ(unfollowed.text, Str("Property set 'Configuration' of ") + Str(user) + " is left out: out of memory");
  ASSERT_TRUE(ownOnly.ok()) << ownOnly.message(true);
  EXPECT_EQ(textOf(arenas->get(Str("Arena"), 1)), "Own");
  EXPECT_EQ(fileBytes(far + "/" + PropertyFileName), farFile);
  EXPECT_EQ(fileBytes(user + "/" + PropertyFileName), userFile);
}
