// The listings over arena chains, the arena list, arena checks and the plug-in services.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/tests/ServicesFixture.h"
#include "table/Except.h"

using namespace VX;
using namespace VX::test;

namespace {

using Strings = std::vector<std::string>;

// Tables saved by these tests always sit under category "Equity". This makes one category shared
// across arenas.
class Listings : public ServicesFixture {
protected:
  void save(char const* arena, char const* genre, char const* name) {
    Ptr<Table> table = rates(name);
    // For example, ("A", "Prices", "P") gives the moniker A:\\Prices\Equity for the table named P.
    Status status = tableSave(Ptr<Table>(), Str(arena) + R"(:\\)" + genre + R"(\Equity)", Str(name), table);
    ASSERT_TRUE(status.ok()) << status.text;
  }
};

// Arena A falls back to B, and B falls back to A. With the last argument true, genres are gathered
// along the chain and it stops on coming back to A. With false, only the selected arena is listed.
TEST_F(Listings, GenresAlongTheFallbackChain) {
  defineArenas({{"A", "Selected", "B"}, {"B", "", "A"}, {"C"}});
  save("A", "Prices", "P");
  save("B", "Curves", "Q");
  Ptr<Table> result;
  ASSERT_TRUE(tableGenres(Ptr<Table>(), Str(), Str(), result, true).ok());
  EXPECT_EQ(listed(result), (Strings{"Prices", "Curves"})) << "A, then B, and the chain ends back at A";
  result = Ptr<Table>();
  ASSERT_TRUE(tableGenres(Ptr<Table>(), Str(), Str(), result, false).ok());
  EXPECT_EQ(listed(result), Strings{"Prices"});
  result = Ptr<Table>();
  ASSERT_TRUE(tableGenres(Ptr<Table>(), Str(R"(A:\\Prices)"), Str("B"), result, false).ok());
  // B is listed, not A, although the moniker names A.
  EXPECT_EQ(listed(result), Strings{"Curves"}) << "the arena argument overrides the moniker's";

  result = Ptr<Table>();
  Status status = tableGenres(Ptr<Table>(), Str(), Str("Typo"), result, true);
  EXPECT_EQ(status.text.str(), "Arena 'Typo' not found");
  // An unknown arena fails before any listing, so result stays empty.
  EXPECT_TRUE(result.isNull());
}

// A's genres are listed before the fallback arena throws. The throw does not undo what result
// already holds.
TEST_F(Listings, ASecondArenaThatFailsKeepsTheFirstListing) {
  defineArenas({{"A", "Selected", "Broken"}, {"Broken", "", "", "Nowhere"}});
  save("A", "Prices", "P");
  Ptr<Table> result;
  EXPECT_THROW(tableGenres(Ptr<Table>(), Str(), Str(), result, true), Except);
  EXPECT_EQ(listed(result), Strings{"Prices"});
}

// P1 sits in A and P2 in B, both under Equity. The chain lists that category once, and it lists
// both objects.
TEST_F(Listings, CategoriesAndObjects) {
  defineArenas({{"A", "Selected", "B"}, {"B"}});
  save("A", "Prices", "P1");
  save("B", "Prices", "P2");
  Ptr<Table> result;
  ASSERT_TRUE(tableCategories(Ptr<Table>(), Str(), Str(), Str("Prices"), Str(), result, true, Str()).ok());
  EXPECT_EQ(listed(result), Strings{"Equity"});

  result = Ptr<Table>();
  ASSERT_TRUE(
      tableObjects(Ptr<Table>(), Str(R"(\\Prices\Equity)"), Str(), Str(), Str(), Str(), result, true, Str()).ok());
  EXPECT_EQ(listed(result), (Strings{"P1", "P2"}));
  result = Ptr<Table>();
  // With the arena set to B and no fallback, the genre and category come as arguments instead of a
  // moniker, and only B's object is listed.
  ASSERT_TRUE(
      tableObjects(Ptr<Table>(), Str(), Str("B"), Str("Prices"), Str("Equity"), Str(), result, false, Str()).ok());
  EXPECT_EQ(listed(result), Strings{"P2"});

  result = Ptr<Table>();
  EXPECT_EQ(tableCategories(Ptr<Table>(), Str(), Str("Typo"), Str("Prices"), Str(), result, true, Str()).text.str(),
            "Arena 'Typo' not found");
  // Unlike tableGenres, tableCategories has already set an empty "Categories" table in result when
  // arena resolution fails.
  EXPECT_EQ(result->name().str(), "Categories");
  EXPECT_EQ(
      tableObjects(Ptr<Table>(), Str(R"(\\Prices)"), Str("Typo"), Str(), Str(), Str(), result, true, Str()).text.str(),
      "Arena 'Typo' not found");
}

// A's row is not marked Selected, so a request that names no arena has nothing to use.
TEST_F(Listings, WithoutAnyArena) {
  defineArenas({{"A"}});
  Ptr<Table> result;
  EXPECT_EQ(tableGenres(Ptr<Table>(), Str(), Str(), result, true).text.str(),
            "No Arena specified in request and no Selected Arena available");
}

TEST_F(Listings, ArenasWithFiltersFallbacksAndProperties) {
  // The chain A, B, C ends at "a", which matches A when case is ignored. U falls back to an arena
  // that is not defined.
  defineArenas({{"A", "Selected", "B"}, {"B", "", "C"}, {"C", "", "a"}, {"U", "", "Nowhere"}});
  Ptr<Table> result;
  ASSERT_TRUE(tableArenas(Str(), Str(), result, false, false).ok());
  EXPECT_EQ(listed(result), (Strings{"A", "B", "C", "U"}));
  // Without properties, the listing has a single index, the arena names.
  EXPECT_EQ(result->indices(), 1u);

  // The first bool follows the fallbacks from the named arena.
  ASSERT_TRUE(tableArenas(Str("A"), Str(), result, true, false).ok());
  EXPECT_EQ(listed(result), (Strings{"A", "B", "C"})) << "the chain ends where it comes back";
  ASSERT_TRUE(tableArenas(Str(), Str("Selected"), result, false, false).ok());
  EXPECT_EQ(listed(result), Strings{"A"});
  ASSERT_TRUE(tableArenas(Str("B"), Str("Selected"), result, false, false).ok());
  EXPECT_EQ(listed(result), Strings{"B"}) << "the arena wins over the selection";

  // With the second bool set, each arena's row carries its properties as a nested table named
  // "<arena> Properties".
  ASSERT_TRUE(tableArenas(Str("B"), Str(), result, false, true).ok());
  Ptr<Table> properties = tableIn(result->get(Str("Properties"), 1));
  EXPECT_EQ(properties->name().str(), "B Properties");

  Ptr<Table> kept = result;
  // The chain from U fails on its undefined fallback. The message names that fallback, not U.
  Status status = tableArenas(Str("U"), Str(), result, true, true);
  EXPECT_EQ(status.text.str(), "Arena 'Nowhere' not found");
  EXPECT_TRUE(result == kept) << "result is not set after a failure";
}

// arenaCheck takes either an arena name or a definition table. With an empty name and an empty
// table it refuses and leaves the table null.
TEST_F(Listings, ArenaPropertiesAndChecks) {
  defineArenas({{"A", "Selected"}, {"Gone"}});
  Ptr<Table> result;
  ASSERT_TRUE(arenaProperties(Str("A"), result).ok());
  EXPECT_EQ(result->name().str(), "A Properties");
  EXPECT_EQ(arenaProperties(Str("Typo"), result).text.str(), "Arena 'Typo' not found");

  Ptr<Table> none;
  EXPECT_TRUE(arenaCheck(Str("A"), none).ok());
  EXPECT_EQ(arenaCheck(Str(), none).text.str(), "Arena not specified");
  EXPECT_TRUE(none.isNull());
  ::rmdir(roots["Gone"].c_str());
  EXPECT_FALSE(arenaCheck(Str("Gone"), none).ok());

  // A definition not in the property set, given by table: it passes the check, and its empty
  // Selection is then set to "Selected".
  Ptr<Table> definition = arenaTable({{"T", roots["A"].c_str(), "Folder", 1, "PlainText", 2}});
  EXPECT_TRUE(arenaCheck(Str(), definition).ok());
  EXPECT_EQ(textOf(definition->get(Str("Selection"), 1)), "Selected");
}

// The user services resolve the arena before anything else. An empty name and an unknown name each
// fail with their own message.
TEST_F(Listings, UsersNeedADefinedArena) {
  defineArenas({{"A", "Selected"}});
  Ptr<Table> result;
  EXPECT_EQ(arenaUsers(Str(), Str(), Str(), Str(), result).text.str(), "Arena not specified");
  EXPECT_EQ(arenaUsers(Str("Typo"), Str(), Str(), Str(), result).text.str(), "Arena 'Typo' not found");
  Ptr<Table> roles = makePtr<Table>(Str("Roles"));
  EXPECT_EQ(setUserRole(Str("Typo"), Str("Prices"), Str(), Str("someone"), roles).text.str(), "Arena 'Typo' not found");
}

// Plug-ins are looked up by class type: "protocol" lists libraries that include PlainTextProtocol,
// while "Table" is not a class type. An end point's properties load its library, so an unknown end
// point fails with "Failed to load library".
TEST(PluginServices, LibrariesAndEndPointProtocols) {
  Ptr<Table> result;
  ASSERT_TRUE(tableEnumerateLibraries(Str("protocol"), Str(), result).ok());
  bool plainText = false;
  for (std::size_t j = 1; j < result->items(); ++j)
    plainText = plainText || textOf(result->get(Str("File"), j)) == "PlainTextProtocol";
  EXPECT_TRUE(plainText);
  EXPECT_EQ(tableEnumerateLibraries(Str("Table"), Str(), result).text.str(), "Unable to find class type");

  Ptr<Table> protocols;
  ASSERT_TRUE(tableEndPointProperties(Str("Folder"), 1, protocols).ok());
  EXPECT_EQ(protocols->name().str(), "Protocol Classes");
  Ptr<Table> missing;
  Status status = tableEndPointProperties(Str("Nowhere"), 1, missing);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.text.str().find("Failed to load library"), std::string::npos) << status.text;
}

}  // namespace
