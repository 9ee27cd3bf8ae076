// Context validation and context actions through the test Validation plug-in, loaded and unloaded for real.
#include <gtest/gtest.h>

#include "dataservices/schemacatalog/ContextValidation.h"
#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"
#include "environment/Inventory.h"
#include "environment/testing/LoadedPlugins.h"

using namespace schema_test;

namespace {

using Lines = std::vector<std::string>;

// Each test uses the Test plug-in, revision 1, through the validation data; loading happens on the
// first context call.
class ContextPlugin : public ::testing::Test {
protected:
  // Unloading after each test means the next test's first call loads the plug-in afresh, which the
  // first test asserts.
  void TearDown() override { Inventory::unload(Str(""), 0).ignore(); }

  // A book of trades, the trade schema under "Trades", and validation data naming the plug-in.
  Ptr<Table> trade = rows("Trade", {"Notional", "Ccy"}, {{text("lots"), text("EUR")}});
  Ptr<Table> book = rows("Book", {"Trades"}, {{Cell(1.0)}, {Cell(trade)}});
  Ptr<Table> data = plugin("Test", 1);

  // The plug-in is named by "Context Validation" and "Context Revision"; name "Test" with revision
  // 1 selects the file TestValidation.1.
  static Ptr<Table> plugin(char const* name, double revision) {
    Ptr<Table> tradeSchema = schema({{text("Notional"), text("Real")}});
    Ptr<Table> validation = makePtr<Table>(Str("Validation"));
    validation->at(Str("Dictionary"), 1) =
        Cell(schema({{text("Trades"), text("Table"), Cell(), Cell(), Cell(), Cell(tradeSchema)}}));
    validation->at(Str("Context Validation"), 1) = text(name);
    validation->at(Str("Context Revision"), 1) = Cell(revision);
    return validation;
  }

  Status context(Str const& path, Ptr<Table>& errors, Ptr<Table>& validation) {
    return ValidateContext(in(book), in(trade), path, validation, Ptr<Table const>(), errors, false);
  }

  // Loading the plug-in registers its check under "/Trades" and its action under
  // "/Trades/Notional", and nothing else.
  static bool pathsRegistered() {
    std::vector<Str> checks, actions;
    ContextValidationFactory::list(checks).ignore();
    ContextActionFactory::list(actions).ignore();
    return checks == std::vector<Str>{Str("/Trades")} && actions == std::vector<Str>{Str("/Trades/Notional")};
  }
};

std::string const pluginFile = VX::testing::locatedPlugin("TestValidation.1");

}  // namespace

TEST_F(ContextPlugin, RunsTheContextValidationOfItsPath) {
  ASSERT_FALSE(VX::testing::isLoaded(pluginFile));
  Ptr<Table> errors;
  EXPECT_TRUE(context(Str("Trades[2]"), errors, data).ok());
  EXPECT_TRUE(VX::testing::isLoaded(pluginFile));
  EXPECT_TRUE(pathsRegistered());
  // The first two rows come from the schema check of the trade, and the third from the plug-in's
  // own check. That third row is marked Context in Index2 and is not blocking.
  EXPECT_EQ(lines(errors), (Lines{"Trades[2]/Notional[1] | 'lots' is not a numeric value | Notional",
                                  "Trades[2] | Key 'Ccy' not found in schema | Ccy",
                                  "Trades[2] | Trade checked in context | Trades"}));
  EXPECT_EQ(errors->get(Str("Index2"), 3).text().str(), "Context");
  EXPECT_EQ(errors->get(Str("Blocking"), 3).text().str(), "0");

  // A path without a context validation answers OK and adds nothing.
  Ptr<Table> none;
  // No check is registered for "/Trades/Ccy", so no errors table is even created.
  EXPECT_TRUE(context(Str("Trades[2]/Ccy"), none, data).ok());
  EXPECT_TRUE(none.isNull());
}

TEST_F(ContextPlugin, ActsOnlyWhenTheSubTableChanged) {
  Ptr<Table> same = rows("Trade", {"Notional", "Ccy"}, {{text("lots"), text("EUR")}});
  Ptr<Table> changed = rows("Trade", {"Notional", "Ccy"}, {{Cell(5.0), text("EUR")}});
  Ptr<Table> out;
  // The trade is equal to the book's Trades[2], so no action runs and out stays null.
  EXPECT_TRUE(::ContextAction(in(book), in(same), Str("Trades[2]/Notional"), data, Ptr<Table const>(), out).ok());
  EXPECT_TRUE(out.isNull());
  EXPECT_TRUE(::ContextAction(in(book), in(changed), Str("Trades[2]/Notional"), data, Ptr<Table const>(), out).ok());
  EXPECT_EQ(lines(out), (Lines{"Trades[2]/Notional | Notional changed | Notional"}));
}

TEST_F(ContextPlugin, MissingOrUnsafePluginNamesAreNotImplemented) {
  // A missing name, a name with path steps or an empty name loads nothing. Both calls answer "Not
  // implemented" and no errors table is created.
  for (char const* name : {"Missing", "../Test", "Te/st", ""}) {
    Ptr<Table> validation = plugin(name, 1), errors, out;
    EXPECT_EQ(context(Str("Trades[2]"), errors, validation).message(false), Str("Not implemented")) << name;
    EXPECT_EQ(::ContextAction(in(book), in(trade), Str("Trades[2]/Notional"), validation, Ptr<Table const>(), out)
                  .message(false),
              Str("Not implemented"))
        << name;
    EXPECT_TRUE(errors.isNull());
  }
  // Only revision 1 of the plug-in exists, so revision 2 is not implemented either.
  Ptr<Table> otherRevision = plugin("Test", 2), errors;
  EXPECT_EQ(context(Str("Trades[2]"), errors, otherRevision).message(false), Str("Not implemented"));
}

TEST_F(ContextPlugin, UnloadTakesItAwayAndTheNextCallLoadsItAgain) {
  Ptr<Table> errors;
  ASSERT_TRUE(context(Str("Trades[2]"), errors, data).ok());
  ASSERT_TRUE(VX::testing::isLoaded(pluginFile));
  // Unloading also removes every registration the plug-in made.
  Inventory::unload(Str("TestValidation"), 1).ignore();
  EXPECT_FALSE(VX::testing::isLoaded(pluginFile));
  std::vector<Str> keys;
  ContextValidationFactory::list(keys).ignore();
  ContextActionFactory::list(keys).ignore();
  EXPECT_TRUE(keys.empty());

  Ptr<Table> again;
  // The next call loads the plug-in again and gives the same three failure rows.
  EXPECT_TRUE(context(Str("Trades[2]"), again, data).ok());
  EXPECT_TRUE(VX::testing::isLoaded(pluginFile));
  EXPECT_EQ(lines(again).size(), 3u);
}
