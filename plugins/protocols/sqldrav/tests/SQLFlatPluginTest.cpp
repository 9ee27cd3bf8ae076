// The single-table protocol as the system uses it: the plug-ins loaded by the loader, behind a Stream, against
// the project's driver through the driver manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "environment/Inventory.h"
#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "stream/Stream.h"

namespace VX {
namespace {

using namespace odbctest;

// The fixture shared by the flat-protocol tests creates [Arena]..[Cities] once for the suite, and
// each test gets a fresh Stream through SQLFlat and the Odbc end point. Tests share the Cities
// rows, so each uses its own city to stay out of the others' slices.
struct SQLFlatPlugin : ::testing::Test {
  // The genre table has an nvarchar(50) column, an int, a float and an nvarchar(max), so each kind
  // of cell is tested.
  static void SetUpTestSuite() {
    source();
    source().run(
        "create table [Arena]..[Cities] ([City] nvarchar(50), [Year] int, [Size] float, [Note] nvarchar(max))");
  }
  Stream stream{Str("Arena"), Str("VxTest"), Str("SQLFlat"), Str("Odbc"), 1, 1};

  // The Size values test an exact float round trip (0.1 + 0.2 is not 0.3) and a large exponent;
  // the Note values test a 700-byte text and one that holds a quote.
  Ptr<Table> london() {
    return table({{Cell("City"), Cell("London"), Cell("London")},
                  {Cell("Year"), Cell(2019.0), Cell(2020.0)},
                  {Cell("Size"), Cell(0.1 + 0.2), Cell(1e20)},
                  {Cell("Note"), Cell(Str(std::string(700, 'n'))), Cell("it's")}},
                 "London");
  }
  // A failed load counts as a non-fatal test failure, and the function still returns whatever
  // result holds.
  Ptr<Table> load(char const* name, Ptr<Table> filter, char const* genre = "Cities") {
    Ptr<Table> attrs = attributes(filter, genre, name);
    Ptr<Table> result;
    Status status = stream.load(attrs, result);
    EXPECT_TRUE(status.ok()) << status.text;
    return result;
  }
};

TEST_F(SQLFlatPlugin, SaveAndLoadASliceOfTheGenreTable) {
  // This Paris row is inserted outside the protocol and lies outside London's slice, so the London
  // saves must leave it in place.
  source().run("insert into [Arena]..[Cities] ([City], [Year]) values ('Paris', 2020)");
  Ptr<Table> filter = categories({{"City", Cell("London")}});
  Ptr<Table> data = london();
  Status saved = stream.save(data, attributes(filter, "Cities", "London[City]"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  // Saving again replaces the slice rather than adding to it.
  ASSERT_TRUE(stream.save(data, attributes(filter, "Cities", "London[City]")).ok());

  Ptr<Table> loaded = load("London[City]", filter);
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded->name().str(), "SQLReadTable");
  // Three items are the header and the two London rows: the second save replaced the first, and
  // Paris is outside the slice.
  ASSERT_EQ(loaded->items(), 3u);
  double size = 0;
  at(loaded, "Size", 1).get(size).ignore();
  // Exact equality shows that the float column keeps every bit of 0.1 + 0.2 through the save and
  // the load.
  EXPECT_EQ(size, 0.1 + 0.2);
  at(loaded, "Size", 2).get(size).ignore();
  EXPECT_EQ(size, 1e20);
  EXPECT_EQ(text(at(loaded, "Note", 1)).str(), std::string(700, 'n'));
  EXPECT_EQ(text(at(loaded, "Note", 2)).str(), "it's");
  // The int column comes back as a number, not as text.
  EXPECT_EQ(at(loaded, "Year", 2).isA(), NumericCell);

  // A numeric category selects as stored: only the 2020 row.
  Ptr<Table> year = load("London[City]", categories({{"City", Cell("London")}, {"Year", Cell(2020.0)}}));
  // Two items are the header and the 2020 row.
  EXPECT_EQ(year->items(), 2u);
  // With empty categories, the object name Paris[City] alone selects the Paris row inserted
  // directly.
  Ptr<Table> paris = load("Paris[City]", categories({}));
  EXPECT_EQ(paris->items(), 2u);
}

TEST_F(SQLFlatPlugin, ASaveOfSeveralBatchesStoresEachRowOnce) {
  source().run("create table [Arena]..[Counts] ([Group] nvarchar(10), [N] int)");
  source().run("insert into [Arena]..[Counts] ([Group], [N]) values ('other', 1)");
  // Only the headers are given here; rows 1 to 9001 are filled below with group "big" and N equal
  // to the row number.
  Ptr<Table> data = table({{Cell("Group")}, {Cell("N")}});
  std::size_t const rows = 9001;  // the keys and 9000 rows: two batches
  for (std::size_t i = 1; i <= rows; ++i) {
    data->at(std::size_t(0), i, Cell("big"));
    data->at(std::size_t(1), i, Cell(double(i)));
  }
  Ptr<Table> filter = categories({{"Group", Cell("big")}});
  // A first save that the second must replace.
  Ptr<Table> earlier = table({{Cell("Group"), Cell("big")}, {Cell("N"), Cell(-1.0)}});
  // If the second save did not delete this N = -1 row, the sum below would come out one short.
  ASSERT_TRUE(stream.save(earlier, attributes(filter, "Counts", "big[Group]")).ok());
  Status saved = stream.save(data, attributes(filter, "Counts", "big[Group]"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> loaded = load("big[Group]", filter, "Counts");
  // rows + 1 items are the header plus each row exactly once.
  ASSERT_EQ(loaded->items(), rows + 1);
  double sum = 0;
  for (std::size_t i = 1; i <= rows; ++i) {
    double n = 0;
    at(loaded, "N", i).get(n).ignore();
    sum += n;
  }
  // N runs from 1 to 9001, so its sum is 9001 × 9002 / 2 = 40,513,501; a row lost or sent twice
  // changes it.
  EXPECT_EQ(sum, double(rows) * double(rows + 1) / 2);
  // The "other" row lies outside the slice and survives, which gives the header plus one row.
  EXPECT_EQ(load("other[Group]", categories({}), "Counts")->items(), 2u);
}

// The second save names a column the genre lacks and fails; the earlier Rome row must survive, so
// the slice is not lost when the insert fails.
TEST_F(SQLFlatPlugin, AFailedInsertLeavesTheStoredRows) {
  Ptr<Table> filter = categories({{"City", Cell("Rome")}});
  Ptr<Table> data = table({{Cell("City"), Cell("Rome")}, {Cell("Year"), Cell(2001.0)}});
  ASSERT_TRUE(stream.save(data, attributes(filter, "Cities", "Rome[City]")).ok());
  Ptr<Table> bad = table({{Cell("City"), Cell("Rome")}, {Cell("Nope"), Cell(1.0)}});
  EXPECT_FALSE(stream.save(bad, attributes(filter, "Cities", "Rome[City]")).ok());
  Ptr<Table> loaded = load("Rome[City]", filter);
  ASSERT_EQ(loaded->items(), 2u);
  // The stored int reads back as "2001", with no decimals.
  EXPECT_EQ(text(at(loaded, "Year", 1)).str(), "2001");
}

TEST_F(SQLFlatPlugin, ASaveOutsideItsCategoriesIsRefusedAndKeepsTheSlice) {
  Ptr<Table> filter = categories({{"City", Cell("Lima")}});
  Ptr<Table> data = table({{Cell("City"), Cell("Lima")}, {Cell("Year"), Cell(2001.0)}});
  ASSERT_TRUE(stream.save(data, attributes(filter, "Cities", "Lima[City]")).ok());
  // Stored, these rows would be out of reach of the next save's delete and pile up.
  Ptr<Table> noCity = table({{Cell("Year"), Cell(2002.0)}});
  // The refusal names the missing column and gives the category in value[column] form.
  EXPECT_EQ(stream.save(noCity, attributes(filter, "Cities", "Lima[City]")).text.str(),
            "Table has no column City for the category Lima[City]");
  Ptr<Table> other = table({{Cell("City"), Cell("Quito")}, {Cell("Year"), Cell(2003.0)}});
  // Row 1 is the first data row, and the message quotes both the held value and the wanted value.
  EXPECT_EQ(stream.save(other, attributes(filter, "Cities", "Lima[City]")).text.str(),
            "Row 1 holds 'Quito' in column City, not the category's value 'Lima'");
  Ptr<Table> loaded = load("Lima[City]", filter);
  // Lima's slice still holds only the first save's single row.
  ASSERT_EQ(loaded->items(), 2u);
  EXPECT_EQ(text(at(loaded, "Year", 1)).str(), "2001");
  // Fewer than two items means that no Quito row reached the table.
  EXPECT_LT(load("Quito[City]", categories({}))->items(), 2u);
}

TEST_F(SQLFlatPlugin, Listings) {
  Ptr<Table> filter = categories({{"City", Cell("Oslo")}});
  Ptr<Table> data = table({{Cell("City"), Cell("Oslo"), Cell("Oslo")}, {Cell("Year"), Cell(1990.0), Cell(1991.0)}});
  ASSERT_TRUE(stream.save(data, attributes(filter, "Cities", "Oslo[City]")).ok());

  Ptr<Table> genres;
  // listGenres lists the tables under "name", and Cities must be among them.
  ASSERT_TRUE(stream.listGenres(genres).ok());
  bool found = false;
  for (std::size_t i = 1; i < genres->items(); ++i) found = found || text(at(genres, "name", i)) == Str("Cities");
  EXPECT_TRUE(found);

  Ptr<Table> years;
  // With City fixed to Oslo and Year left empty, the listing holds the Year values found, in
  // value[column] form such as 1990[Year].
  ASSERT_TRUE(
      stream.listCategories(Str("Cities"), {Str("Oslo"), Str()}, {Str("City"), Str("Year")}, years, Str()).ok());
  EXPECT_EQ(years->name().str(), "Categories");
  std::vector<std::string> values;
  for (std::size_t i = 1; i < years->items(); ++i) values.push_back(text(at(years, "Categories", i)).str());
  EXPECT_NE(std::find(values.begin(), values.end(), "1990[Year]"), values.end());

  Ptr<Table> columns;
  // With only City given, the listing instead holds the remaining columns in [column] form and in
  // the table's order.
  ASSERT_TRUE(stream.listCategories(Str("Cities"), {Str("Oslo")}, {Str("City")}, columns, Str()).ok());
  values.clear();
  for (std::size_t i = 1; i < columns->items(); ++i) values.push_back(text(at(columns, "Categories", i)).str());
  EXPECT_EQ(values, (std::vector<std::string>{"[Year]", "[Size]", "[Note]"}));

  Ptr<Table> objects;
  // Under the category City = Oslo one object is listed, named by its category value; with no
  // categories the genre itself is listed, as [Cities].
  ASSERT_TRUE(stream.listObjects(Str("Cities"), {}, {}, attributes(filter, "Cities", "x"), objects, Str()).ok());
  ASSERT_EQ(objects->items(), 2u);
  EXPECT_EQ(text(at(objects, "DravelId", 1)).str(), "Oslo[City]");
  ASSERT_TRUE(
      stream.listObjects(Str("Cities"), {}, {}, attributes(categories({}), "Cities", "x"), objects, Str()).ok());
  ASSERT_EQ(objects->items(), 2u);
  EXPECT_EQ(text(at(objects, "DravelId", 1)).str(), "[Cities]");
  // An empty genre lists no objects, which leaves only the header item.
  source().run("create table [Arena]..[Empty] ([A] int)");
  Ptr<Table> none;
  ASSERT_TRUE(stream.listObjects(Str("Empty"), {}, {}, attributes(categories({}), "Empty", "x"), none, Str()).ok());
  EXPECT_EQ(none->items(), 1u);

  Ptr<Table> users;
  // Listing arena users is refused with a fixed message, and the arena properties report security
  // as disabled.
  EXPECT_EQ(stream.listArenaUsers(Str(), Str(), Str(), users).text.str(), "Security model not implemented");
  Ptr<Table> properties;
  ASSERT_TRUE(stream.arenaProperties(properties).ok());
  Ptr<Table> security;
  ASSERT_TRUE(at(properties, "Security").get(security).ok());
  EXPECT_EQ(text(at(security, "Enabled")).str(), "0");
  Ptr<Table> classes;
  // Protocol Classes must list both SQLFlat and SQLDravel.
  ASSERT_TRUE(at(properties, "Protocol Classes").get(classes).ok());
  values.clear();
  for (std::size_t i = 1; i < classes->items(); ++i) values.push_back(text(at(classes, "Protocols", i)).str());
  EXPECT_NE(std::find(values.begin(), values.end(), "SQLFlat"), values.end());
  EXPECT_NE(std::find(values.begin(), values.end(), "SQLDravel"), values.end());
}

// Tables and category values whose names read as numbers are listed as given: "007" is not the number 7.
TEST_F(SQLFlatPlugin, NamesThatReadAsNumbersAreListedAsGiven) {
  // Each name gets a table of its own, but every save below goes to the genre 007. That table ends
  // with four rows, and the others only need to be listed.
  std::vector<std::string> const names = {"007", "1.50", "12", "1E2"};
  for (std::string const& name : names) source().run("create table [Arena]..[" + name + "] ([Code] nvarchar(9))");
  for (std::string const& name : names) {
    Ptr<Table> data = table({{Cell("Code"), Cell::ofText(Str(name))}});
    std::string object = name + "[Code]";
    ASSERT_TRUE(
        stream.save(data, attributes(categories({{"Code", Cell::ofText(Str(name))}}), "007", object.c_str())).ok());
  }
  Ptr<Table> genres;
  ASSERT_TRUE(stream.listGenres(genres).ok());
  std::vector<std::string> tables = listedNames(genres, "name");
  for (std::string const& name : names) EXPECT_EQ(std::count(tables.begin(), tables.end(), name), 1) << name;
  // No table is listed as "7", as it would be if "007" were read as a number.
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "7"), 0);

  std::vector<std::string> const objects = {"007[Code]", "1.50[Code]", "12[Code]", "1E2[Code]"};
  Ptr<Table> values;
  ASSERT_TRUE(stream.listCategories(Str("007"), {Str()}, {Str("Code")}, values, Str()).ok());
  // The values come back as saved: "1.50" and not 1.5, "1E2" and not 100.
  EXPECT_EQ(listedNames(values, "Categories"), objects);
  Ptr<Table> found;
  // With an empty Code value as the category, all four rows of the genre are listed.
  ASSERT_TRUE(
      stream.listObjects(Str("007"), {}, {}, attributes(categories({{"Code", Cell("")}}), "007", "x"), found, Str())
          .ok());
  EXPECT_EQ(listedNames(found, "DravelId"), objects);
}

// Names and values that hold the quoting characters reach the database as data: every cell comes back as saved
// and rows outside the slice stay.
TEST_F(SQLFlatPlugin, HostileNamesAndValuesRoundTrip) {
  // The table and column names hold "]" and "'", written here in bracketed form with "]" doubled;
  // the inserted "Other" row must survive the slice's save.
  source().run("create table [Arena]..[Od]]d'Genre] ([Ci'ty] nvarchar(50), [No]]te'] nvarchar(max))");
  source().run("insert into [Arena]..[Od]]d'Genre] ([Ci'ty], [No]]te']) values ('Other', 'keep')");
  Stream odd{Str("Arena"), Str("VxTest"), Str("SQLFlat"), Str("Odbc"), 1, 1};
  // The city holds a quote, a bracket and a doubled quote, and it is both the category value and
  // each row's value.
  char const* city = "O'B]r ''";
  Ptr<Table> filter = categories({{"Ci'ty", Cell(city)}});
  // Each note holds quoting characters: a lone or doubled quote, text that closes a literal and
  // goes on as a statement, and a bracketed name.
  std::vector<std::string> notes = {"'quoted'", "'",     "''", "); delete from [Arena]..[Od]]d'Genre] --",
                                    "a'', 'b",  "[Note]"};
  Ptr<Table> data = makePtr<Table>(Str("T"));
  // Touching item 0 under each raw name creates the column before the rows are set; quoting the
  // name is left to the protocol.
  data->at(Str("Ci'ty"), 0);
  data->at(Str("No]te'"), 0);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    data->at(Str("Ci'ty"), i + 1) = Cell(Str(city));
    data->at(Str("No]te'"), i + 1) = Cell(Str(notes[i]));
  }
  std::string name = std::string(city) + "[Ci'ty]";
  Status saved = odd.save(data, attributes(filter, "Od]d'Genre", name.c_str()));
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> attrs = attributes(filter, "Od]d'Genre", name.c_str());
  Ptr<Table> loaded;
  Status status = odd.load(attrs, loaded);
  ASSERT_TRUE(status.ok()) << status.text;
  // One item per note plus the header shows that every note came back as a row of its own.
  ASSERT_EQ(loaded->items(), notes.size() + 1);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(text(at(loaded, "Ci'ty", i + 1)).str(), city);
    EXPECT_EQ(text(at(loaded, "No]te'", i + 1)).str(), notes[i]);
  }
  Ptr<Table> other;
  Ptr<Table> otherAttrs = attributes(categories({}), "Od]d'Genre", "Other[Ci'ty]");
  ASSERT_TRUE(odd.load(otherAttrs, other).ok());
  ASSERT_EQ(other->items(), 2u);
  // The row outside the slice keeps its note.
  EXPECT_EQ(text(at(other, "No]te'")).str(), "keep");
}

// Keys name the genre's columns as the database matches names, without case. Two keys that name one column would
// store one index and drop the other: refused before anything is deleted, naming them. Keys the genre has no
// column for, empty ones too, the database refuses itself. Either way the genre stays as it was.
TEST_F(SQLFlatPlugin, KeysThatNameNoColumnOrOneTwiceAreRefusedAndKeepTheGenre) {
  // One "old" row is present before the cases, and every refused case must leave it as the genre's
  // only row.
  source().run("create table [Arena]..[Keys] ([A] nvarchar(50), [B] nvarchar(50), [C] nvarchar(50))");
  source().run("insert into [Arena]..[Keys] ([A], [B], [C]) values ('old', 'old', 'old')");
  struct Case {
    char const* what;
    Ptr<Table> data;
    char const* refusal;  // how the refusal starts; null: saved
  } cases[] = {
      {"no keys", table({{Cell(""), Cell("1")}, {Cell(""), Cell("2")}, {Cell(""), Cell("3")}}),
       "[vx][SQLite]An object or column name is missing or empty"},
      {"one key twice", table({{Cell("A"), Cell("1")}, {Cell("A"), Cell("2")}}),
       "The table cannot be saved: the keys of indices 0 ('A') and 1 ('A') name one column"},
      {"one key in two cases", table({{Cell("a"), Cell("1")}, {Cell("B"), Cell("2")}, {Cell("A"), Cell("3")}}),
       "The table cannot be saved: the keys of indices 0 ('a') and 2 ('A') name one column"},
      {"a key of no column", table({{Cell("A"), Cell("1")}, {Cell("Z"), Cell("2")}}),
       "[vx][SQLite]Invalid column name 'Z'."},
  };
  // After each refused save, the genre still holds the old row and no row with A = 1.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without categories a save replaces every row of the genre.
    Status status = stream.save(c.data, attributes(categories({}), "Keys", "1[A]"));
    // rfind with position 0 returns 0 only when the status text starts with the expected refusal.
    EXPECT_EQ(status.text.str().rfind(c.refusal, 0), 0u) << status.text;
    EXPECT_EQ(load("old[A]", categories({}), "Keys")->items(), 2u);
    EXPECT_EQ(load("1[A]", categories({}), "Keys")->items(), 1u);
  }
  // Keys that differ from the columns' names only in case store each index in its column.
  Ptr<Table> data = table({{Cell("a"), Cell("1")}, {Cell("c"), Cell("3")}, {Cell("b"), Cell("2")}});
  Status saved = stream.save(data, attributes(categories({}), "Keys", "1[A]"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> back = load("1[A]", categories({}), "Keys");
  ASSERT_EQ(back->items(), 2u);
  // Each value sits in its own column, and the old row is gone, since a save without categories
  // replaces the whole genre.
  EXPECT_EQ(text(at(back, "B")).str(), "2");
  EXPECT_EQ(text(at(back, "C")).str(), "3");
  EXPECT_EQ(load("old[A]", categories({}), "Keys")->items(), 1u);
}

// A stream on an arena that does not exist fails check with a message naming the arena and the
// server.
TEST_F(SQLFlatPlugin, ArenaCheck) {
  EXPECT_TRUE(stream.check().ok());
  Stream unknown(Str("No'Where"), Str("VxTest"), Str("SQLFlat"), Str("Odbc"), 1, 1);
  EXPECT_EQ(unknown.check().text.str(), "Unable to find Arena No'Where on server VxTest");
}

// A copy of a loaded table shares its cells; they are the core's, so the copy outlives the plug-ins that loaded
// it (a store flushed and its plug-ins unloaded while lookup data still holds the copy). Last in the program: it
// unloads the plug-ins.
TEST(SQLFlatPluginUnload, ACopyOfALoadedTableOutlivesThePlugins) {
  source().run("create table [Arena]..[Towns] ([Town] nvarchar(50), [Note] nvarchar(max))");
  Ptr<Table> filter = categories({{"Town", Cell("Rome")}});
  Ptr<Table> copy;
  {
    // This Stream lives only inside the block, so it is gone before the plug-ins are unloaded.
    Stream stream{Str("Arena"), Str("VxTest"), Str("SQLFlat"), Str("Odbc"), 1, 1};
    Ptr<Table> data = table({{Cell("Town"), Cell("Rome")}, {Cell("Note"), Cell("it's")}}, "Rome");
    ASSERT_TRUE(stream.save(data, attributes(filter, "Towns", "Rome[Town]")).ok());
    Ptr<Table> place = attributes(filter, "Towns", "Rome[Town]"), loaded;
    ASSERT_TRUE(stream.load(place, loaded).ok());
    copy = loaded->clone();
  }
  // After the unload, reading the copy below must not reach the plug-ins' code.
  ASSERT_TRUE(Inventory::unload(Str(), 0).ok());
  // The copy's item 0 still holds the header text.
  EXPECT_EQ(text(at(copy, "Town", 0)).str(), "Town");
  EXPECT_EQ(text(at(copy, "Note", 1)).str(), "it's");
  copy.reset();  // the cells go through the core's code
}

}  // namespace
}  // namespace VX
