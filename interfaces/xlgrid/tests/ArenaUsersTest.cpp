// Users of an SQL arena through the add-in: SetUser writes a user's roles and ArenaUsers shows them, over the
// project's ODBC driver and the nested-table protocol.
#include "dataservices/propertyservice/Properties.h"
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/xlhost/AddinHost.h"
#include "table/Cell.h"
#include "table/Table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

// One arena, "Arena", over the test's data source, selected.
VX::Ptr<VX::Table> sqlArena(std::string const& dataSource) {
  VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>(VX::Str("Stream"));
  auto put = [&](char const* key, VX::Cell const& value) { table->at(VX::Str(key), 1) = value; };
  put("Arena", VX::Cell(VX::Str("Arena")));
  put("Base", VX::Cell(VX::Str(dataSource)));
  put("Protocol", VX::Cell(VX::Str("SQLDravel")));
  put("EndPoint", VX::Cell(VX::Str("Odbc")));
  put("Protocol Revision", VX::Cell(1.0));
  put("EndPoint Revision", VX::Cell(1.0));
  put("Selection", VX::Cell(VX::Str("Selected")));
  put("Fallback Arena", VX::Cell(VX::Str("")));
  return table;
}

TEST(AddinArenaUsers, SetUserWritesRolesThatArenaUsersShows) {
  VX::OdbcTestSource source("VxTest");
  source.createDatabase("Arena");
  fs::path const home = fs::path(std::getenv("VX_TEST_SANDBOX")) / ("users-home-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  LoadOptions const options{{{"HOME", home.string()},
                             {"XDG_CONFIG_HOME", (home / ".config").string()},
                             {"XDG_DATA_HOME", (home / ".local/share").string()}}};
  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, options)) << host.loadError();
  // The arena goes into the property files the add-in reads (the load set the home).
  VX::Ptr<VX::Table> arenas = sqlArena(source.dataSource()), stored;
  ASSERT_TRUE(VX::Properties::setDefaults(arenas, stored, VX::Str(), VX::Str("Stream")).ok());

  Caller const at = Caller::cell("Users", "A1");
  Value const roles = Value::array(2, 3, {"Role", "Action", "Prior Role", "Reader", "Add", ""});
  EXPECT_EQ(host.call("VXTable_SetUser", {"Arena", "Library", Value::missing(), "ann", roles}, at).text(),
            "User created successfully");
  EXPECT_EQ(host.call("VXTable_SetUser", {"Arena", "Library", Value::missing(), "bob", "no table"}, at).text(),
            "#Err - Failed to set User : Unable to extract Table");
  EXPECT_EQ(host.call("VXTable_CheckArena", {"Arena"}, at), Value(true));

  // The handle has no name part: it begins with "::[".
  Value const users = host.call("VXTable_ArenaUsers", {"ignored", "Arena", "Library"}, at);
  ASSERT_EQ(users.text().rfind("::[", 0), 0u) << users.text();
  Value const shown = host.call("VXTable_Get", {users}, Caller::cell("Users", "C1:H4"));
  ASSERT_TRUE(shown.is(Value::Kind::Multi)) << shown.text();
  bool annIsAReader = false;  // one row holds the user and the role
  for (int row = 0; row < shown.rows(); ++row) {
    bool ann = false, reader = false;
    for (int column = 0; column < shown.cols(); ++column) {
      ann |= shown.at(row, column).text() == "ann";
      reader |= shown.at(row, column).text() == "Reader";
    }
    annIsAReader |= ann && reader;
  }
  EXPECT_TRUE(annIsAReader);
  Value const none = host.call("VXTable_ArenaUsers", {Value::missing(), "Arena", "Other"}, at);
  EXPECT_EQ(none.text().rfind("::[", 0), 0u) << none.text();
  host.unload();
}

}  // namespace
