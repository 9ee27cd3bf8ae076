// Validation of data tables against schema sets: rows of the error set, their order and texts, and each rule.
#include <gtest/gtest.h>

#include "dataservices/schemacatalog/ContextValidation.h"
#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"
#include "date/Date.h"

using namespace schema_test;

namespace {

using Lines = std::vector<std::string>;

// The rows of validating data against the schema (with types) as SchemaCatalog::ValidateTable does.
Lines validate(Ptr<Table> const& data, Ptr<Table> const& schemaTable, Ptr<Table> const& typeTable = Ptr<Table>(),
               bool permissive = false) {
  Ptr<Table> errors;
  // Each table is wrapped by in() for the const parameters. The 1 is passed as every test here
  // passes it. permissive decides whether indices missing from the schema are reported.
  Status status = SchemaCatalog::ValidateTable(in(data), in(schemaTable), 1, in(typeTable), permissive, errors);
  EXPECT_TRUE(status.ok()) << status.message(true);
  EXPECT_FALSE(errors.isNull());
  if (!errors.isNull()) {
    // A table that ValidateTable creates itself is named "Schema Validation", unlike the "Error
    // Set" that errorMessage makes when handed none.
    EXPECT_EQ(errors->name(), Str("Schema Validation"));
  }
  // Each error row becomes one text of three fields, xpath, failure and index, joined by " | ".
  return lines(errors);
}

// The one value's verdict under a schema item of that type and enumeration (and types), as a row text.
std::string verdict(Cell const& value, Cell const& type, Cell const& enumeration = Cell(),
                    Ptr<Table> const& typeTable = Ptr<Table>()) {
  Ptr<Table> data = rows("Data", {"V"}, {{value}});
  // Schema rows list index, type, mandatory, upper bound, lower bound and enumeration, in that
  // order, as every schema in this file uses them.
  Lines found = validate(data, schema({{text("V"), type, Cell(), Cell(), Cell(), enumeration}}), typeTable);
  if (found.empty()) return "OK";
  EXPECT_EQ(found.size(), 1u);
  std::string const& line = found[0];
  // Keeps the middle field. For "/V[1] | msg | V" the first separator is at 5 and the last at 11,
  // giving 11 - 5 - 3 = 3 characters from 8, which is "msg". Using rfind keeps a failure text that
  // itself contains " | " whole.
  return line.substr(line.find(" | ") + 3, line.rfind(" | ") - line.find(" | ") - 3);
}

}  // namespace

// Rows come index by index in data order, each index's failures by row. Then come schema
// mandatories absent from the data, where Alpha precedes Zed although the schema lists Zed first.
// An index the schema lacks has an empty xpath. Rows count from 1, and a row with no cell under a
// mandatory index counts as empty (Name[3]).
TEST(TableValidation, RowsFollowIndicesThenItemsThenMissingMandatories) {
  Ptr<Table> data = rows("Data", {"Rate", "Extra", "Name"},
                         {{Cell(1.0), text("x"), text("a")}, {text("high"), text("y")}, {Cell(2.5)}});
  Ptr<Table> schemaTable = schema({
      {text("Rate"), text("Real")},
      {text("Name"), text("String"), Cell("TRUE")},
      {text("Zed"), text("Real"), Cell("TRUE")},
      {text("Alpha"), text("Real"), Cell("TRUE")},
  });
  EXPECT_EQ(validate(data, schemaTable), (Lines{
                                             "/Rate[2] | 'high' is not a numeric value | Rate",
                                             " | Key 'Extra' not found in schema | Extra",
                                             "/Name[2] | mandatory field is empty | Name",
                                             "/Name[3] | mandatory field is empty | Name",
                                             " | Mandatory field Alpha not found in Table | Alpha",
                                             " | Mandatory field Zed not found in Table | Zed",
                                         }));
  // Permissive silences only the rows for indices the schema lacks.
  Lines permissive = validate(data, schemaTable, Ptr<Table>(), true);
  // Six rows less the one for Extra.
  EXPECT_EQ(permissive.size(), 5u);
  for (std::string const& line : permissive) EXPECT_EQ(line.find("not found in schema"), std::string::npos);
}

TEST(TableValidation, ErrorRowsCarryTheirFiveColumns) {
  Ptr<Table> errors;
  SchemaCatalog::ValidateTable(in(rows("Data", {"N"}, {{text("x")}})), in(schema({{text("N"), text("Integer")}})), 1,
                               Ptr<Table const>(), false, errors)
      .ignore();
  Table const& set = *errors;
  // Item 0 of each index holds its column name, so the first failure is item 1.
  ASSERT_EQ(set.indices(), 5u);
  char const* columns[] = {"Xpath", "Validation Failure", "Index", "Index2", "Blocking"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(set.at(i, 0).text().str(), columns[i]);
  // A schema failure is blocking, stored as the number 1, and leaves Index2 empty.
  EXPECT_EQ(set.at(Str("Blocking"), 1).isA(), NumericCell);
  EXPECT_EQ(set.at(Str("Blocking"), 1).text().str(), "1");
  EXPECT_EQ(set.at(Str("Index2"), 1).text().str(), "");

  // A writer handed no table makes "Error Set"; blocking false is 0; text that reads as a number becomes one.
  Ptr<Table> own;
  // The last argument fills Index2.
  EXPECT_TRUE(ContextValidation::errorMessage(own, Str("/A[1]"), Str("42"), Str("A"), false, Str("B")).ok());
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(own->name(), Str("Error Set"));
  EXPECT_EQ(own->get(Str("Validation Failure"), 1).isA(), NumericCell);
  EXPECT_EQ(own->get(Str("Blocking"), 1).text().str(), "0");
  EXPECT_EQ(own->get(Str("Index2"), 1).text().str(), "B");
}

// A Table-typed item's enumeration cell holds the nested schema. A nested failure's xpath joins
// the index names and gives the nested table's own row, so both nested failures read
// /Legs/Rate[2]. Legs[3], empty and not mandatory, adds no row, and the nested rows precede the
// outer Rate's.
TEST(TableValidation, NestedTablesAddTheirIndexToThePath) {
  Ptr<Table> legSchema =
      schema({{text("Rate"), text("Real"), Cell(), Cell("MaxRate")}, {text("MaxRate"), text("Real")}});
  Ptr<Table> leg1 = rows("Leg", {"Rate", "MaxRate"}, {{Cell(1.0), Cell(5.0)}, {Cell(6.0), Cell(5.0)}});
  Ptr<Table> leg2 = rows("Leg", {"Rate", "MaxRate"}, {{Cell(6.0), Cell(9.0)}, {text("fast"), Cell(9.0)}});
  Ptr<Table> data = rows("Trade", {"Legs", "Rate"}, {{Cell(leg1), Cell(1.0)}, {Cell(leg2)}, {Cell(), text("x")}});
  Ptr<Table> schemaTable = schema({
      {text("Legs"), text("Table"), Cell(), Cell(), Cell(), Cell(legSchema)},
      {text("Rate"), text("Real")},
  });
  // Each nested table's bound is its own MaxRate at the same row: Legs[2]'s 6 is within its 9.
  EXPECT_EQ(validate(data, schemaTable), (Lines{
                                             "/Legs/Rate[2] | boundary condition not met | Rate",
                                             "/Legs/Rate[2] | 'fast' is not a numeric value | Rate",
                                             "/Rate[3] | 'x' is not a numeric value | Rate",
                                         }));
}

// Bounds are inclusive (10 within 10, 0 within 0) and apply to numbers even under String. A bound
// naming a column reads that column in the same row, here MaxRate 4. A missing or text column
// fails to evaluate, its name run into the message with no space. With 13 over 12 the first row is
// the upper-bound failure.
TEST(TableValidation, BoundsAreNumbersOrColumnsOfTheSameRow) {
  struct Case {
    Cell value;
    char const* upper;
    char const* lower;
    std::string expected;
  } const cases[] = {
      {Cell(10.0), "10", "", "OK"},
      {Cell(10.5), "10", "", "boundary condition not met"},
      {Cell(-1.0), "", "0", "boundary condition not met"},
      {Cell(0.0), "", "0", "OK"},
      {Cell(3.0), "MaxRate", "", "OK"},
      {Cell(4.5), "MaxRate", "", "boundary condition not met"},
      {Cell(1.0), "Nothing", "", "Boundary condition Nothingdoes not evaluate to a number"},
      {Cell(1.0), "Label", "", "Boundary condition Labeldoes not evaluate to a number"},
      {Cell(11.0), "12", "Nothing", "Boundary condition Nothingdoes not evaluate to a number"},
      {Cell(13.0), "12", "Nothing", "boundary condition not met"},
      {text("text"), "0", "5", "OK"},  // a text is not compared with its bounds
  };
  for (Case const& c : cases) {
    Ptr<Table> data = rows("Data", {"V", "MaxRate", "Label"}, {{c.value, Cell(4.0), text("four")}});
    Ptr<Table> schemaTable = schema({{text("V"), text("String"), Cell(), text(c.upper), text(c.lower)},
                                     {text("MaxRate"), text("Real")},
                                     {text("Label"), text("String")}});
    Lines found = validate(data, schemaTable);
    // Cuts the failure field out of "xpath | failure | index".
    std::string got = found.empty() ? "OK" : found[0].substr(found[0].find(" | ") + 3);
    if (!found.empty()) got = got.substr(0, got.find(" | "));
    EXPECT_EQ(got, c.expected) << c.value.text().str() << " upper " << c.upper << " lower " << c.lower;
  }
}

TEST(TableValidation, RulesByUnderlyingType) {
  // Type rows give name, underlying type, definition and, for Ccy, a fourth column set TRUE. That
  // loosens the match: EUR-3M passes under Ccy but not CcyExact, while EU still fails.
  Ptr<Table> typeTable = types({
      {text("Ccy"), text("String"), Cell(list({text("EUR"), text("USD")})), Cell("TRUE")},
      {text("CcyExact"), text("String"), Cell(list({text("EUR"), text("USD")}))},
      {text("Code"), text("Template"), Cell(list({text("<CCC>")}))},
      {text("LegTable"), text("Table"), Cell(schema({{text("Rate"), text("Real")}}))},
      {text("Num"), text("Switch"), Cell(list({text("Integer"), text("Date")}))},
      {text("Loop"), text("Switch"), Cell(list({text("Integer"), text("Loop")}))},
      {text("Ping"), text("Switch"), Cell(list({text("Pong")}))},
      {text("Pong"), text("Switch"), Cell(list({text("Ping")}))},
      {text("Nested"), text("Switch"), Cell(list({text("Code"), text("Leg")}))},
      {text("Leg"), text("Table"), Cell(schema({{text("Rate"), text("Real")}}))},
  });
  Ptr<Table> badLeg = rows("Leg", {"Rate"}, {{text("r")}});
  Date date;
  Status dateFailure = text("neither").get(date);
  // As in the Date kind tests, the expected text follows the parser: the fixed message if
  // "neither" converts, otherwise the conversion's own message.
  std::string const dateMessage = dateFailure.ok() ? "Invalid date specified " : dateFailure.message(false).str();
  struct Case {
    Cell value;
    char const* type;
    Cell enumeration;
    std::string expected;
  } const cases[] = {
      {text("EUR-3M"), "Ccy", Cell(), "OK"},
      {text("EU"), "Ccy", Cell(), "'EU' not in enumeration 'Ccy'"},
      {text("EUR-3M"), "CcyExact", Cell(), "'EUR-3M' not in enumeration 'CcyExact'"},
      {text("eur"), "CcyExact", Cell(), "'eur' not in enumeration 'CcyExact'"},
      {text("USD"), "CcyExact", Cell(), "OK"},
      {text("b"), "String", Cell(list({text("a"), text("b")})), "OK"},
      {Cell(2.0), "Integer", Cell(list({Cell(1.0), Cell(2.0)})), "OK"},
      {Cell(3.0), "Integer", Cell(list({Cell(1.0), Cell(2.0)})), "'3' not in enumeration 'Integer'"},
      {text("ABC"), "Code", Cell(), "OK"},
      {text("AB1"), "Template", Cell(list({text("<CCn>")})), "OK"},
      {text("abc"), "Code", Cell(), "97 is not an upper case letter"},
      // The nested-table test looks at the type as written: a text under LegTable is an enumeration value.
      {text("Rate"), "LegTable", Cell(), "OK"},
      {text("Other"), "LegTable", Cell(), "'Other' not in enumeration 'LegTable'"},
      {text("plain text"), "Table", Cell(list({text("Index")})), "OK"},
      {text("x"), "Table", Cell(), "No schema found for validating table type data on index : V"},
      {text("x"), "Foo", Cell(), "'Foo' validator not found"},
      {text("x"), "date", Cell(), "'date' validator not found"},
      {Cell(12.0), "Num", Cell(), "OK"},
      {text("neither"), "Num", Cell(), dateMessage},
      {text("x"), "Switch", Cell(), "No enumeration found for switch "},
      {text("x"), "Loop", Cell(), "Switch type 'Loop' refers to itself"},
      {text("x"), "Ping", Cell(), "Switch type 'Ping' refers to itself"},
      {Cell(badLeg), "Nested", Cell(), "Unable to validate V with : Leg - 'r' is not a numeric value"},
      {text("x"), "Key", Cell(), "No enumeration found for Key "},
  };
  // A Switch tries its listed types: 12 passes as Integer, while "neither" fails both and reports
  // Date's message. Self-reference is caught directly (Loop) and through another switch (Ping to
  // Pong). A nested table's failure is wrapped with the index and table name, and type names match
  // by case.
  for (Case const& c : cases)
    EXPECT_EQ(verdict(c.value, text(c.type), c.enumeration, typeTable), c.expected)
        << c.value.text().str() << " as " << c.type;
}

// The Key enumeration names the column in the same row that holds the base table, then the column
// of that table to search. Matching is exact and by case, a number matches a number, and the
// header cell does not count as a value.
TEST(TableValidation, KeyValuesMustBeFoundInTheBaseTable) {
  Ptr<Table> parties = rows("Parties", {"Name"}, {{text("ACME")}, {text("Globex")}, {Cell(7.0)}});
  Ptr<Table> keySchema =
      schema({{text("Party"), text("Key"), Cell(), Cell(), Cell(), Cell(list({text("Counterparties"), text("Name")}))},
              {text("Counterparties"), text("String")}});
  struct Case {
    Cell value;
    std::string expected;
  } const cases[] = {
      {text("ACME"), "OK"},
      {text("Globex"), "OK"},
      {Cell(7.0), "OK"},
      {text("acme"), "Key value 'acme' not found in Counterparties\\Name"},
      // The column's own name is no value.
      {text("Name"), "Key value 'Name' not found in Counterparties\\Name"},
  };
  for (Case const& c : cases) {
    Ptr<Table> data = rows("Trades", {"Party", "Counterparties"}, {{c.value, Cell(parties)}});
    Lines found = validate(data, keySchema);
    // The whole row is compared, so xpath and index are checked too. The doubled backslash in the
    // expected text is a single one.
    EXPECT_EQ(found.empty() ? "OK" : found[0], c.expected == "OK" ? "OK" : "/Party[1] | " + c.expected + " | Party")
        << c.value.text().str();
  }
  // A name that is also a value passes.
  Ptr<Table> named = rows("Parties", {"Name"}, {{text("Name")}});
  EXPECT_TRUE(validate(rows("Trades", {"Party", "Counterparties"}, {{text("Name"), Cell(named)}}), keySchema).empty());
}

TEST(TableValidation, ATableThatContainsItselfIsReportedOnce) {
  Ptr<Table> data = rows("Loop", {"Self", "N"}, {{Cell(), Cell(1.0)}});
  // The table now holds itself, a cycle the walk must report rather than follow.
  data->at(Str("Self"), 1) = Cell(data);
  Ptr<Table> recursive = schema({{text("Self"), text("Table")}, {text("N"), text("Real")}});
  // The schema nests itself the same way, so descending never runs out of schema to check against.
  recursive->at(Str("Enumeration"), 1) = Cell(recursive);
  EXPECT_EQ(validate(data, recursive), (Lines{"/Self[1] | Table contains itself | Self"}));
  // Through another handle on the same storage as well.
  Ptr<Table> alias = makePtr<Table>(*data);
  data->at(Str("Self"), 1) = Cell(alias);
  EXPECT_EQ(validate(data, recursive), (Lines{"/Self[1] | Table contains itself | Self"}));
  data->at(Str("Self"), 1) = Cell();  // break the cycle so the table can be released
  // Likewise releases the schema's reference to itself.
  recursive->at(Str("Enumeration"), 1) = Cell();
}
