// Validation of data and schemas nested far deeper than its walk may go: a clear failure naming the bound at
// the level where it stops, and every level above it validated as usual.
#include <gtest/gtest.h>

#include <string>

#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"
#include "table/TableWalk.h"
#include "table/tests/SharedTables.h"

using namespace schema_test;

namespace {

using Lines = std::vector<std::string>;

// levels data tables, each holding the next under "Inner", the innermost an "N" that is no number; and the
// schema nested alike.
struct Nested {
  Ptr<Table> data, schema;
};

Nested nested(std::size_t levels) {
  Nested made{rows("Leaf", {"N"}, {{text("x")}}), schema({{text("N"), text("Real")}})};
  for (std::size_t level = 1; level < levels; ++level) {
    made.data = rows("Level", {"Inner"}, {{Cell(made.data)}});
    made.schema = schema({{text("Inner"), text("Table"), Cell(), Cell(), Cell(), Cell(made.schema)}});
  }
  return made;
}

Lines validate(Ptr<Table> const& data, Ptr<Table> const& schemaTable, Ptr<Table> const& typeTable = Ptr<Table>()) {
  Ptr<Table> errors;
  Status status = SchemaCatalog::ValidateTable(in(data), in(schemaTable), 1, in(typeTable), false, errors);
  EXPECT_TRUE(status.ok()) << status.message(true);
  return lines(errors);
}

std::string path(std::size_t levels, char const* last) {
  std::string text;
  for (std::size_t level = 1; level < levels; ++level) text += "/Inner";
  return text + "/" + last + "[1]";
}

}  // namespace

TEST(ValidationDepth, NestedTablesUpToTheBoundAndAFailureBeyondIt) {
  Nested atBound = nested(TableWalk::MaxDepth);
  EXPECT_EQ(validate(atBound.data, atBound.schema),
            Lines{path(TableWalk::MaxDepth, "N") + " | 'x' is not a numeric value | N"});
  Nested far = nested(20000);
  EXPECT_EQ(validate(far.data, far.schema),
            Lines{path(TableWalk::MaxDepth, "Inner") + " | Tables nested deeper than 1000 levels | Inner"});
}

TEST(ValidationDepth, SwitchTypesTriedInsideEachOther) {
  // S0 switches to S1, S1 to S2 and so on; the last one to Integer.
  auto chain = [](std::size_t count) {
    Ptr<Table> typeTable = types({});
    for (std::size_t k = 0; k < count; ++k) {
      std::string const name = "S" + std::to_string(k);
      std::string const next = k + 1 < count ? "S" + std::to_string(k + 1) : "Integer";
      std::size_t const row = k + 1;
      typeTable->at(Str("Type"), row) = Cell::ofText(Str(name));
      typeTable->at(Str("Underlying"), row) = text("Switch");
      typeTable->at(Str("Definition"), row) = Cell(list({Cell::ofText(Str(next))}));
    }
    return typeTable;
  };
  Ptr<Table> data = rows("Data", {"V"}, {{text("x")}});
  Ptr<Table> schemaTable = schema({{text("V"), text("S0")}});
  Lines shallow = validate(data, schemaTable, chain(10));
  ASSERT_EQ(shallow.size(), 1u);
  EXPECT_EQ(shallow[0].find("deeper"), std::string::npos) << shallow[0];
  Lines deep = validate(data, schemaTable, chain(20000));
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_NE(deep[0].find("Switch types nested deeper than 1000 levels"), std::string::npos) << deep[0];
}

// Data sharing the table below twice, level after level: each shared table is validated once when it passes,
// and one that fails is listed under each path until the run has met tables again TableWalk::MaxVisits times.
TEST(ValidationDepth, SharedNestedTables) {
  auto doublingSchema = [](int levels, char const* leafType) {
    Ptr<Table> made = schema({{text("v"), text(leafType)}});
    for (int level = 1; level <= levels; ++level)
      made = schema({{text("a"), text("Table"), Cell(), Cell(), Cell(), Cell(made)}});
    return made;
  };
  EXPECT_EQ(validate(VX::test::doubling(40, 1.5), doublingSchema(40, "Real")), Lines{});

  Lines const small = validate(VX::test::doubling(3, 1.5), doublingSchema(3, "Integer"));
  ASSERT_EQ(small.size(), 8u);
  EXPECT_EQ(small[0].rfind("/a/a/a/v[1] | ", 0), 0u) << small[0];

  Lines const failing = validate(VX::test::doubling(22, 1.5), doublingSchema(22, "Integer"));
  std::size_t stopped = 0;
  for (std::string const& line : failing)
    if (line.find("Nested tables met again more than 65536 times in one walk") != std::string::npos) ++stopped;
  EXPECT_GT(stopped, 0u);
  EXPECT_LT(failing.size(), std::size_t(1) << 18);
}
