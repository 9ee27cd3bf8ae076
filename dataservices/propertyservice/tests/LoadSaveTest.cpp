// tableLoad and tableSave on real arenas through the folder end point and the plain-text protocol.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/StreamSpecification.h"
#include "dataservices/propertyservice/tests/ServicesFixture.h"
#include "environment/Logs.h"
#include "stream/Stream.h"

using namespace VX;
using namespace VX::test;
using VX::testing::exists;

namespace {

// Sends the "VX" log to an in-memory stream at level 6 for each test. TearDown puts it back to
// std::cout at level 4, so other tests log as before.
class LoadSave : public ServicesFixture {
protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    Logs::setStream("VX", &log, false).ignore();
    Logs::setLevel("VX", 6).ignore();
  }
  void TearDown() override {
    Logs::setLevel("VX", 4).ignore();
    Logs::setStream("VX", &std::cout, false).ignore();
  }
  // Failed loads, one log line each (the stream's own report).
  int failedLoads() const {
    int count = 0;
    std::string const text = log.str();
    // Counts each "VX-Level 6" in the text. The search restarts one character past the last hit.
    for (std::size_t at = text.find("VX-Level 6"); at != std::string::npos; at = text.find("VX-Level 6", at + 1))
      ++count;
    return count;
  }
  std::ostringstream log;
};

TEST_F(LoadSave, ThroughAMonikerAndThroughAnAttributeSet) {
  defineArenas({{"A", "Selected"}, {"B"}});
  Ptr<Table> table = rates("Rates");
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(\\Prices\Equity)"), Str("Rates"), table).ok());
  EXPECT_TRUE(exists(roots["A"] + "/Prices/Equity/Rates.tbl"));
  Ptr<Table> loaded;
  Status status = tableLoad(Ptr<Table>(), Str(R"(\\Prices\Equity)"), Str("Rates"), loaded);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(textOf(loaded->get(Str("Tenor"), 1)), "1Y");

  // The attribute set names genre, categories and name.
  Ptr<Table> arenas;
  ASSERT_TRUE(Properties::getDefaults(arenas, Str("Stream"), Str(), false).ok());
  // The attribute set written by a specification carries genre Curves, category Bonds and name
  // Swap. With an empty moniker and an empty name it alone decides where tableSave and tableLoad
  // go.
  StreamSpecification written(Str(R"(\\Curves\Bonds#Swap)"), arenas);
  Ptr<Table> set;
  ASSERT_TRUE(written.getAttributeSet(set).ok());
  Ptr<Table> swap = rates("Swap");
  ASSERT_TRUE(tableSave(set, Str(""), Str(""), swap).ok());
  EXPECT_TRUE(exists(roots["A"] + "/Curves/Bonds/Swap.tbl"));
  loaded = Ptr<Table>();
  ASSERT_TRUE(tableLoad(set, Str(""), Str(""), loaded).ok());
  EXPECT_EQ(loaded->name().str(), "Swap");

  Ptr<Table> none;
  // A null table passes the moniker but is refused by the stream's save. A single leading
  // backslash is not a genre, so the moniker fails to parse.
  EXPECT_EQ(tableSave(Ptr<Table>(), Str(R"(\\Prices)"), Str("X"), none).text.str(), "Missing Table to save");
  EXPECT_EQ(tableSave(Ptr<Table>(), Str(R"(\Prices)"), Str("X"), table).text.str(),
            R"(Missing Genre in moniker '\Prices')");
}

// A table file that is a symbolic link to a file outside the arena: loads read through it, saves are refused.
TEST_F(LoadSave, ASaveDoesNotWriteThroughALinkedTableFile) {
  defineArenas({{"A", "Selected"}});
  Ptr<Table> table = rates("T");
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(\\G)"), Str("T"), table).ok());
  std::string file = roots["A"] + "/G/T.tbl";
  std::string outside = VX::testing::freshFolder("outside") + "/T.tbl";
  std::string const contents = VX::testing::fileBytes(file);
  VX::testing::writeBytes(outside, contents);
  // The table file is swapped for a symbolic link to an identical copy outside the arena, so a
  // load still finds "1Y".
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), file.c_str()), 0);

  Ptr<Table> loaded;
  ASSERT_TRUE(tableLoad(Ptr<Table>(), Str(R"(\\G)"), Str("T"), loaded).ok());
  EXPECT_EQ(textOf(loaded->get(Str("Tenor"), 1)), "1Y");
  Ptr<Table> other = rates("T", "Bond");
  // The save is refused with the file's path in the message. The bytes outside, compared next,
  // show that nothing was written through the link.
  Status status = tableSave(Ptr<Table>(), Str(R"(\\G)"), Str("T"), other);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.text.str().find("Unable to save file " + file + " : the file is a symbolic link"), std::string::npos)
      << status.text;
  EXPECT_EQ(VX::testing::fileBytes(outside), contents);
}

// Genre, category and Dravel names are names even when they read as numbers: "0012" and "12" are two tables.
TEST_F(LoadSave, NamesThatReadAsNumbersStayAsGiven) {
  defineArenas({{"A", "Selected"}});
  // Genre "007", category "0012" and Dravel names such as "1E2" each keep their exact text as
  // folder and file names. If they were read as numbers, "0012" and "12" would meet in one file.
  for (char const* name : {"0012", "12", "1.50", "1E2"}) {
    Ptr<Table> table = makePtr<Table>(Str(name));
    table->at(Str("Tag"), 1) = Cell(Str("tag ") + name);
    ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(\\007\0012)"), Str(name), table).ok()) << name;
    EXPECT_TRUE(exists(roots["A"] + "/007/0012/" + name + ".tbl")) << name;
  }
  for (char const* name : {"0012", "12", "1.50", "1E2"}) {
    Ptr<Table> loaded;
    ASSERT_TRUE(tableLoad(Ptr<Table>(), Str(R"(\\007\0012)"), Str(name), loaded).ok()) << name;
    EXPECT_EQ(textOf(loaded->get(Str("Tag"), 1)), std::string("tag ") + name) << "no save overwrote another";
  }
  Ptr<Table> genres, categories, dravels;
  ASSERT_TRUE(tableGenres(Ptr<Table>(), Str(), Str(), genres, false).ok());
  EXPECT_EQ(listed(genres), (std::vector<std::string>{"007"}));
  // The listing stores the genre as a string cell, so "007" keeps its leading zeros.
  EXPECT_EQ(genres->get(std::size_t(0), 1).isA(), StringCell) << "listed as a name";
  ASSERT_TRUE(tableCategories(Ptr<Table>(), Str(R"(\\007)"), Str(), Str(), Str(), categories, false, Str()).ok());
  EXPECT_EQ(listed(categories), (std::vector<std::string>{"0012"}));
  ASSERT_TRUE(tableObjects(Ptr<Table>(), Str(R"(\\007\0012)"), Str(), Str(), Str(), Str(), dravels, false, Str()).ok());
  std::vector<std::string> names = listed(dravels);
  // Sorted because the listing's order is not what is checked here.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0012", "1.50", "12", "1E2"}));
}

TEST_F(LoadSave, FallbackChainsVisitEachArenaOnce) {
  // Three chains are set up. A to B to C ends at C. S's fallback "s" is S itself, ignoring case. X
  // to Y to "x" comes back to X.
  defineArenas({{"A", "Selected", "B"}, {"B", "", "C"}, {"C"}, {"S", "", "s"}, {"X", "", "Y"}, {"Y", "", "x"}});
  Ptr<Table> only = rates("Only");
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(C:\\Prices)"), Str("Only"), only).ok());
  log.str("");
  Ptr<Table> loaded;
  Status status = tableLoad(Ptr<Table>(), Str(R"(\\Prices)"), Str("Only"), loaded);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(loaded->name().str(), "Only");
  // Only sits in C alone, so the load fails in A and B, with one log line each, before it succeeds
  // in C.
  EXPECT_EQ(failedLoads(), 2);

  log.str("");
  status = tableLoad(Ptr<Table>(), Str(R"(\\Prices)"), Str("Missing"), loaded);
  EXPECT_FALSE(status.ok());
  // A name found nowhere fails in all three arenas. The status returned is C's, so it names C's
  // root.
  EXPECT_NE(status.text.str().find(roots["C"]), std::string::npos) << "the last arena's status: " << status.text;
  EXPECT_EQ(failedLoads(), 3);

  // A fallback naming the arena itself in another case, and a cycle X, Y, X.
  log.str("");
  // S's fallback names S itself, so it counts as no fallback: one attempt, and S's status.
  status = tableLoad(Ptr<Table>(), Str(R"(S:\\Prices)"), Str("Missing"), loaded);
  EXPECT_NE(status.text.str().find(roots["S"]), std::string::npos) << status.text;
  EXPECT_EQ(failedLoads(), 1);
  log.str("");
  // Y's fallback "x" is X, already visited, so the chain stops after X and Y. The status is Y's.
  status = tableLoad(Ptr<Table>(), Str(R"(X:\\Prices)"), Str("Missing"), loaded);
  EXPECT_NE(status.text.str().find(roots["Y"]), std::string::npos) << status.text;
  EXPECT_EQ(failedLoads(), 2);
}

// The genre's attribute object, saved as the folder end point keeps it: categories levels and validation rows.
void saveGenreObject(std::string const& root, char const* genre, Ptr<Table> const& levels,
                     Ptr<Table> const& validation = Ptr<Table>(), int revision = -1) {
  // Writes the genre's attribute object straight through a Stream on arena A (plain-text protocol,
  // folder end point). If validation rows are given, they are placed under the row of
  // Persistence/Genre.
  Ptr<Table> attributes;
  ASSERT_TRUE(Stream::setupPersistenceAttributes(levels, attributes, Str("Curves"), Str(genre), Str(genre),
                                                 Str("Attributes"), revision, -1, true)
                  .ok());
  Ptr<Table> persistence, genreTable;
  ASSERT_TRUE(attributes->get(Str("Persistence"), 1).get(persistence).ok());
  ASSERT_TRUE(persistence->get(Str("Genre"), 1).get(genreTable).ok());
  if (!validation.isNull()) genreTable->at(Str("Validation"), 1) = Cell(validation);
  Stream stream(Str("A"), Str(root), Str("PlainText"), Str("Folder"), 1, 2);
  Ptr<Table> object = makePtr<Table>(Str(genre));
  ASSERT_TRUE(stream.save(object, attributes).ok());
}

// One category level: category type Market, read from the table's Header/Market. checkCategories
// compares the moniker's first category with that value, ignoring case.
Ptr<Table> marketLevel() {
  Ptr<Table> levels = makePtr<Table>(Str("Categories"));
  levels->at(Str("Type"), 1) = Cell(Str("Market"));
  levels->at(Str("XPath"), 1) = Cell(Str("Header/Market"));
  return levels;
}

// Prices has categories but no validation rows. A category that differs from the table's market is
// refused before any file is written. One that differs only in case saves without validation.
TEST_F(LoadSave, CategoriesRefuseAMismatchAndAGenreWithoutValidationDataSavesUnvalidated) {
  defineArenas({{"A", "Selected"}});
  saveGenreObject(roots["A"], "Prices", marketLevel());
  Ptr<Table> table = rates("Rates", "Equity");
  Status status = tableSave(Ptr<Table>(), Str(R"(\\Prices\Bonds)"), Str("Rates"), table);
  EXPECT_EQ(status.text.str(),
            "Element 'Equity' from table not matched to moniker category 'Bonds' for category type 'Market'");
  EXPECT_FALSE(exists(roots["A"] + "/Prices/Bonds/Rates.tbl"));
  status = tableSave(Ptr<Table>(), Str(R"(\\Prices\equity)"), Str("Rates"), table);
  EXPECT_TRUE(status.ok()) << status.text;
  EXPECT_TRUE(exists(roots["A"] + "/Prices/equity/Rates.tbl"));
  // Other types are never checked.
  status = tableSave(Ptr<Table>(), Str(R"(\\Prices\Bonds=CSV)"), Str("Rates"), table);
  EXPECT_EQ(status.text.str().find("not matched"), std::string::npos) << status.text;
}

// tableSave reads the table's own Persistence/Genre/Revision and puts it over the moniker's "!1":
// 2 is stored. A table without that attribute keeps the moniker's 1.
TEST_F(LoadSave, TheTablesOwnGenreRevisionWins) {
  defineArenas({{"A", "Selected"}});
  Ptr<Table> table = rates("Rates");
  ASSERT_TRUE(table->setAttribute(Str("Persistence/Genre/Revision"), Cell(2.0)).ok());
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(\\Prices!1)"), Str("Rates"), table).ok());
  Ptr<Table> loaded;
  ASSERT_TRUE(tableLoad(Ptr<Table>(), Str(R"(\\Prices)"), Str("Rates"), loaded).ok());
  Cell revision;
  loaded->getAttribute(Str("Persistence/Genre/Revision"), revision).ignore();
  EXPECT_EQ(textOf(revision), "2");

  Ptr<Table> plain = rates("Plain");
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(\\Prices!1)"), Str("Plain"), plain).ok());
  ASSERT_TRUE(tableLoad(Ptr<Table>(), Str(R"(\\Prices)"), Str("Plain"), loaded).ok());
  loaded->getAttribute(Str("Persistence/Genre/Revision"), revision).ignore();
  EXPECT_EQ(textOf(revision), "1");
}

// Genre revision 1 is validated against the schema PriceSchema of class Curves.
Ptr<Table> priceValidation() {
  // One row ties genre revision 1 to the schema PriceSchema. A schema edition of -1 names no
  // particular edition.
  Ptr<Table> rows = makePtr<Table>(Str("Validation"));
  rows->at(Str("Genre Revision"), 1) = Cell(1.0);
  rows->at(Str("Validation Schema"), 1) = Cell(Str("PriceSchema"));
  rows->at(Str("Schema Edition"), 1) = Cell(-1.0);
  return rows;
}

// The validation data: the schema under "Dictionary", one row per index the data may hold.
Ptr<Table> priceSchema() {
  // Rate is declared Integer, so the 0.25 in the rates table breaks it. Header has no row, so the
  // table's Header is reported as unknown.
  Ptr<Table> schema = makePtr<Table>(Str("Schema"));
  schema->at(Str("Index"), 1) = Cell(Str("Tenor"));
  schema->at(Str("Type"), 1) = Cell(Str("String"));
  schema->at(Str("Index"), 2) = Cell(Str("Rate"));
  schema->at(Str("Type"), 2) = Cell(Str("Integer"));
  Ptr<Table> data = makePtr<Table>(Str("PriceSchema"));
  data->at(Str("Dictionary"), 1) = Cell(schema);
  return data;
}

// The schema is saved where the validation data is looked up: the Schemas arena, genre Dictionary,
// category Curves (the genre class), named PriceSchema.
TEST_F(LoadSave, ASaveIsValidatedAgainstTheDictionaryArenasSchema) {
  defineArenas({{"A", "Selected"}, {"Schemas", "Dictionary"}});
  saveGenreObject(roots["A"], "Prices", marketLevel(), priceValidation(), 1);
  Ptr<Table> schema = priceSchema();
  ASSERT_TRUE(tableSave(Ptr<Table>(), Str(R"(Schemas:\\Dictionary\Curves)"), Str("PriceSchema"), schema).ok());

  Ptr<Table> table = rates("Rates");
  Status status = tableSave(Ptr<Table>(), Str(R"(\\Prices\Equity)"), Str("Rates"), table);
  // One section per index of the error set (Xpath, Validation Failure, Index, Index2, Blocking), each value after
  // a blank: the integer rule for Rate, and Header, which the schema lacks.
  EXPECT_EQ(status.text.str(),
            "Validation failed - errors reported :  /Rate[1]  :  '0.25' is not an integer value Key 'Header' not "
            "found in schema :  Rate Header :    :  1 1");
  EXPECT_FALSE(exists(roots["A"] + "/Prices/Equity/Rates.tbl"));

  // An attribute set that names the table itself is still checked against the genre's schema.
  Ptr<Table> arenas;
  ASSERT_TRUE(Properties::getDefaults(arenas, Str("Stream"), Str(), false).ok());
  StreamSpecification named(Str(R"(\\Prices\Equity#Rates)"), arenas);
  Ptr<Table> set;
  ASSERT_TRUE(named.getAttributeSet(set).ok());
  // The schema loaded for validation is named by the genre, not by the attribute set. So a set
  // that names the table gets the same refusal.
  EXPECT_EQ(tableSave(set, Str(), Str(), table).text, status.text);
}

}  // namespace
