// The catalogue's entry points, and the base Validation's hand-over to registered context checks and actions.
#include <gtest/gtest.h>

#include "dataservices/schemacatalog/ContextValidation.h"
#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "dataservices/schemacatalog/Validation.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"

using namespace schema_test;

namespace {

using Lines = std::vector<std::string>;

// Each entry is set only when given, so a test can leave Dictionary, Types or Permissive absent
// and see what the catalogue does without it.
Ptr<Table> validationData(Ptr<Table> const& dictionary, Ptr<Table> const& userTypes = Ptr<Table>(),
                          Cell const& permissive = Cell()) {
  Ptr<Table> data = makePtr<Table>(Str("Validation"));
  if (!dictionary.isNull()) data->at(Str("Dictionary"), 1) = Cell(dictionary);
  if (!userTypes.isNull()) data->at(Str("Types"), 1) = Cell(userTypes);
  if (!permissive.empty()) data->at(Str("Permissive"), 1) = permissive;
  return data;
}

}  // namespace

TEST(CatalogValidate, RefusesMissingInputsAndSchemas) {
  Ptr<Table> errors = makePtr<Table>(Str("Kept"));
  Ptr<Table> data = rows("Data", {"A"}, {{Cell(1.0)}});
  // A null input fails before anything is written: the caller's errors table keeps its own name.
  Status status = Validate(Ptr<Table const>(), in(validationData(schema({}))), Ptr<Table const>(), errors, false);
  EXPECT_EQ(status.message(false), Str("Missing validation data"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(errors->name(), Str("Kept"));
  EXPECT_EQ(Validate(in(data), Ptr<Table const>(), Ptr<Table const>(), errors, false).message(false),
            Str("Missing validation data"));
  // Validation data without a Dictionary entry is refused as having no schema.
  EXPECT_EQ(Validate(in(data), in(validationData(Ptr<Table>())), Ptr<Table const>(), errors, false).message(false),
            Str("No schema specified"));
}

TEST(CatalogValidate, PermissiveComesFromTheArgumentOrTheValidationData) {
  Ptr<Table> data = rows("Data", {"A", "B"}, {{Cell(1.0), Cell(2.0)}});
  Ptr<Table> dictionary = schema({{text("A"), text("Real")}});
  struct Case {
    Cell stated;
    bool argument;
    std::size_t rows;
  } const cases[] = {{Cell(), false, 1},
                     {Cell("TRUE"), false, 0},
                     {Cell("FALSE"), false, 1},
                     {Cell("FALSE"), true, 0},
                     {Cell(1.0), false, 0}};
  for (Case const& c : cases) {
    Ptr<Table> errors;
    // Failures go into errors; Validate itself still answers OK.
    EXPECT_TRUE(Validate(in(data), in(validationData(dictionary, Ptr<Table>(), c.stated)), Ptr<Table const>(), errors,
                         c.argument)
                    .ok());
    EXPECT_EQ(lines(errors).size(), c.rows) << c.stated.text().str() << " " << c.argument;
  }
}

TEST(CatalogValidate, CallersTypesShadowTheValidationDatasAndTheirColumnsStay) {
  // Currency comes from the caller's types, so USD passes and EUR fails. Period comes only from
  // the validation data's types, whose "Match Prefix" lets "3M-IMM" pass while "6M" fails.
  Ptr<Table> dictionary = schema({{text("Ccy"), text("Currency")}, {text("Tenor"), text("Period")}});
  // Only the validation data's types have "Match Prefix".
  Ptr<Table> userTypes = types({{text("Currency"), text("String"), Cell(list({text("EUR")}))},
                                {text("Period"), text("String"), Cell(list({text("3M")})), Cell("TRUE")}});
  Ptr<Table> callerTypes = rows("Types", {"Type", "Underlying", "Definition"},
                                {{text("Currency"), text("String"), Cell(list({text("USD")}))}});
  struct Case {
    char const* ccy;
    char const* tenor;
    Lines expected;
  } const cases[] = {
      {"USD", "3M-IMM", {}},
      {"EUR", "3M", {"/Ccy[1] | 'EUR' not in enumeration 'Currency' | Ccy"}},
      {"USD", "6M", {"/Tenor[1] | '6M' not in enumeration 'Period' | Tenor"}},
  };
  for (Case const& c : cases) {
    Ptr<Table> data = rows("Data", {"Ccy", "Tenor"}, {{text(c.ccy), text(c.tenor)}});
    Ptr<Table> errors;
    EXPECT_TRUE(Validate(in(data), in(validationData(dictionary, userTypes)), in(callerTypes), errors, false).ok());
    EXPECT_EQ(lines(errors), c.expected) << c.ccy << " " << c.tenor;
  }
  // Without the caller's types, the validation data's apply.
  Ptr<Table> errors;
  // With no caller's types, the validation data's Currency accepts EUR.
  Validate(in(rows("Data", {"Ccy"}, {{text("EUR")}})), in(validationData(dictionary, userTypes)), Ptr<Table const>(),
           errors, false)
      .ignore();
  EXPECT_TRUE(lines(errors).empty());
}

TEST(CatalogValidateItem, ChecksOneValueAgainstAKindOrDictionaryType) {
  Ptr<Table> definition, errors;
  // A value failure of a single item is returned as the status. The errors table is still created,
  // named "Schema Validation", and left without failure rows.
  Status status = ValidateItem(Str("Integer"), Cell(4.5), Ptr<Table const>(), definition, Ptr<Table const>(), errors);
  EXPECT_EQ(status.message(false), Str("'4.5' is not an integer value"));
  ASSERT_FALSE(errors.isNull());
  EXPECT_EQ(errors->name(), Str("Schema Validation"));
  EXPECT_EQ(errors->items(), 0u);

  Ptr<Table> ccy = list({text("EUR")});
  Ptr<Table> typeTable = types({{text("Ccy"), text("String"), Cell(ccy), Cell("TRUE")}});
  EXPECT_EQ(ValidateItem(Str("Ccy"), text("EUR"), Ptr<Table const>(), definition, in(typeTable), errors).message(false),
            Str(""));
  // Naming a dictionary type replaces the caller's definition with that type's definition table
  // itself.
  EXPECT_EQ(definition.get(), ccy.get());
  // The type's prefix matching is not applied to a single value.
  EXPECT_EQ(
      ValidateItem(Str("Ccy"), text("EUR-1"), Ptr<Table const>(), definition, in(typeTable), errors).message(false),
      Str("'EUR-1' not in enumeration 'Ccy'"));
  // A name that is no dictionary type keeps the caller's definition.
  Ptr<Table> templates = list({text("<nn>")});
  definition = templates;
  // The number 12 is checked through its text "12", which fits "<nn>".
  EXPECT_TRUE(ValidateItem(Str("Template"), Cell(12.0), Ptr<Table const>(), definition, in(typeTable), errors).ok());
  EXPECT_EQ(definition.get(), templates.get());
  // An empty value passes an Integer check.
  EXPECT_TRUE(ValidateItem(Str("Integer"), Cell(), Ptr<Table const>(), definition, Ptr<Table const>(), errors).ok());
  Ptr<Table> key = list({text("P"), text("C")});
  // The Key kind needs a Base table, and none is given here.
  EXPECT_EQ(ValidateItem(Str("Key"), text("x"), Ptr<Table const>(), key, Ptr<Table const>(), errors).message(false),
            Str("No Base table specified"));
  // Rows reach the error table only from a nested table value.
  Ptr<Table> legs = schema({{text("Rate"), text("Real")}});
  // A nested table's failures become rows in errors, while the call answers OK.
  EXPECT_TRUE(ValidateItem(Str("Table"), Cell(rows("Leg", {"Rate"}, {{text("r")}})), Ptr<Table const>(), legs,
                           Ptr<Table const>(), errors)
                  .ok());
  // The item has no index, so the nested path is "/" alone.
  EXPECT_EQ(lines(errors), (Lines{"//Rate[1] | 'r' is not a numeric value | Rate"}));
}

TEST(CatalogValidateATable, ValidatesOneLevelAtTheSchemaThePathReaches) {
  Ptr<Table> legSchema = schema({{text("Rate"), text("Real")}});
  Ptr<Table> tradeSchema = schema(
      {{text("Notional"), text("Real")}, {text("Legs"), text("Table"), Cell(), Cell(), Cell(), Cell(legSchema)}});
  Ptr<Table> top = schema({{text("Trades"), text("Table"), Cell(), Cell(), Cell(), Cell(tradeSchema)}});
  Ptr<Table> leg = rows("Leg", {"Rate"}, {{text("bad")}});
  Ptr<Table> trade = rows("Trade", {"Notional", "Legs"}, {{text("lots"), Cell(leg)}});
  Ptr<Table> base = rows("Book", {"Trades"}, {{Cell(1.0)}, {Cell(trade)}});
  struct Case {
    char const* path;
    Lines expected;
  } const cases[] = {
      // The nested Legs table is not entered: one level deep.
      {"Trades[2]", {"Trades[2]/Notional[1] | 'lots' is not a numeric value | Notional"}},
      {"Trades[2]/Missing", {"Trades[2]/Missing/Notional[1] | 'lots' is not a numeric value | Notional"}},
  };
  for (Case const& c : cases) {
    Ptr<Table> errors = makePtr<Table>(Str("Mine"));
    // A row already in errors stays first; new failures are appended after it.
    ContextValidation::errorMessage(errors, Str("earlier"), Str("kept"), Str("X"), true, Str()).ignore();
    EXPECT_TRUE(
        SchemaCatalog::ValidateATable(in(base), in(trade), in(top), Ptr<Table const>(), Str(c.path), false, errors)
            .ok());
    Lines expected{"earlier | kept | X"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(lines(errors), expected) << c.path;
  }
  Ptr<Table> errors;
  // A null schema is refused before the table is looked at.
  EXPECT_EQ(
      SchemaCatalog::ValidateATable(in(base), in(trade), Ptr<Table const>(), Ptr<Table const>(), Str(), false, errors)
          .message(false),
      Str("No schema specified"));
}

TEST(CatalogContext, WithoutAPluginNothingIsImplementedAndNothingIsAdded) {
  Ptr<Table> data = validationData(schema({}));
  // The named plug-in does not exist, and a null validation table is tried as well: both answer
  // "Not implemented".
  data->at(Str("Context Validation"), 1) = text("Absent");
  std::size_t const indices = data->indices();
  Ptr<Table> errors, out;
  Ptr<Table> empty;
  for (Ptr<Table>* vd : {&data, &empty}) {
    Status status =
        ValidateContext(Ptr<Table const>(), Ptr<Table const>(), Str("A"), *vd, Ptr<Table const>(), errors, false);
    EXPECT_EQ(status.message(false), Str("Not implemented"));
    EXPECT_EQ(status.state, Status::error);
    EXPECT_EQ(
        ::ContextAction(Ptr<Table const>(), Ptr<Table const>(), Str("A"), *vd, Ptr<Table const>(), out).message(false),
        Str("Not implemented"));
  }
  // The failed lookup adds no entry to the caller's validation data and creates no errors table.
  EXPECT_EQ(data->indices(), indices);
  EXPECT_TRUE(errors.isNull());
}

namespace {

// These counters are shared across tests; the exact counts asserted assume only the hand-over test
// runs these classes.
int checks = 0, actions = 0;

class NotionalCheck : public ContextValidation {
public:
  Status validate(Ptr<Table const> const&, Ptr<Table const> const&, Str const& path, Ptr<Table const>&,
                  Ptr<Table const> const&, Ptr<Table>& errors, bool) override {
    ++checks;
    // The failure row is written non-blocking and with the path as given, so the test can see
    // which path reached the check.
    return errorMessage(errors, path, Str("checked"), Str("Notional"), false, Str());
  }
};

class NotionalAction : public VX::ContextAction {
public:
  Status action(Ptr<Table const> const&, Ptr<Table const> const&, Str const& path, Ptr<Table>&, Ptr<Table const> const&,
                Ptr<Table>&) override {
    ++actions;
    // Its message is returned as the action's status, which shows the base action passed it
    // through.
    return Status(Str("acted on ") + path, Status::warning, 3);
  }
};

class BaseValidation : public Validation {
public:
  // Keeps the base context and action, so calls go to whatever is registered in the factories.
  BaseValidation() : Validation(7) {}
};

}  // namespace

TEST(CatalogContext, BaseValidationHandsOverByPathWithoutItemNumbers) {
  // Registered under the path without item numbers, which is the key the base Validation builds
  // from "Trades[2]/Notional".
  ASSERT_TRUE(ContextValidationFactory::registerVendor(Str("/Trades/Notional"), -1,
                                                       makePtr<DerivedVendor<ContextValidation, NotionalCheck>>())
                  .ok());
  ASSERT_TRUE(ContextActionFactory::registerVendor(Str("/Trades/Notional"), -1,
                                                   makePtr<DerivedVendor<VX::ContextAction, NotionalAction>>())
                  .ok());
  BaseValidation validation;
  EXPECT_EQ(validation.stripPath(Str("a[1]/b")), Str("a[1]/b"));
  Ptr<Table const> schemaTable;
  Ptr<Table> errors;
  EXPECT_TRUE(validation
                  .context(Ptr<Table const>(), Ptr<Table const>(), Str("Trades[2]/Notional"), schemaTable,
                           Ptr<Table const>(), errors, false)
                  .ok());
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(lines(errors), (Lines{"Trades[2]/Notional | checked | Notional"}));
  // A path without a registered check answers OK.
  EXPECT_TRUE(validation
                  .context(Ptr<Table const>(), Ptr<Table const>(), Str("Trades[2]/Other"), schemaTable,
                           Ptr<Table const>(), errors, false)
                  .ok());
  // No check is registered for "/Trades/Other", so the counter stays at one.
  EXPECT_EQ(checks, 1);

  // The action runs only when before's sub-table at the parent path differs from after.
  Ptr<Table> trade = rows("Trade", {"Notional"}, {{Cell(100.0)}});
  Ptr<Table> before = rows("Book", {"Trades"}, {{Cell(1.0)}, {Cell(trade)}});
  Ptr<Table> same = rows("Trade", {"Notional"}, {{Cell(100.0)}});
  Ptr<Table> changed = rows("Trade", {"Notional"}, {{Cell(200.0)}});
  Ptr<Table> out;
  // The parent path Trades[2] holds a table equal to same, so the compare finds no change and the
  // action does not run.
  EXPECT_TRUE(validation.action(in(before), in(same), Str("Trades[2]/Notional"), out, Ptr<Table const>(), errors).ok());
  EXPECT_EQ(actions, 0);
  Status acted = validation.action(in(before), in(changed), Str("Trades[2]/Notional"), out, Ptr<Table const>(), errors);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(acted.message(false), Str("acted on Trades[2]/Notional"));
  // No sub-table at the parent path, or no action for the path: nothing happens.
  EXPECT_TRUE(
      validation.action(in(before), in(changed), Str("Trades[5]/Notional"), out, Ptr<Table const>(), errors).ok());
  EXPECT_TRUE(validation.action(in(before), in(changed), Str("Trades[2]/Other"), out, Ptr<Table const>(), errors).ok());
  EXPECT_EQ(actions, 1);

  // Both registrations are removed so the factories are empty again for other tests. The listing
  // below checks that nothing was left behind.
  ContextValidationFactory::deRegisterVendor(Str("/Trades/Notional"), -1).ignore();
  ContextActionFactory::deRegisterVendor(Str("/Trades/Notional"), -1).ignore();
  std::vector<Str> keys;
  ContextValidationFactory::list(keys).ignore();
  ContextActionFactory::list(keys).ignore();
  EXPECT_TRUE(keys.empty());
}
