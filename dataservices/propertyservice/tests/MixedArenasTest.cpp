// Listings whose fallback chain crosses from files to a database: a protocol that the moniker names serves the
// arenas on the first arena's kind of end point; the others keep their own.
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

std::vector<std::string> listed(Ptr<Table> const& table) {
  std::vector<std::string> out;
  for (std::size_t k = 1; !table.isNull() && k < table->items(); ++k)
    out.push_back(test::textOf(table->get(std::size_t(0), k)));
  return out;
}

TEST(ListingsAcrossEndPoints, AFallbackOnAnotherKindOfEndPointKeepsItsOwnProtocol) {
  OdbcTestSource source("VxTest");
  source.createDatabase("Sql");
  source.createDatabase("Sql2");
  source.run("create table [Sql]..[Cities] ([City] nvarchar(50))");
  source.run("create table [Sql2]..[Cities] ([Town] nvarchar(50))");
  std::string config = VX::testing::freshFolder("config");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::string files = VX::testing::freshFolder("files"), files2 = VX::testing::freshFolder("files2");
  Ptr<Table> arenas = test::arenaTable({{"Files", files.c_str(), "Folder", 1, "PlainText", 2, "Selected", "Sql"},
                                        {"Sql", "VxTest", "Odbc", 1, "SQLFlat", 1, "", "Sql2"},
                                        {"Sql2", "VxTest", "Odbc", 1, "SQLFlat", 1, "", "Files2"},
                                        {"Files2", files2.c_str(), "Folder", 1, "PlainText", 2}});
  Ptr<Table> stored;
  ASSERT_TRUE(Properties::setDefaults(arenas, stored, Str(), Str("Stream")).ok());
  struct Saved {
    char const* moniker;
    char const* name;
  } const saves[] = {{R"(Files:\\Cities/TaggedXML.1)", "Bergen"},
                     {R"(Files:\\Cities\Europe/TaggedXML.1)", "Bergen"},
                     {R"(Files2:\\Cities\Asia/TaggedXML.1)", "Osaka"}};
  for (Saved const& save : saves) {
    Ptr<Table> table = makePtr<Table>(Str(save.name));
    table->at(Str("City"), 1) = Cell(Str(save.name));
    Status saved = tableSave(Ptr<Table>(), Str(save.moniker), Str(save.name), table);
    ASSERT_TRUE(saved.ok()) << saved.text;
  }

  // TaggedXML serves no database: each SQL arena is listed through its own SQLFlat (its columns as categories),
  // and the files after them again as files.
  Ptr<Table> categories;
  Status status =
      tableCategories(Ptr<Table>(), Str(R"(Files:\\Cities/TaggedXML.1)"), Str(), Str(), Str(), categories, true, Str());
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(listed(categories), (std::vector<std::string>{"Europe", "[City]", "[Town]", "Asia"}));
  // The objects' walk once gave the second database the named protocol too, and failed to make its stream. The
  // databases' listings have keys of their own, so only the files' names are appended.
  Ptr<Table> objects;
  status = tableObjects(Ptr<Table>(), Str(R"(Files:\\Cities/TaggedXML.1)"), Str(), Str(), Str(), Str(), objects, true,
                        Str());
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(listed(objects), std::vector<std::string>{"Bergen"});
}

}  // namespace
