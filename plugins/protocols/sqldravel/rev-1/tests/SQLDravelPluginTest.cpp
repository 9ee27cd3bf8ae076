// The nested-table protocol as the system uses it: the plug-ins loaded by the loader, behind a Stream, against
// the project's driver and its arena procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "stream/Stream.h"

namespace VX {
namespace {

using namespace odbctest;

// Item 0 of the index is its key, so reading starts at item 1; an index holding only its key gives
// an empty vector.
std::vector<std::string> column(Ptr<Table> const& t, char const* key) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < t->items(); ++i) out.push_back(text(at(t, key, i)).str());
  return out;
}

struct SQLDravelPlugin : ::testing::Test {
  static void SetUpTestSuite() { source(); }
  // gtest builds a new fixture, and so a new Stream, for each test.
  Stream stream{Str("Arena"), Str("VxTest"), Str("SQLDravel"), Str("Odbc"), 1, 1};

  // EXPECT rather than ASSERT lets a failed load report its text and still return, so callers
  // check the result for null themselves.
  Ptr<Table> load(Ptr<Table> const& attrs) {
    Ptr<Table> copy = attrs;
    Ptr<Table> result;
    Status status = stream.load(copy, result);
    EXPECT_TRUE(status.ok()) << status.text;
    return result;
  }
};

// Three nested levels, each with an attribute, holding a long text, a sum that is not exactly 0.3,
// quote characters, an error status and an empty cell, are saved under a two-level category path
// and read back.
TEST_F(SQLDravelPlugin, NestedTablesWithAttributesRoundTrip) {
  Ptr<Table> deepest = table({{Cell("z"), Cell(Str(std::string(800, 'z')))}}, "Deepest");
  deepest->setAttribute(Str("Level"), Cell(2.0)).ignore();
  // 0.1 + 0.2 differs from 0.3 in its last bits, so the exact comparison below shows the number
  // comes back unrounded.
  Ptr<Table> inner =
      table({{Cell("i"), Cell(deepest), Cell(0.1 + 0.2)}, {Cell("t"), Cell("0042"), Cell("it's")}}, "Inner");
  inner->setAttribute(Str("Note"), Cell(Str("n'1"))).ignore();
  // Row "e" holds only an empty cell, which is checked below to come back as an empty text.
  Ptr<Table> data = table({{Cell("k"), Cell(inner), Cell("v")},
                           {Cell("n"), Cell(7.0), Cell(Status(Str("bad"), Status::error, -1))},
                           {Cell("e"), Cell()}},
                          "Outer");
  data->setAttribute(Str("Owner"), Cell(Str("me"))).ignore();

  Ptr<Table> filter = categories({{"Shelf", Cell("A")}, {"Row", Cell("B")}});
  Status saved = stream.save(data, attributes(filter, "Books", "Tome"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> loaded = load(attributes(filter, "Books", "Tome"));
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded->name().str(), "Tome");
  EXPECT_EQ(text(at(loaded->getAttributes(), "Owner")).str(), "me");
  EXPECT_EQ(text(at(loaded, "k", 2)).str(), "v");
  EXPECT_EQ(at(loaded, "n", 1).isA(), NumericCell);
  // The error status is compared by its text form, not as a status.
  EXPECT_EQ(text(at(loaded, "n", 2)).str(), text(Cell(Status(Str("bad"), Status::error, -1))).str());
  EXPECT_EQ(at(loaded, "e", 1).isA(), StringCell);  // an empty cell comes back as an empty text
  EXPECT_EQ(text(at(loaded, "e", 1)).str(), "");
  Ptr<Table> innerBack;
  ASSERT_TRUE(at(loaded, "k", 1).get(innerBack).ok());
  EXPECT_EQ(innerBack->name().str(), "Inner");
  EXPECT_EQ(text(at(innerBack->getAttributes(), "Note")).str(), "n'1");
  double number = 0;
  at(innerBack, "i", 2).get(number).ignore();
  EXPECT_EQ(number, 0.1 + 0.2);
  EXPECT_EQ(at(innerBack, "t", 1).isA(), NumericCell);  // a number-like text comes back a number
  EXPECT_EQ(text(at(innerBack, "t", 2)).str(), "it's");
  Ptr<Table> deepestBack;
  ASSERT_TRUE(at(innerBack, "i", 1).get(deepestBack).ok());
  EXPECT_EQ(text(at(deepestBack, "z")).str(), std::string(800, 'z'));
  // The attribute saved as the number 2.0 comes back with the text "2".
  EXPECT_EQ(text(at(deepestBack->getAttributes(), "Level")).str(), "2");

  // Another category path is another object.
  Ptr<Table> missing;
  // Shelf "A" alone, without Row "B", is a different path, so the load finds no object there.
  Ptr<Table> other = attributes(categories({{"Shelf", Cell("A")}}), "Books", "Tome");
  EXPECT_EQ(stream.load(other, missing).text.str(), "No Dravel found");
}

// A key is found again by the text its rows are stored under: a number that needs all 17 digits keeps its
// index whole.
TEST_F(SQLDravelPlugin, ANumberKeyKeepsItsIndex) {
  // This value needs 17 significant digits; its shorter text would read back as a different double
  // and so as a different key.
  double const key = 0.1234567890123456789;
  Ptr<Table> data = table({{Cell(key), Cell("x"), Cell("y")}}, "Keyed");
  ASSERT_TRUE(stream.save(data, attributes(categories({}), "Keys", "Keyed")).ok());
  Ptr<Table> loaded = load(attributes(categories({}), "Keys", "Keyed"));
  ASSERT_FALSE(loaded.isNull());
  ASSERT_EQ(loaded->indices(), 1u);
  double back = 0;
  loaded->at(std::size_t(0), std::size_t(0)).get(back).ignore();
  EXPECT_EQ(back, key);
  // The index is looked up by the 17-digit text the key was stored under.
  EXPECT_EQ(column(loaded, "0.12345678901234568"), (std::vector<std::string>{"x", "y"}));
}

// A sheet range under an empty header row holds indices without keys, which a load would make one: its save is
// refused before anything reaches the database, and what was saved under its name before loads as it was (a
// save recorded, rows or none, would be the one a load reads). A range
// of one such index round trips.
TEST_F(SQLDravelPlugin, ATableWithoutKeysIsRefusedWithoutWriting) {
  // A single index without a key saves, since at most one such index is allowed.
  Ptr<Table> before = table({{Cell(), Cell(1.0), Cell("one")}}, "Range");
  Status saved = stream.save(before, attributes(categories({}), "Ranges", "Range"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  // Three keyless indices: the clash is found at index 1 against index 0, and the count then goes
  // on to index 2, giving 3 in the message.
  Ptr<Table> range = table({{Cell(), Cell(1.0)}, {Cell(), Cell("b")}, {Cell(), Cell(3.0)}}, "Range");
  EXPECT_EQ(stream.save(range, attributes(categories({}), "Ranges", "Range")).text.str(),
            "The table cannot be saved: 3 indices of table \"Range\" have no key (indices 0 and 1 the first of "
            "them), and a load finds an index by its key: a table saves at most one index without a key");
  // The earlier one-index table still loads, showing the refused save wrote nothing under the
  // name.
  Ptr<Table> loaded = load(attributes(categories({}), "Ranges", "Range"));
  ASSERT_FALSE(loaded.isNull());
  ASSERT_EQ(loaded->indices(), 1u);
  EXPECT_EQ(text(loaded->get(std::size_t(0), std::size_t(0))).str(), "");
  EXPECT_EQ(text(loaded->get(std::size_t(0), std::size_t(1))).str(), "1");
  EXPECT_EQ(text(loaded->get(std::size_t(0), std::size_t(2))).str(), "one");
}

// A value as the row before's is that row's cell again while it is short, at most 128 bytes at three a unit (42
// units), as the file readers share texts: a longer one is read apart at each row, so that what the loaded table
// holds weighs what a save of it writes.
TEST_F(SQLDravelPlugin, ARepeatedValueIsSharedOnlyWhileShort) {
  std::string const euro = "\xE2\x82\xAC";  // three bytes, one unit
  auto repeated = [](std::string const& unit, std::size_t units) {
    std::string text;
    for (std::size_t k = 0; k < units; ++k) text += unit;
    return text;
  };
  // The limits trace as follows: 42 "x" units are 42 bytes and 42 euro units are 126 bytes, both
  // shared; 43 units of either, with 43 bytes or 129 bytes, and 2000 bytes are read apart.
  struct Case {
    std::string value;
    bool shared;
  } const cases[] = {{repeated("x", 42), true},
                     {repeated(euro, 42), true},
                     {repeated("x", 43), false},
                     {repeated(euro, 43), false},
                     {repeated("x", 2000), false}};
  std::size_t const rows = 20;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value.size());
    Ptr<Table> data = makePtr<Table>(Str("Shared"));
    // Touching item 0 creates the index keyed "s" before items 1 to 20 are filled.
    data->at(Str("s"), 0);
    for (std::size_t i = 1; i <= rows; ++i) data->at(Str("s"), i) = Cell::ofText(Str(c.value));
    Status saved = stream.save(data, attributes(categories({}), "Shares", "Shared"));
    ASSERT_TRUE(saved.ok()) << saved.text;
    Ptr<Table> loaded = load(attributes(categories({}), "Shares", "Shared"));
    ASSERT_FALSE(loaded.isNull());
    // Cells are collected by the object they point to, so a shared value gives one entry and an
    // unshared one gives one entry per row.
    std::set<CellImplementation const*> objects;
    for (std::size_t i = 1; i <= rows; ++i) {
      Cell const& cell = at(loaded, "s", i);
      EXPECT_EQ(text(cell).str(), c.value);
      objects.insert(cell.object());
    }
    EXPECT_EQ(objects.size(), c.shared ? 1u : rows);
  }
}

TEST_F(SQLDravelPlugin, AuditedGenreKeepsEditionsAndReadsTheLatest) {
  // The genre's attributes: an object of type Attributes named after the genre, holding "Persistence".
  Ptr<Table> genreAttributes = persistence(categories({}), "Ledger", "Ledger", true);
  // The genre's attributes object is named after the genre and saved with type "Attributes".
  Ptr<Table> holder = makePtr<Table>(Str("Ledger"));
  holder->at(Str("Persistence"), 1) = Cell(genreAttributes);
  Status saved = stream.save(holder, attributes(categories({}), "Ledger", "Ledger", "Attributes"));
  ASSERT_TRUE(saved.ok()) << saved.text;

  Ptr<Table> filter = categories({{"Year", Cell(2024.0)}});
  // Two saves under the same name and path give two editions, 1 then 2.
  for (double value : {1.0, 2.0}) {
    Ptr<Table> data = table({{Cell("v"), Cell(value)}}, "Book");
    ASSERT_TRUE(stream.save(data, attributes(filter, "Ledger", "Book")).ok());
  }
  // A plain load reads the latest edition, while the load asking for edition 1 reads the first.
  EXPECT_EQ(text(at(load(attributes(filter, "Ledger", "Book")), "v")).str(), "2");
  EXPECT_EQ(text(at(load(attributes(filter, "Ledger", "Book", "Dravels", false, 1)), "v")).str(), "1");

  Ptr<Table> editions;
  ASSERT_TRUE(stream
                  .listObjects(Str("Ledger"), {}, {}, attributes(filter, "Ledger", "Book", "Editions"), editions,
                               Str("Editions"))
                  .ok());
  // Editions are listed as name, dot and edition number.
  EXPECT_EQ(column(editions, "DravelId"), (std::vector<std::string>{"Book.1", "Book.2"}));

  Ptr<Table> refused = table({{Cell("v"), Cell(3.0)}}, "Book");
  // Saving with type "Editions" throws instead of returning a status.
  EXPECT_THROW(stream.save(refused, attributes(filter, "Ledger", "Book", "Editions")), Except);
}

// Genre, category, name, keys and cells holding the quoting characters come back as saved, and a save under such
// names touches no other object.
TEST_F(SQLDravelPlugin, HostileNamesAndValuesRoundTrip) {
  // The genre, category key, category value and names below all hold brackets, single quotes or a
  // backslash.
  char const* genre = "G]e'n [re]";
  Ptr<Table> filter = categories({{"Sh]elf'", Cell("A'] \\ ''")}, {"Row", Cell("'x'")}});
  Ptr<Table> keep = table({{Cell("v"), Cell("kept")}}, "Keep");
  // A neighbour object saved first under the same genre and path must still read "kept" after the
  // second save.
  ASSERT_TRUE(stream.save(keep, attributes(filter, genre, "other'")).ok());
  // One value is shaped like an extra statement; it must come back as the same text and list no
  // genre.
  Ptr<Table> data =
      table({{Cell("k]'"), Cell("'quoted'"), Cell("'"), Cell("''"), Cell("'); exec [Arena]..VX_GetGenres --")},
             {Cell("[n]"), Cell("]]"), Cell("a'', 'b")}},
            "'Name'");
  Status saved = stream.save(data, attributes(filter, genre, "T'o]me"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> loaded = load(attributes(filter, genre, "T'o]me"));
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded->name().str(), "T'o]me");
  EXPECT_EQ(column(loaded, "k]'"),
            (std::vector<std::string>{"'quoted'", "'", "''", "'); exec [Arena]..VX_GetGenres --"}));
  EXPECT_EQ(text(at(loaded, "[n]", 1)).str(), "]]");
  EXPECT_EQ(text(at(loaded, "[n]", 2)).str(), "a'', 'b");
  EXPECT_EQ(text(at(load(attributes(filter, genre, "other'")), "v")).str(), "kept");
  Ptr<Table> objects;
  // Only the two names are compared; they are sorted first, since the listing order is not checked
  // here.
  ASSERT_TRUE(stream.listObjects(Str(genre), {}, {}, attributes(filter, genre, "x"), objects, Str()).ok());
  auto names = column(objects, "DravelId");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"T'o]me", "other'"}));
}

// Genres, categories and tables whose names read as numbers are listed as given: "007" is not the number 7.
TEST_F(SQLDravelPlugin, NamesThatReadAsNumbersAreListedAsGiven) {
  // Every name reads as a number: "007" and "12" as 7 and 12, "1.50" as 1.5 and "1E2" as 100.
  std::vector<std::string> const names = {"007", "1.50", "12", "1E2"};
  for (std::string const& name : names) {
    Ptr<Table> data = table({{Cell("a"), Cell(1.0)}}, name.c_str());
    // Each table is saved under genre "007" at Shelf "0012", and again under its own name as genre
    // at path "12" then the name.
    ASSERT_TRUE(
        stream.save(data, attributes(categories({{"Shelf", Cell::ofText(Str("0012"))}}), "007", name.c_str())).ok());
    ASSERT_TRUE(
        stream
            .save(data, attributes(categories({{"Shelf", Cell::ofText(Str("12"))}, {"Row", Cell::ofText(Str(name))}}),
                                   name.c_str(), "x"))
            .ok());
  }
  Ptr<Table> genres;
  ASSERT_TRUE(stream.listGenres(genres).ok());
  std::vector<std::string> all = listedNames(genres, "Genre");
  for (std::string const& name : names) EXPECT_EQ(std::count(all.begin(), all.end(), name), 1) << name;
  // No genre "7" may appear, which would mean "007" had been read as a number.
  EXPECT_EQ(std::count(all.begin(), all.end(), "7"), 0);

  Ptr<Table> top;
  ASSERT_TRUE(stream.listCategories(Str("007"), {}, {}, top, Str("Dravels")).ok());
  // Genre "007" gets "0012" from the first saves and "12" from the second save of the name "007";
  // both are kept though they are numerically equal.
  EXPECT_EQ(listedNames(top, "Categories"), (std::vector<std::string>{"0012", "12"}));
  for (std::string const& name : names) {
    Ptr<Table> below;
    ASSERT_TRUE(stream.listCategories(Str(name), {Str("12")}, {}, below, Str("Dravels")).ok());
    EXPECT_EQ(listedNames(below, "Categories"), (std::vector<std::string>{name}));
  }
  Ptr<Table> objects;
  ASSERT_TRUE(stream
                  .listObjects(Str("007"), {}, {},
                               attributes(categories({{"Shelf", Cell::ofText(Str("0012"))}}), "007", "x"), objects,
                               Str())
                  .ok());
  // The objects under "007" and "0012" are all four names, compared in the order they were saved.
  EXPECT_EQ(listedNames(objects, "DravelId"), names);
}

TEST_F(SQLDravelPlugin, ListingsThroughTheProcedures) {
  // The saves give three objects in genre "Library", at A\B, A\C and X\Y.
  for (auto const& [name, shelf, row] : {std::tuple{"One", "A", "B"}, {"Two", "A", "C"}, {"Three", "X", "Y"}}) {
    Ptr<Table> data = table({{Cell("a"), Cell(1.0)}}, name);
    ASSERT_TRUE(
        stream.save(data, attributes(categories({{"Shelf", Cell(shelf)}, {"Row", Cell(row)}}), "Library", name)).ok());
  }
  Ptr<Table> genres;
  ASSERT_TRUE(stream.listGenres(genres).ok());
  auto names = column(genres, "Genre");
  EXPECT_NE(std::find(names.begin(), names.end(), "Library"), names.end());

  Ptr<Table> top;
  ASSERT_TRUE(stream.listCategories(Str("Library"), {}, {}, top, Str("Dravels")).ok());
  // Shelf "A" holds two objects but is listed once, since getCategories drops repeats.
  EXPECT_EQ(column(top, "Categories"), (std::vector<std::string>{"A", "X"}));
  Ptr<Table> below;
  ASSERT_TRUE(stream.listCategories(Str("Library"), {Str("A")}, {}, below, Str("Dravels")).ok());
  EXPECT_EQ(column(below, "Categories"), (std::vector<std::string>{"B", "C"}));

  Ptr<Table> objects;
  ASSERT_TRUE(stream
                  .listObjects(Str("Library"), {}, {},
                               attributes(categories({{"Shelf", Cell("A")}, {"Row", Cell("C")}}), "Library", "x"),
                               objects, Str())
                  .ok());
  // Only "Two" lies at A\C.
  EXPECT_EQ(column(objects, "DravelId"), (std::vector<std::string>{"Two"}));

  // Each item of this table is one role change: the role, the action and the role it replaces.
  Ptr<Table> roles = makePtr<Table>(Str("Roles"));
  roles->at(Str("Role"), 1) = Cell(Str("Reader"));
  roles->at(Str("Action"), 1) = Cell(Str("Add"));
  roles->at(Str("Prior Role"), 1) = Cell(Str(""));
  ASSERT_TRUE(stream.setUserRole(Str("ann"), Str("Library"), Str(""), roles).ok());
  Ptr<Table> users;
  ASSERT_TRUE(stream.listArenaUsers(Str(""), Str(""), Str("Library"), users).ok());
  EXPECT_EQ(column(users, "User"), (std::vector<std::string>{"ann"}));
  EXPECT_EQ(column(users, "Role"), (std::vector<std::string>{"Reader"}));
  roles->at(Str("Role"), 1) = Cell(Str(""));
  // An empty role is refused by the procedure with the reason "No role given", and the empty role
  // leaves two spaces in the message.
  EXPECT_EQ(stream.setUserRole(Str("ann"), Str("Library"), Str(""), roles).text.str(),
            "Failed to update user ann for role  in genre Library No role given");

  Ptr<Table> properties;
  ASSERT_TRUE(stream.arenaProperties(properties).ok());
  Ptr<Table> security;
  ASSERT_TRUE(at(properties, "Security").get(security).ok());
  // The arena's properties hold a "Security" table, and its "Enabled" item reads "1".
  EXPECT_EQ(text(at(security, "Enabled")).str(), "1");
}

}  // namespace
}  // namespace VX
