// Users of an SQL arena through the ODBC end point and the nested-table protocol, over the project's driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "platform/odbc/testing/OdbcTestSource.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/tests/TestCells.h"

using namespace VX;

namespace {

// Text under key for each item from 1 on. An empty pointer gives an empty vector, because the loop
// tests isNull before it calls items().
std::vector<std::string> column(Ptr<Table> const& table, char const* key) {
  std::vector<std::string> out;
  for (std::size_t k = 1; !table.isNull() && k < table->items(); ++k)
    out.push_back(test::textOf(table->get(Str(key), k)));
  return out;
}

// Everything goes through a real ODBC data source: a database named "Arena", and a fresh XDG
// configuration folder set before setDefaults, so the stored arena definitions start from an empty
// configuration.
TEST(ArenaUsersOverOdbc, ListedByGenreAndARoleSet) {
  OdbcTestSource source("VxTest");
  source.createDatabase("Arena");
  std::string config = VX::testing::freshFolder("config");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Arena "Arena" on base "VxTest", end point Odbc revision 1, protocol SQLDravel revision 1,
  // marked as the selected arena.
  Ptr<Table> arenas = test::arenaTable({{"Arena", "VxTest", "Odbc", 1, "SQLDravel", 1, "Selected"}});
  Ptr<Table> stored;
  ASSERT_TRUE(Properties::setDefaults(arenas, stored, Str(), Str("Stream")).ok());

  // One role row that adds the role "Reader" with an empty prior role. setUserRole grants it to
  // user "ann" for genre "Library".
  Ptr<Table> roles = makePtr<Table>(Str("Roles"));
  roles->at(Str("Role"), 1) = Cell(Str("Reader"));
  roles->at(Str("Action"), 1) = Cell(Str("Add"));
  roles->at(Str("Prior Role"), 1) = Cell(Str(""));
  Status status = setUserRole(Str("Arena"), Str("Library"), Str(), Str("ann"), roles);
  ASSERT_TRUE(status.ok()) << status.text;

  Ptr<Table> users;
  status = arenaUsers(Str("Arena"), Str(), Str("Library"), Str(), users);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(column(users, "User"), std::vector<std::string>{"ann"});
  EXPECT_EQ(column(users, "Role"), std::vector<std::string>{"Reader"});
  Ptr<Table> others;
  // A genre with no grants lists no user. It is still OK, not a failure.
  ASSERT_TRUE(arenaUsers(Str("Arena"), Str(), Str("Other"), Str(), others).ok());
  EXPECT_TRUE(column(others, "User").empty()) << "the genre argument filters by genre";
}

}  // namespace
