// Dictionary types and the resolution of schema rows through them.
#include <gtest/gtest.h>

#include "dataservices/schemacatalog/DictionaryTypes.h"
#include "dataservices/schemacatalog/SchemaSet.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"

using namespace schema_test;

TEST(DictionaryTypes, FirstRowOfANameWinsAndOnlyEditionMinusOneIsFound) {
  Ptr<Table> first = list({text("A")}), second = list({text("B")});
  DictionaryTypes const dictionary(in(types({
      {text("Ccy"), text("String"), Cell(first), Cell("TRUE")},
      {text("Ccy"), text("Integer"), Cell(second)},
      {text("Later"), text("Real"), Cell(), Cell(), Cell(2.0)},
      {text("Plain"), text("Real")},
  })));
  Status result;
  Ptr<Table> definition = list({text("kept")});
  Str underlying = "unchanged";
  bool prefix = false;
  EXPECT_TRUE(dictionary.lookup(result, Str("Ccy"), definition, underlying, prefix).ok());
  EXPECT_EQ(definition.get(), first.get());
  EXPECT_EQ(underlying, Str("String"));
  EXPECT_TRUE(prefix);

  // A type without a definition empties the argument; without "Match Prefix" it does not match by prefix.
  prefix = true;
  EXPECT_TRUE(dictionary.lookup(result, Str("Plain"), definition, underlying, prefix).ok());
  EXPECT_TRUE(definition.isNull());
  EXPECT_FALSE(prefix);

  // Not found: a warning, and the outputs stay as they were. Edition 2 is never found; names are exact.
  for (char const* name : {"Later", "ccy", "Missing"}) {
    Ptr<Table> kept = list({text("kept")});
    Ptr<Table> before = kept;
    underlying = "unchanged";
    result.clear();
    dictionary.lookup(result, Str(name), kept, underlying, prefix);
    EXPECT_EQ(result.state, Status::warning) << name;
    EXPECT_EQ(result.message(false), Str("Dictionary Type not found"));
    EXPECT_EQ(kept.get(), before.get());
    EXPECT_EQ(underlying, Str("unchanged"));
  }
  EXPECT_EQ(dictionary.size(), 3u);
  EXPECT_EQ(DictionaryTypes(Ptr<Table const>()).size(), 0u);
  EXPECT_EQ(DictionaryTypes(in(types({}))).size(), 0u);
}

TEST(SchemaSet, RowsResolveOneLevelThroughTheDictionary) {
  Ptr<Table> ccy = list({text("EUR")}), own = list({text("mine")});
  DictionaryTypes const dictionary(in(types({
      {text("Ccy"), text("String"), Cell(ccy), Cell("TRUE")},
      {text("Bare"), text("Integer")},
      {text("Date"), text("Real")},
  })));
  SchemaSet const set(in(schema({
                          {text("Currency"), text("Ccy"), Cell("TRUE"), Cell(), Cell(), Cell(own)},
                          {text("Count"), text("Bare"), Cell(), Cell(), Cell(), Cell(own)},
                          {text("When"), text("date"), Cell(), Cell(), Cell(), Cell(own)},
                          {text("Currency"), text("Real")},
                          {text("Level"), text("Real"), Cell("FALSE"), Cell("10"), Cell("MinLevel")},
                      })),
                      dictionary);
  SchemaItem const* currency = set.item(Str("Currency"));
  ASSERT_NE(currency, nullptr);
  EXPECT_EQ(currency->type, Str("Ccy"));  // the first row of the index
  EXPECT_EQ(currency->underlying, Str("String"));
  EXPECT_EQ(currency->enumeration.get(), ccy.get());
  EXPECT_TRUE(currency->matchPrefix);
  EXPECT_TRUE(currency->mandatory);

  // A dictionary type without a definition takes the row's enumeration away.
  EXPECT_EQ(set.item(Str("Count"))->underlying, Str("Integer"));
  EXPECT_TRUE(set.item(Str("Count"))->enumeration.isNull());
  // Names are exact: "date" is not the dictionary's "Date" and stays as written, with its own enumeration.
  SchemaItem const* when = set.item(Str("When"));
  EXPECT_EQ(when->underlying, Str("date"));
  EXPECT_EQ(when->enumeration.get(), own.get());
  EXPECT_FALSE(when->matchPrefix);

  SchemaItem const* level = set.item(Str("Level"));
  EXPECT_FALSE(level->mandatory);
  EXPECT_EQ(level->upper, Str("10"));
  EXPECT_EQ(level->lower, Str("MinLevel"));

  Status result;
  Ptr<Table> table;
  EXPECT_TRUE(set.findItem(result, Str("Currency"), table).ok());
  EXPECT_EQ(table.get(), ccy.get());
  EXPECT_FALSE(set.findItem(result, Str("Nowhere"), table).ok());
  EXPECT_EQ(result.state, Status::error);
  EXPECT_EQ(result.message(false), Str("Unable to find Nowhere in schema"));
  EXPECT_EQ(table.get(), ccy.get());
}
