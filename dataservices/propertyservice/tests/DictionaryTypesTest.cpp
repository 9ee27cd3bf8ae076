// The dictionary types: every table of genre "Types" in the arena, merged with keys, loaded once per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "dataservices/propertyservice/tests/ServicesFixture.h"

using namespace VX;
using namespace VX::test;

namespace {

using Strings = std::vector<std::string>;

// One item per type name, each with Underlying "String". withEdition adds an "Edition" column, so
// the two saved tables differ in their columns and the merge must keep both.
Ptr<Table> typesTable(char const* name, std::initializer_list<char const*> types, bool withEdition) {
  Ptr<Table> table = makePtr<Table>(Str(name));
  std::size_t k = 1;
  for (char const* type : types) {
    table->at(Str("Type"), k) = Cell(Str(type));
    table->at(Str("Underlying"), k) = Cell(Str("String"));
    if (withEdition) table->at(Str("Edition"), k) = Cell(2.0);
    ++k;
  }
  return table;
}

class DictionaryTypes : public ServicesFixture {};

// Two tables of genre "Types" are saved in Schemas. The dictionary types then read from that arena
// are their rows merged.
TEST_F(DictionaryTypes, LoadedOnceAndMergedWithKeys) {
  defineArenas({{"Local", "Selected"}, {"Schemas", "Dictionary"}});
  for (auto [name, withEdition] : {std::pair{"Currencies", false}, std::pair{"Periods", true}}) {
    Ptr<Table> table = typesTable(name, {name == std::string("Currencies") ? "Currency" : "Period"}, withEdition);
    ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(Schemas:\\Types)"), Str(name), table).ok());
  }
  Ptr<Table> arenas;
  ASSERT_TRUE(Properties::getDefaults(arenas, Str("Stream"), Str(), false).ok());
  // The genre "Anything" does not matter, since getDictionaryTypes sets the genre to "Types" on
  // its own copy. Only the arena counts here.
  StreamSpecification specification(Str(R"(Schemas:\\Anything)"), arenas);
  Ptr<Table> types;
  Status status = getDictionaryTypes(specification, types);
  ASSERT_TRUE(status.ok()) << status.text;
  ASSERT_FALSE(types.isNull());
  std::vector<std::string> names;
  for (std::size_t k = 1; k < types->items(); ++k) names.push_back(textOf(types->get(Str("Type"), k)));
  EXPECT_EQ(names, (Strings{"Currency", "Period"}));
  // Item 2 comes from Periods. Its "Edition" column survives the keyed append onto the Currencies
  // rows.
  EXPECT_EQ(textOf(types->get(Str("Edition"), 2)), "2") << "the second table's own column is kept";

  // Later types tables, and another arena, are not seen: the first types stay for the process.
  Ptr<Table> later = typesTable("Later", {"Later"}, false);
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(Schemas:\\Types)"), Str("Later"), later).ok());
  // The cache is a process-wide static that is filled by its first successful load. So this holds
  // only if no earlier call in the same process filled it.
  StreamSpecification elsewhere(Str(R"(Local:\\Anything)"), arenas);
  Ptr<Table> again;
  ASSERT_TRUE(getDictionaryTypes(elsewhere, again).ok());
  // A later table and another arena still get the cached table back. No listing or load runs once
  // the cache is set.
  EXPECT_TRUE(again == types);
}

}  // namespace
