// The seven kinds, their factory and the template language.
#include <gtest/gtest.h>

#include "dataservices/schemacatalog/SchemaType.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"
#include "date/Date.h"

using namespace schema_test;

namespace {

// The message of the kind's verdict on the value; "OK" when it passes.
std::string verdict(char const* kind, Cell const& value, Ptr<Table> const& definition = Ptr<Table>()) {
  // An unknown kind name gives a null pointer. It is reported as "no validator", so the case fails
  // on its text and never dereferences null.
  Ptr<SchemaType> type = SchemaTypeFactory::create(Str(kind));
  if (type.isNull()) return "no validator";
  // Every kind here must accept its definition, including the default empty table. In this file
  // only Template is handed a real one, which holds its list of templates.
  EXPECT_TRUE(type->setDefinition(definition).ok());
  Status status = type->validate(value);
  if (status.ok()) return "OK";
  // A failing verdict must be in the error state, not a milder one. The kind name is streamed so
  // that a failure shows which case broke.
  EXPECT_EQ(status.state, Status::error) << kind;
  return status.message(false).str();
}

}  // namespace

// A Cell built from a literal is read as a number ("4.0" passes Integer), but a text() cell is not
// ("4" fails). 3e9 is whole yet fails like 4.5, so the integer check also limits range. String
// accepts text, numbers and tables, but an error cell is rejected and its own text is quoted.
TEST(SchemaKinds, EachKindPassesItsValuesAndQuotesTheOthers) {
  Ptr<Table> nested = makePtr<Table>(Str("Nested"));
  Cell const failed(Status::makeError(Str("bad value")));
  struct Case {
    char const* kind;
    Cell value;
    std::string expected;
  } const cases[] = {
      {"Integer", Cell(4.0), "OK"},
      {"Integer", Cell("4.0"), "OK"},
      {"Integer", Cell(4.5), "'4.5' is not an integer value"},
      {"Integer", Cell(3e9), "'3000000000' is not an integer value"},
      {"Integer", text("abc"), "'abc' is not a numeric value"},
      {"Integer", text("4"), "'4' is not a numeric value"},
      {"Real", Cell(-0.25), "OK"},
      {"Real", text("1.5x"), "'1.5x' is not a numeric value"},
      {"String", text("anything"), "OK"},
      {"String", Cell(12.0), "OK"},
      {"String", Cell(nested), "OK"},
      {"String", failed, "'" + failed.text().str() + "' is an error string"},
      {"Tenor", text("3M"), "OK"},
      {"Tenor", text("3Q"), "'3Q' is not a valid tenor"},
      {"Frequency", text("6M"), "OK"},
      {"Frequency", text("often"), "'often' is not a valid frequency"},
      {"Date", text("05-Mar-2021"), "OK"},
  };
  for (Case const& c : cases) EXPECT_EQ(verdict(c.kind, c.value), c.expected) << c.kind << " " << c.value.text().str();
}

TEST(SchemaKinds, DateFailuresAreTheCellsOwn) {
  // A value that converts but is no valid date, and values whose conversion fails with their own message.
  Date date;
  Cell const undated = text("not a date");
  // Whether this text converts depends on the date parser. The expected verdict is therefore
  // chosen at run time from that same conversion: either the fixed message with its trailing
  // space, or the conversion's own message.
  if (undated.get(date).ok()) {
    EXPECT_EQ(verdict("Date", undated), "Invalid date specified ");
  } else {
    EXPECT_EQ(verdict("Date", undated), undated.get(date).message(false).str());
  }
  // The ASSERT makes it a premise that a table cell fails to convert to a date; the Date kind then
  // hands back exactly that status.
  Cell const table(makePtr<Table>(Str("T")));
  Status const own = table.get(date);
  ASSERT_FALSE(own.ok());
  EXPECT_EQ(verdict("Date", table), own.message(false).str());
}

// Names match exactly and by case. Switch, Key and Table appear as schema types in other tests but
// are not factory kinds, and the empty name also gives null.
TEST(SchemaKinds, FactoryKnowsTheSevenNamesExactly) {
  for (char const* kind : {"Date", "Real", "Integer", "String", "Tenor", "Frequency", "Template"})
    EXPECT_FALSE(SchemaTypeFactory::create(Str(kind)).isNull()) << kind;
  for (char const* kind : {"date", "INTEGER", "Switch", "Key", "Table", ""})
    EXPECT_TRUE(SchemaTypeFactory::create(Str(kind)).isNull()) << kind;
  // Each call makes a new validator, stamped with interface id 1.
  Ptr<SchemaType> a = SchemaTypeFactory::create(Str("Real")), b = SchemaTypeFactory::create(Str("Real"));
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(a->checkInterface(1));
  // A SchemaType built directly, with no kind behind it, rejects a value with this fixed message.
  EXPECT_EQ(SchemaType().validate(Cell(1.0)).message(false), Str("Type validation undefined"));
}

// Inside <...> each letter checks one character: n a digit, c lower case, C upper case, s any
// character. Outside the brackets the text must match literally. Failures name the offending
// character by its signed char code: 'a' is 97, 'A' is 65, and byte 0xE9 is 233 - 256 = -23.
TEST(TemplateLanguage, WalksTemplatesAsWritten) {
  struct Case {
    std::initializer_list<Cell> templates;
    char const* value;
    std::string expected;
  } const cases[] = {
      {{text("<nnn>")}, "123", "OK"},
      {{text("<nnn>")}, "12", " 12 shorter than template <nnn>"},
      {{text("<nnn>")}, "1234", " Input longer than template supports 1234 and template <nnn>"},
      {{text("<nnn>")}, "12a", "97 is not a digit"},
      {{text("<nnn>")},
       "\xE9"
       "12",
       "-23 is not a digit"},
      {{text("<ccC>")}, "abC", "OK"},
      {{text("<c>")}, "A", "65 is not a lower case letter"},
      {{text("<C>")}, "a", "97 is not an upper case letter"},
      {{text("<sss>")}, "a?1", "OK"},
      {{text("ID-<nnnn>")}, "ID-1234", "OK"},
      {{text("ID-<nnnn>")}, "id-1234", " id-1234 and template ID-<nnnn>"},
      {{text("<nn")}, "123", " Input longer than template supports 123 and template <nn"},
      {{text("<x>")}, "1", " Unrecognised template char 120"},
      {{text("<n<n>")}, "12", " Embedded template not supported 12 and template <n<n>"},
      {{text("a>b")}, "a>b", " Template closed when not open"},
      // The group after a closing bracket starts with a literal comparison, so two groups never match.
      {{text("<C><n>")}, "A1", " A1 and template <C><n>"},
      {{text("<CC>"), text("<nnn>")}, "AB", "OK"},
      {{text("<CC>"), text("<nnn>")}, "123", "OK"},
      {{text("<CC>"), text("<nnn>")}, "ab", "Unable to match ab against multiple templates"},
      {{Cell()}, "x", "Template mismatch"},
      {{Cell(), Cell()}, "x", "Unable to match x against multiple templates"},
      {{Cell(), text("<n>")}, "5", "OK"},
  };
  // With several templates the value passes if any one matches. An empty Cell template on its own
  // gives "Template mismatch", but it is passed over when another template matches.
  for (Case const& c : cases) EXPECT_EQ(verdict("Template", text(c.value), list(c.templates)), c.expected) << c.value;
  // With no definition at all there are no templates, and this message is returned for the value.
  EXPECT_EQ(verdict("Template", text("1")), "No templates specified");
  // A number is walked as its text.
  EXPECT_EQ(verdict("Template", Cell(42.0), list({text("<nn>")})), "OK");
}
