// Genre attributes, validation data, edition numbers and audit stamps of the end point base.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "Fakes.h"
#include "table/Except.h"

using namespace VX;
using namespace VX::test;

namespace {

// Keeps genre attribute objects in memory and counts the loads that reach it.
class GenreEndPoint : public OpenEndPoint {
public:
  // The name handed to the base becomes the end point's name, which the base's refusal messages
  // quote.
  GenreEndPoint() : OpenEndPoint("Genres") {}

  // Counts every call and keeps a clone of the request and its type, so tests can read what the
  // base asked for. The lookup uses the request's Name. A miss returns a refusal with code -1. A
  // hit returns a new "Stored" table whose "Persistence" item holds the stored table.
  Status load(Ptr<Table>& persistence, Ptr<Table>& result, Str const& type) const override {
    ++loads;
    request = persistence->clone();
    requestType = type;
    auto found = stored.find(text(item(persistence, "Name")).str());
    if (found == stored.end()) return refusal("Not found");
    result = makePtr<Table>(Str("Stored"));
    result->setAttribute(Str("Persistence"), Cell(found->second)).ignore();
    return Status();
  }
  // Empty until a test sets it.
  Str genreAttributesLocation() const override { return location; }
  // Records the name asked for. A negative latest stands for nothing stored: the call is refused
  // and edition is left as the caller had it.
  Status getLatestEdition(Str const&, Str const& name, Ptr<Protocol>, int& edition) const override {
    latestAskedFor = name;
    if (latest < 0) return refusal("Not found");
    edition = latest;
    return Status();
  }

  // Attribute objects keyed by genre name, filled by the tests with genreAttributes.
  std::map<std::string, Ptr<Table>> stored;
  Str location;
  // Latest stored edition; -1 means none.
  int latest = -1;
  // Mutable because load and getLatestEdition are const overrides.
  mutable int loads = 0;
  mutable Ptr<Table> request;
  mutable Str requestType;
  mutable Str latestAskedFor;
};

// npos appends, so the table holds one value under "Categories".
Ptr<Table> categories(char const* first) {
  Ptr<Table> table = makePtr<Table>(Str("Categories"));
  table->at(Str("Categories"), npos) = Cell(Str(first));
  return table;
}

// A persistence table as the stream builds it; flags and numbers are left out when empty.
Ptr<Table> persistence(char const* genre, Cell audit = Cell(), Cell synchronised = Cell(), Cell edition = Cell()) {
  // Class is "Caller Class" here and "Stored Class" in genreAttributes, so tests can tell which
  // side a value came from.
  Ptr<Table> genreTable = makePtr<Table>(Str("Genre"));
  genreTable->at(Str("Class"), 1) = Cell(Str("Caller Class"));
  genreTable->at(Str("Genre"), 1) = Cell(Str(genre));
  if (!audit.empty()) genreTable->at(Str("Audit"), 1) = audit;
  if (!synchronised.empty()) genreTable->at(Str("Synchronised"), 1) = synchronised;
  // Always present, so the overlay test can check that the caller's categories table survives.
  genreTable->at(Str("Categories"), 1) = Cell(categories("Daily"));
  Ptr<Table> table = makePtr<Table>(Str("Persistence"));
  // The object name "Today" differs from the genre name, which shows when the base asks by genre
  // rather than by object.
  table->at(Str("Name"), 1) = Cell(Str("Today"));
  if (!edition.empty()) table->at(Str("Edition"), 1) = edition;
  table->at(Str("Type"), 1) = Cell(Str("Dravels"));
  table->at(Str("Genre"), 1) = Cell(genreTable);
  return table;
}

// The attribute object stored for a genre.
Ptr<Table> genreAttributes(char const* genre, double revision) {
  // Audit is set and Revision is given, so readGenreAttributes has a stored revision to copy.
  // Validation exists only here.
  Ptr<Table> genreTable = makePtr<Table>(Str("Genre"));
  genreTable->at(Str("Class"), 1) = Cell(Str("Stored Class"));
  genreTable->at(Str("Genre"), 1) = Cell(Str(genre));
  genreTable->at(Str("Audit"), 1) = Cell(1.0);
  genreTable->at(Str("Revision"), 1) = Cell(revision);
  genreTable->at(Str("Categories"), 1) = Cell(categories("Stored"));
  Ptr<Table> table = makePtr<Table>(Str("Persistence"));
  table->at(Str("Name"), 1) = Cell(Str(genre));
  table->at(Str("Type"), 1) = Cell(Str("Attributes"));
  table->at(Str("Genre"), 1) = Cell(genreTable);
  table->at(Str("Validation"), 1) = Cell(Str("schema"));
  return table;
}

// Yields a null pointer when there is no Genre table, because the get's status is ignored.
Ptr<Table> genreOf(Ptr<Table> const& table) {
  Ptr<Table> genre;
  item(table, "Genre").get(genre).ignore();
  return genre;
}

// Paths use '/' as separator; a missing path gives the empty Cell passed as default.
Cell at(Ptr<Table> const& table, char const* path) { return table->atXPath(Str(path), Cell(), '/'); }

// Returns an empty string when nothing throws, so a comparison against an expected message fails
// if the call did not throw.
std::string exceptionText(std::function<void()> const& action) {
  try {
    action();
  } catch (Except const& e) {
    return e.report.text.str();
  }
  return std::string();
}

}  // namespace

// The second load is served without reaching the end point (loads stays 1). Changing the first
// result reaches neither the second result nor the stored object, so each caller gets its own
// copy.
TEST(GenreAttributes, LoadedOnceAndHandedOutAsCopies) {
  GenreEndPoint endPoint;
  endPoint.stored["Prices"] = genreAttributes("Prices", 3);
  Ptr<Table> first, second;
  ASSERT_TRUE(endPoint.loadGenreAttributes(persistence("Prices"), first).ok());
  EXPECT_EQ(text(at(first, "Validation")), Str("schema"));
  first->atXPath(Str("Genre/Class"), false, '/') = Cell(Str("Changed"));
  ASSERT_TRUE(endPoint.loadGenreAttributes(persistence("Prices"), second).ok());
  EXPECT_EQ(endPoint.loads, 1);
  EXPECT_EQ(text(at(second, "Genre/Class")), Str("Stored Class"));
  EXPECT_EQ(text(at(endPoint.stored["Prices"], "Genre/Class")), Str("Stored Class"));
}

TEST(GenreAttributes, RequestForTheAttributeObject) {
  GenreEndPoint endPoint;
  // Edition 4 is set so the test can check that it is not carried into the request.
  Ptr<Table> source = persistence("Prices", Cell(), Cell(), Cell(4.0));
  Ptr<Table> result;
  Status status = endPoint.loadGenreAttributes(source, result);
  EXPECT_EQ(status.text, Str("Not found"));
  EXPECT_EQ(endPoint.requestType, Str("Attributes"));
  Ptr<Table> request = endPoint.request;
  EXPECT_EQ(text(at(request, "Name")), Str("Prices"));
  EXPECT_EQ(text(at(request, "Genre/Genre")), Str("Prices"));
  // No categories: the attribute object lives with the genre itself.
  Ptr<Table> noCategories;
  // The request's categories table has one key and a single item; the only cell, at 0,0, reads
  // "Categories", so no category values are sent.
  ASSERT_TRUE(at(request, "Genre/Categories").get(noCategories).ok());
  EXPECT_EQ(noCategories->indices(), 1u);
  EXPECT_EQ(noCategories->items(), 1u);
  EXPECT_EQ(text(noCategories->at(0, 0)), Str("Categories"));
  // The table's own edition must not send the request to the edition copies.
  EXPECT_TRUE(at(request, "Edition").empty());
  // The caller's table is not touched, and on failure result is the request.
  EXPECT_EQ(text(at(source, "Name")), Str("Today"));
  EXPECT_EQ(text(at(source, "Edition")), Str("4"));
  EXPECT_EQ(text(at(result, "Name")), Str("Prices"));

  // Nothing was cached: the next request loads again, now from the configured location.
  endPoint.location = Str("Genre Attributes");
  // The same source again: the earlier miss left nothing cached, so the end point is asked a
  // second time.
  endPoint.loadGenreAttributes(source, result).ignore();
  EXPECT_EQ(endPoint.loads, 2);
  // With a location configured, the request's genre is that location, while Name stays the genre
  // being asked for.
  EXPECT_EQ(text(at(endPoint.request, "Genre/Genre")), Str("Genre Attributes"));
  EXPECT_EQ(text(at(endPoint.request, "Name")), Str("Prices"));
}

// A table without a Genre is answered without any load. The result is a separate table with the
// same content.
TEST(GenreAttributes, NoGenreNameGivesTheCopy) {
  GenreEndPoint endPoint;
  Ptr<Table> source = makePtr<Table>(Str("Persistence"));
  source->at(Str("Name"), 1) = Cell(Str("Loose"));
  Ptr<Table> result;
  ASSERT_TRUE(endPoint.loadGenreAttributes(source, result).ok());
  EXPECT_EQ(endPoint.loads, 0);
  ASSERT_FALSE(result.isNull());
  EXPECT_FALSE(result.get() == source.get());
  EXPECT_EQ(text(at(result, "Name")), Str("Loose"));
}

// An unknown genre leaves the caller's pointer on the same table and still succeeds.
TEST(GenreAttributes, ReadOverlaysTheCallersAttributes) {
  GenreEndPoint endPoint;
  Ptr<Table> unknown = persistence("Unknown");
  Ptr<Table> before = unknown;
  ASSERT_TRUE(endPoint.readGenreAttributes(unknown).ok());
  EXPECT_TRUE(unknown.get() == before.get());

  endPoint.stored["Prices"] = genreAttributes("Prices", 3);
  Ptr<Table> table = persistence("Prices");
  Ptr<Table> callerCategories;
  ASSERT_TRUE(at(table, "Genre/Categories").get(callerCategories).ok());
  // A revision of 0 counts as unset, so the stored revision 3 replaces it further down.
  table->atXPath(Str("Genre/Revision"), true, '/') = Cell(0.0);
  // Stored values fill in what the caller lacks (Validation, Revision). The caller's own Name,
  // Type, Class and categories table are kept, and no Edition is added.
  ASSERT_TRUE(endPoint.readGenreAttributes(table).ok());
  EXPECT_EQ(text(at(table, "Name")), Str("Today"));
  EXPECT_EQ(text(at(table, "Type")), Str("Dravels"));
  EXPECT_EQ(text(at(table, "Validation")), Str("schema"));
  EXPECT_EQ(text(at(table, "Genre/Class")), Str("Caller Class"));
  EXPECT_EQ(text(at(table, "Genre/Revision")), Str("3"));  // a revision of 0 is not written
  EXPECT_FALSE(hasKey(table, "Edition"));
  Ptr<Table> categoriesNow;
  ASSERT_TRUE(at(table, "Genre/Categories").get(categoriesNow).ok());
  EXPECT_TRUE(categoriesNow.get() == callerCategories.get());

  // A nonzero caller revision (7) wins over the stored one (3), and the caller's edition stays in
  // place.
  Ptr<Table> revised = persistence("Prices");
  revised->atXPath(Str("Genre/Revision"), true, '/') = Cell(7.0);
  revised->at(Str("Edition"), 1) = Cell(4.0);
  ASSERT_TRUE(endPoint.readGenreAttributes(revised).ok());
  EXPECT_EQ(text(at(revised, "Genre/Revision")), Str("7"));
  EXPECT_EQ(text(at(revised, "Edition")), Str("4"));  // kept for the synchronised check
}

// Categories must be a table: a text cell fails with the cell's conversion error. A table with no
// Genre at all passes.
TEST(GenreAttributes, ValidateAttributesWantsCategoriesTable) {
  GenreEndPoint endPoint;
  Ptr<Table> good = persistence("Prices");
  EXPECT_TRUE(endPoint.validateAttributes(good).ok());
  Ptr<Table> textCategories = persistence("Prices");
  textCategories->atXPath(Str("Genre/Categories"), false, '/') = Cell(Str("Daily"));
  EXPECT_EQ(endPoint.validateAttributes(textCategories).text,
            Str("Cell translation to table not supported for this type"));
  Ptr<Table> noGenre = makePtr<Table>(Str("Persistence"));
  EXPECT_TRUE(endPoint.validateAttributes(noGenre).ok());
}

// Stamped only when Audit is truthy (1, 2 or the text "true") and the type is neither
// "Attributes", "Editions" nor empty. The type's letter case does not matter. With nothing stored
// (latest -1) a stamped save gets edition 1. Audit is present afterwards in every case, even when
// it was absent before.
TEST(Audit, OnlyAuditedObjectsAreStamped) {
  struct Case {
    Cell audit;
    char const* type;
    bool stamped;
  } const cases[] = {
      {Cell(), "Dravels", false},       {Cell(0.0), "Dravels", false},        {Cell(Str("no")), "Dravels", false},
      {Cell(1.0), "Dravels", true},     {Cell(Str("true")), "dravels", true}, {Cell(2.0), "D", true},
      {Cell(1.0), "Attributes", false}, {Cell(1.0), "Editions", false},       {Cell(1.0), "", false},
  };
  for (auto const& c : cases) {
    GenreEndPoint endPoint;
    Ptr<Table> table = persistence("Prices", c.audit);
    int edition = 0;
    ASSERT_TRUE(endPoint.processAudit(Str("folder"), table, Str(c.type), edition).ok());
    EXPECT_EQ(edition, c.stamped ? 1 : 0) << c.type;
    EXPECT_EQ(hasKey(table, "Last Saved"), c.stamped) << c.type;
    EXPECT_EQ(hasKey(table, "Edition"), c.stamped) << c.type;
    EXPECT_TRUE(hasKey(genreOf(table), "Audit"));  // read with creation
  }
}

// The first save asks for the latest edition by the object's name, not the genre's. It gets
// edition 1 and writes the creation and update stamps with equal values, and it marks the genre
// Synchronised.
TEST(Audit, StampsAndNumbersEditions) {
  GenreEndPoint endPoint;
  Ptr<Table> table = persistence("Prices", Cell(1.0));
  int edition = 0;
  ASSERT_TRUE(endPoint.processAudit(Str("folder"), table, Str("Dravels"), edition).ok());
  EXPECT_EQ(endPoint.latestAskedFor, Str("Today"));
  EXPECT_EQ(edition, 1);
  EXPECT_EQ(text(at(table, "Edition")), Str("1"));
  // The stamp looks like two-digit day, three-letter month, four-digit year, then hh:mm:ss.
  std::regex const stamp("[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  EXPECT_TRUE(std::regex_match(text(at(table, "Last Saved")).str(), stamp)) << text(at(table, "Last Saved"));
  EXPECT_EQ(text(at(table, "Created")), text(at(table, "Last Saved")));
  EXPECT_FALSE(text(at(table, "Updater")).empty());
  EXPECT_EQ(text(at(table, "Creator")), text(at(table, "Updater")));
  EXPECT_TRUE(hasKey(genreOf(table), "Synchronised"));

  // A second save keeps the creation stamps and numbers on from the latest stored edition.
  table = persistence("Prices", Cell(1.0));
  table->at(Str("Created"), 1) = Cell(Str("01-Jan-2020 10:00:00"));
  table->at(Str("Creator"), 1) = Cell(Str("someone"));
  endPoint.latest = 1;
  ASSERT_TRUE(endPoint.processAudit(Str("folder"), table, Str("Dravels"), edition).ok());
  EXPECT_EQ(edition, 2);
  EXPECT_EQ(text(at(table, "Edition")), Str("2"));
  EXPECT_EQ(text(at(table, "Created")), Str("01-Jan-2020 10:00:00"));
  EXPECT_EQ(text(at(table, "Creator")), Str("someone"));
}

// For a synchronised genre (truthy as text "TRUE" or as 1), the table's edition must equal the
// stored latest. Saving 4 over 5 throws, and so does a missing edition. Edition 5 over 5 saves as
// 6.
TEST(Audit, SynchronisedGenreSavesOnlyOverTheLatestEdition) {
  GenreEndPoint endPoint;
  endPoint.latest = 5;
  int edition = 0;
  Ptr<Table> stale = persistence("Prices", Cell(1.0), Cell(Str("TRUE")), Cell(4.0));
  EXPECT_EQ(exceptionText([&] { endPoint.processAudit(Str("f"), stale, Str("Dravels"), edition).ignore(); }),
            "Attempting to save edition 4 over 5");
  Ptr<Table> noEdition = persistence("Prices", Cell(1.0), Cell(1.0));
  EXPECT_EQ(exceptionText([&] { endPoint.processAudit(Str("f"), noEdition, Str("Dravels"), edition).ignore(); }),
            "Unable to establish valid edition number");
  Ptr<Table> current = persistence("Prices", Cell(1.0), Cell(1.0), Cell(5.0));
  ASSERT_TRUE(endPoint.processAudit(Str("f"), current, Str("Dravels"), edition).ok());
  EXPECT_EQ(edition, 6);
  EXPECT_EQ(text(at(current, "Edition")), Str("6"));

  // Nothing stored yet: the first edition needs no number.
  endPoint.latest = -1;
  ASSERT_TRUE(endPoint.processAudit(Str("f"), noEdition, Str("Dravels"), edition).ok());
  EXPECT_EQ(edition, 1);
}

// Both checks throw before any audit decision, so an object that is not audited is refused too.
TEST(Audit, NeedsGenreAndName) {
  GenreEndPoint endPoint;
  int edition = 0;
  Ptr<Table> noGenre = makePtr<Table>(Str("Persistence"));
  noGenre->at(Str("Name"), 1) = Cell(Str("Today"));
  EXPECT_EQ(exceptionText([&] { endPoint.processAudit(Str("f"), noGenre, Str("Dravels"), edition).ignore(); }),
            "Genre details not found");
  Ptr<Table> noName = persistence("Prices");  // not audited, still refused
  noName->at(Str("Name"), 1) = Cell();
  EXPECT_EQ(exceptionText([&] { endPoint.processAudit(Str("f"), noName, Str("Dravels"), edition).ignore(); }),
            "No name specified for file save operation");
}
