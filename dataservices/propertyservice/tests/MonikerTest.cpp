// The moniker grammar over a stream specification that starts from the selected arena.
#include <gtest/gtest.h>

#include <string>

#include "dataservices/propertyservice/StreamSpecification.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "table/Except.h"

using namespace VX;
using VX::test::joined;

namespace {

// Three arenas: Local carries the Selected mark, so any moniker that names no arena resolves to it
// and takes its PlainText protocol at revision 2. Remote is an Odbc arena with Backup as its
// fallback, and Backup's row supplies TaggedXML at revision 1.
Ptr<Table> definitions() {
  return test::arenaTable({
      {"Local", "/data/local", "Folder", 1, "PlainText", 2, "Selected"},
      {"Backup", "/data/backup", "Folder", 1, "TaggedXML", 1},
      {"Remote", "dsn=remote", "Odbc", 1, "SQLDravel", 1, "", "Backup"},
  });
}

// The fields a parsed specification should report. The defaults are what a specification named
// "Start" on the selected Local arena reports when the moniker sets nothing: no genre, -1 for the
// unset genre revision and edition, and Local's protocol and revision.
struct Case {
  char const* moniker;
  char const* message = "";  // empty: OK
  char const* arena = "Local";
  char const* genre = "";
  int genreRevision = -1;
  char const* categories = "";
  char const* paths = "";
  char const* name = "Start";
  int edition = -1;
  char const* type = "Dravels";
  // Empty when neither the moniker nor the named arena's row gives a fallback; Remote's row gives
  // Backup without the moniker naming it.
  char const* fallback = "";
  char const* protocol = "PlainText";
  int protocolRevision = 2;
  // True only where the moniker carries a "/" protocol part; naming an arena whose row has another
  // protocol, as Remote does, leaves it false.
  bool overridden = false;
};

// Category and path lists are compared joined with "|", so "|" stands for two empty paths and ""
// for one empty entry or none. Failing cases still list the fields the parser set around its
// failure; "\\Prices\E[P]x", for example, keeps "P]x" as its path while reporting the trailing
// data, and "Typo:Prices" reports both of its failures one after the other.
Case const cases[] = {
    {.moniker = ""},
    {.moniker = R"(Local:\\Prices\Equity\Europe)", .genre = "Prices", .categories = "Equity|Europe", .paths = "|"},
    {.moniker = R"(:\\Prices)", .genre = "Prices"},
    {.moniker = R"(Remote:\\Prices)",
     .arena = "Remote",
     .genre = "Prices",
     .fallback = "Backup",
     .protocol = "SQLDravel",
     .protocolRevision = 1},
    {.moniker = R"(\\Prices!2)", .genre = "Prices", .genreRevision = 2},
    {.moniker = R"(\\Prices!2\Equity)", .genre = "Prices", .genreRevision = 2, .categories = "Equity", .paths = ""},
    {.moniker = R"(\\!2)", .genre = "", .genreRevision = 2},
    {.moniker = R"(\\Prices\Equity[Header/Region])",
     .genre = "Prices",
     .categories = "Equity",
     .paths = "Header/Region"},
    {.moniker = R"(\\Prices\Equity#Closing?3=Editions&Backup/TaggedXML.1)",
     .genre = "Prices",
     .categories = "Equity",
     .name = "Closing",
     .edition = 3,
     .type = "Editions",
     .fallback = "Backup",
     .protocol = "TaggedXML",
     .protocolRevision = 1,
     .overridden = true},
    {.moniker = R"(\\Prices\Equity/PlainText)",
     .genre = "Prices",
     .categories = "Equity",
     .protocolRevision = 1,
     .overridden = true},
    {.moniker = R"(\\Prices\Equity?x)",
     .message = "Cell translation to integer not supported for this type",
     .genre = "Prices",
     .categories = "Equity"},
    {.moniker = R"(\\Prices\Equity?1#Closing)",
     .message = "Cell translation to integer not supported for this type",
     .genre = "Prices",
     .categories = "Equity"},
    // The edition conversion keeps the whole part of a fraction and still fails.
    {.moniker = R"(\\Prices\Equity?1.5)",
     .message = "Integer not equivalent to number",
     .genre = "Prices",
     .categories = "Equity",
     .edition = 1},
    {.moniker = R"(\\Prices\Equity&A&B)", .genre = "Prices", .categories = "Equity", .fallback = "B"},
    // Everything after "/" is protocol text, whatever it holds; only a load finds whether a plug-in answers.
    {.moniker = R"(\\Prices\Equity=T/P&Q)",
     .genre = "Prices",
     .categories = "Equity",
     .type = "T",
     .protocol = "P&Q",
     .protocolRevision = 1,
     .overridden = true},
    {.moniker = R"(\\Prices\Equity=Dravels/Curves#Q1)",
     .genre = "Prices",
     .categories = "Equity",
     .protocol = "Curves#Q1",
     .protocolRevision = 1,
     .overridden = true},
    {.moniker = R"(\\Prices\A=B\C)", .genre = "Prices", .categories = "A=B|C", .paths = "|"},
    {.moniker = R"(Local:\\Prices\C:x)", .genre = "Prices", .categories = "C:x"},
    {.moniker = R"(\Prices)",
     .message = R"(Missing Genre in moniker '\Prices')",
     .categories = "|Prices",
     .paths = "|"},
    {.moniker = R"(Prices)", .message = R"(Missing Genre in moniker 'Prices')", .categories = "Prices"},
    {.moniker = R"(\\\Prices)",
     .message = R"(Missing Genre in moniker '\\\Prices')",
     .categories = "|||Prices",
     .paths = "|||"},
    {.moniker = R"(\\Prices\[P]\Later)",
     .message = "Xpath cannot be specified without preceeding category",
     .genre = "Prices",
     .categories = "",
     .paths = "P"},
    {.moniker = R"(\\Prices\E[P)",
     .message = "Missing trailing ']' in category",
     .genre = "Prices",
     .categories = "E",
     .paths = "P"},
    {.moniker = R"(\\Prices\E[P]x)",
     .message = "Category specification has trailing data after location data",
     .genre = "Prices",
     .categories = "E",
     .paths = "P]x"},
    {.moniker = R"(\\Prices\E[P\F)",
     .message = "Missing trailing ']' in category",
     .genre = "Prices",
     .categories = "E",
     .paths = "P"},
    // The first failure stands: a later good conversion does not hide an unknown arena.
    {.moniker = R"(Typo:\\Prices!2)",
     .message = "Arena 'Typo' not found",
     .arena = "Typo",
     .genre = "Prices",
     .genreRevision = 2},
    {.moniker = R"(Typo:\\Prices?x)", .message = "Arena 'Typo' not found", .arena = "Typo", .genre = "Prices"},
    {.moniker = R"(Typo:Prices)",
     .message = "Arena 'Typo' not foundMissing Genre in moniker 'Typo:Prices'",
     .arena = "Typo",
     .categories = "Prices"},
    // A protocol revision that is no integer is reported in the conversion's words alone and leaves the
    // revision in force.
    {.moniker = R"(\\Prices/TaggedXML.x)",
     .message = "Cell translation to integer not supported for this type",
     .genre = "Prices",
     .protocol = "TaggedXML",
     .overridden = true},
    {.moniker = R"(:\\Prices/PlainText.1.5)",
     .message = "Integer not equivalent to number",
     .genre = "Prices",
     .overridden = true},
    {.moniker = R"(\\Prices\Equity#Q1/Rates.tbl)",
     .message = "Cell translation to integer not supported for this type",
     .genre = "Prices",
     .categories = "Equity",
     .name = "Q1",
     .protocol = "Rates",
     .overridden = true},
};

// Runs SetsFieldsAndReportsTheFirstFailure once for each entry of cases.
class Moniker : public ::testing::TestWithParam<Case> {};

TEST_P(Moniker, SetsFieldsAndReportsTheFirstFailure) {
  Case const& c = GetParam();
  Ptr<Table> arenas = definitions();
  Ptr<Table> none;
  // A null attribute set: every field starts from the name "Start" and the arena table alone,
  // which is why cases that set no name expect "Start".
  StreamSpecification specification(Str("Start"), arenas, none);
  Status status = specification.processShortFormSpecification(Str(c.moniker));
  // Placed before the expectations so every failure report names the moniker of its case.
  SCOPED_TRACE(c.moniker);
  // A case succeeds exactly when its expected message is empty; the text is compared as well, so a
  // success must carry no text.
  EXPECT_EQ(status.ok(), *c.message == 0);
  EXPECT_EQ(status.text.str(), c.message);
  EXPECT_EQ(specification.arena().str(), c.arena);
  EXPECT_EQ(specification.genre().str(), c.genre);
  EXPECT_EQ(specification.genreRevision(), c.genreRevision);
  EXPECT_EQ(joined(specification.categories()), c.categories);
  EXPECT_EQ(joined(specification.categoryPaths()), c.paths);
  // Categories and their paths stay in step even on failure: "\\Prices\[P]\Later" ends with one
  // empty category beside the one path "P".
  EXPECT_EQ(specification.categories().size(), specification.categoryPaths().size());
  EXPECT_EQ(specification.name().str(), c.name);
  EXPECT_EQ(specification.edition(), c.edition);
  EXPECT_EQ(specification.type().str(), c.type);
  EXPECT_EQ(specification.fallbackArena().str(), c.fallback);
  EXPECT_EQ(specification.protocolName().str(), c.protocol);
  EXPECT_EQ(specification.protocolRevision(), c.protocolRevision);
  EXPECT_EQ(specification.overridden(), c.overridden);
}

INSTANTIATE_TEST_SUITE_P(Grammar, Moniker, ::testing::ValuesIn(cases));

// Categories from an attribute set survive an empty moniker; a moniker naming a genre replaces them.
TEST(MonikerCategories, AnEmptyMonikerKeepsTheAttributeSetsCategories) {
  Ptr<Table> arenas = definitions();
  Ptr<Table> none;
  // Parsing a moniker with two categories and then taking the attribute set gives a set that
  // carries Equity and Europe into the specifications below.
  StreamSpecification written(Str("Closing"), arenas, none);
  ASSERT_TRUE(written.processShortFormSpecification(Str(R"(\\Prices\Equity\Europe)")).ok());
  Ptr<Table> set;
  ASSERT_TRUE(written.getAttributeSet(set).ok());

  // Built from an empty name and that set, so its categories can only come from the set.
  StreamSpecification kept(Str(""), arenas, set);
  EXPECT_TRUE(kept.processShortFormSpecification(Str("")).ok());
  EXPECT_EQ(joined(kept.categories()), "Equity|Europe");

  // A genre in the moniker clears the set's categories and their paths together.
  StreamSpecification replaced(Str(""), arenas, set);
  EXPECT_TRUE(replaced.processShortFormSpecification(Str(R"(\\Prices)")).ok());
  EXPECT_TRUE(replaced.categories().empty());
  EXPECT_TRUE(replaced.categoryPaths().empty());
}

TEST(MonikerConstructor, ThrowsTheParsersFailure) {
  Ptr<Table> arenas = definitions();
  try {
    // The two-argument constructor parses its first argument at once and throws on failure, with
    // the parser's message and "streamspecification" as the report's file.
    StreamSpecification specification(Str(R"(\Prices)"), arenas);
    FAIL() << "no exception";
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text.str(), R"(Missing Genre in moniker '\Prices')");
    EXPECT_EQ(e.report.file.str(), "streamspecification");
  }
  // Without a protocol part the protocol comes from the named arena's row, here Backup's TaggedXML
  // rather than the selected Local's PlainText.
  StreamSpecification good(Str(R"(Backup:\\Prices#Closing)"), arenas);
  EXPECT_EQ(good.arena().str(), "Backup");
  EXPECT_EQ(good.name().str(), "Closing");
  EXPECT_EQ(good.protocolName().str(), "TaggedXML");
}

}  // namespace
