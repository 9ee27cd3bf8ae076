/*
 * Tests the ODBC end point against a test data source: failed connections and unknown arenas,
 * copies, the latest edition, reading query results, writing through a sink, and saving through a
 * recording protocol. The fixture's SetUp calls source() first, so the data source "VxTest" and
 * its database Arena exist before any ODBC call. Save tests register the recording protocol for
 * their own scope and clear the shared recorded object first. They can then compare the exact
 * order of calls the end point hands the protocol.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcFixture.h"
#include "table/Except.h"

namespace VX {
namespace {

using namespace odbctest;

// Every test starts here, so the static data source is built before the test's first ODBC call.
struct SQLEndPointTest : ::testing::Test {
  void SetUp() override { source(); }
};

TEST_F(SQLEndPointTest, UnreachableSourceGivesTheDriversMessagesAndTriesAgain) {
  // The root "NoFolder" is a data source that the driver refuses, so every call on this end point
  // fails at connect.
  OpenEndPoint endPoint(Str("Arena"), Str("NoFolder"));
  Status first = endPoint.connect(Str("NoFolder"), Str("Arena"));
  ASSERT_FALSE(first.ok());
  std::string message = first.text.str();
  EXPECT_NE(message.find("names no database folder"), std::string::npos) << message;
  // After the driver's messages, the status ends with the end point's own line, introduced by a
  // newline and a space.
  std::string tail = "\n Failed to connect to server NoFolder";
  // Guards the substr below, which would throw if the message were shorter than the tail.
  ASSERT_GE(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
  // Both handles were released: the next call connects afresh and fails the same way.
  EXPECT_EQ(endPoint.connect(Str("NoFolder"), Str("Arena")).text.str(), message);
  // A sink cannot be made without a connection: createSink throws, and its report carries the same
  // text, an error state, code -1 and the file "sqlendpoint".
  try {
    Ptr<Table> none;
    endPoint.createSink(Str("NoFolder"), Str("Arena"), Str(), none, Str());
    // Reached only if createSink returned instead of throwing.
    FAIL();
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text.str(), message);
    EXPECT_EQ(e.report.state, Status::error);
    EXPECT_EQ(e.report.code, -1);
    EXPECT_EQ(e.report.file.str(), "sqlendpoint");
  }
}

// The quote in O'Brien must reach the server as part of the name, not end a literal in the
// statement.
TEST_F(SQLEndPointTest, ArenaNameIsALiteralAndAnUnknownArenaIsCheckedOnce) {
  OpenEndPoint endPoint(Str("O'Brien"));
  Status status = endPoint.connect(Str("VxTest"), Str("O'Brien"));
  // The first connect checks the arena and reports that it is missing, yet the connection stays
  // open.
  EXPECT_EQ(status.text.str(), "Unable to find Arena O'Brien on server VxTest");
  // Still connected: no second check.
  EXPECT_TRUE(endPoint.connect(Str("VxTest"), Str("O'Brien")).ok());
  // checkArena on a connected end point answers OK unchecked and disconnects.
  EXPECT_TRUE(endPoint.checkArena().ok());
  // The first checkArena dropped the connection, so this one checks for real and finds no arena.
  EXPECT_FALSE(endPoint.checkArena().ok());

  // Once the database exists, a fresh end point's check succeeds.
  source().createDatabase("O'Brien");
  OpenEndPoint known(Str("O'Brien"));
  EXPECT_TRUE(known.checkArena().ok());
  EXPECT_TRUE(OpenEndPoint(Str("arena")).checkArena().ok());  // database names ignore case
}

// A copy or an assignment takes the settings but not the open connection.
TEST_F(SQLEndPointTest, CopiesStartUnconnected) {
  OpenEndPoint endPoint(Str("Nowhere"));
  EXPECT_FALSE(endPoint.connect(Str("VxTest"), Str("Nowhere")).ok());
  // endPoint holds a connection after its failed check, and the copy must not share it.
  OpenEndPoint copy(endPoint);
  // A copy sharing the connection would answer OK without a check; each handle is released once.
  EXPECT_FALSE(copy.connect(Str("VxTest"), Str("Nowhere")).ok());
  OpenEndPoint assigned;
  EXPECT_TRUE(assigned.connect(Str("VxTest"), Str("Arena")).ok());
  // assigned was connected to Arena; after the assignment it must check Nowhere afresh and fail.
  assigned = endPoint;
  EXPECT_FALSE(assigned.connect(Str("VxTest"), Str("Nowhere")).ok());
  // A default-made end point names itself "Odbc".
  EXPECT_EQ(SQLEndPoint().name().str(), "Odbc");
}

// edition starts at 7 so the test can show it is overwritten, not left alone, when nothing
// matches.
TEST_F(SQLEndPointTest, LatestEdition) {
  OpenEndPoint endPoint;
  int edition = 7;
  // The doubled quote is SQL's escape, so the genre compared is Ed's.
  Str condition("[Genre] = 'Ed''s' and [name] = 'Book'");
  ASSERT_TRUE(endPoint.getLatestEdition(condition, Str(), Ptr<Protocol>(), edition).ok());
  EXPECT_EQ(edition, 0);
  // Editions 3 and 4 both match, because Categories is not in the condition and 'book' matches
  // 'Book' in this data source. The 'Other' row with 9 fails the genre, so the latest edition is
  // 4.
  source().run(
      "insert into [Arena]..[TableIndex] ([Genre], [Categories], [Name], [Type], [Edition], [SaveNumber]) "
      "values ('Ed''s', '', 'Book', 'Editions', 3, 1), ('Ed''s', 'x', 'book', 'Editions', 4, 2), "
      "('Other', '', 'Book', 'Editions', 9, 3)");
  ASSERT_TRUE(endPoint.getLatestEdition(condition, Str(), Ptr<Protocol>(), edition).ok());
  EXPECT_EQ(edition, 4);

  OpenEndPoint nowhere(Str("Arena"), Str("NoFolder"));
  // A failed connection reports an error and resets edition to 0 rather than keeping 4.
  EXPECT_EQ(nowhere.getLatestEdition(condition, Str(), Ptr<Protocol>(), edition).state, Status::error);
  EXPECT_EQ(edition, 0);
}

// Long, NULL, multibyte and quoted texts must come back exactly as stored.
TEST_F(SQLEndPointTest, QueryResultsAreReadWhole) {
  source().run("create table [Arena]..[Long] ([Id] int, [Text] nvarchar(max))");
  std::string long600(600, 'x'), long9000(9000, 'y');
  std::string unicode = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";  // été € and an emoji
  source().run("insert into [Arena]..[Long] ([Id], [Text]) values (1, '" + long600 + "'), (2, NULL), (3, '" + long9000 +
               "'), (4, '" + unicode + "'), (5, '00012'), (6, 'it''s')");
  OpenEndPoint endPoint;
  Ptr<Table> result;
  ASSERT_TRUE(endPoint.runQuery(Str("select [Id], [Text] as [Value] from [Arena]..[Long] order by [Id]"), result).ok());
  EXPECT_EQ(result->name().str(), "Sql results");
  // Item 0 holds each column's key, so row Id 1 is item 1; the alias names the column.
  EXPECT_EQ(text(at(result, "Value", 0)).str(), "Value");
  EXPECT_EQ(text(at(result, "Value", 1)).str(), long600);
  EXPECT_EQ(at(result, "Value", 2).isA(), StringCell);  // NULL: an empty text
  EXPECT_EQ(text(at(result, "Value", 2)).str(), "");
  EXPECT_EQ(text(at(result, "Value", 3)).str(), long9000);
  EXPECT_EQ(text(at(result, "Value", 4)).str(), unicode);
  // The text '00012' comes back as a number cell.
  EXPECT_EQ(at(result, "Value", 5).isA(), NumericCell);
  EXPECT_EQ(text(at(result, "Value", 6)).str(), "it's");
  EXPECT_EQ(at(result, "Id", 6).isA(), NumericCell);

  Ptr<Table> none;
  // A query that matches no rows still yields a table holding the key item.
  ASSERT_TRUE(endPoint.runQuery(Str("select [Id] from [Arena]..[Long] where [Id] > 100"), none).ok());
  EXPECT_EQ(none->items(), 1u);  // only the keys
  Ptr<Table> update;
  Ptr<Table> none2;
  ASSERT_TRUE(endPoint.runQuery(Str("delete from [Arena]..[Long] where [Id] = 2"), update).ok());
  EXPECT_EQ(update->items(), 0u);  // runQuery makes the table; the statement gives it nothing

  // The error text quotes the failing statement after " SQL: ".
  Status bad = endPoint.runQuery(Str("select [Nope] from [Arena]..[Long]"), none2);
  ASSERT_FALSE(bad.ok());
  std::string message = bad.text.str();
  EXPECT_NE(message.find(" SQL: select [Nope] from [Arena]..[Long]"), std::string::npos) << message;
}

// Results of many rows come a rowset at a time: every value arrives as it would read alone, whatever its place.
// Texts repeat in runs across the rowsets' edges, a NULL follows a value, long texts pass a bound place and a
// piece of SQLGetData, and numbers take each of their text forms.
TEST_F(SQLEndPointTest, ManyRowsReadAsEachValueAlone) {
  source().run("create table [Arena]..[Many] ([Id] int, [Text] nvarchar(max), [Number] float)");
  std::string const wideText = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";  // été € and an emoji
  std::string longText;
  while (longText.size() < 300) longText += wideText;
  std::string const longer(9000, 'y');
  // Row i takes numbers[i % 7], so every seventh row, where i % 7 is 6, stores a NULL number.
  char const* const numbers[] = {"0.1",       "-2.5e-07", "1e+21", "9007199254740992", "0.30000000000000004",
                                 "-1.5e+300", "NULL"};
  std::size_t const rows = 700;
  // The order of tests decides each row's text. i % 7 == 0 wins first, so 91 is NULL, not the long
  // text. Row 500 (500 % 7 = 3) takes the 9000-character text. Rows 50k to 50k+11 repeat "run k"
  // unless an earlier test claims them.
  auto textOf = [&](std::size_t i) -> std::string {
    if (i % 7 == 0) return "NULL";
    if (i == 500) return "'" + longer + "'";
    if (i % 13 == 0) return "'" + longText + "'";
    if (i % 50 < 12) return "'run " + std::to_string(i / 50) + "'";
    if (i % 11 == 0) return "'007'";
    return "'t" + std::to_string(i) + " " + wideText + "'";
  };
  // Two inserts of 350 rows each, first = 1 and first = 351, give rows 1 to 700.
  for (std::size_t first = 1; first <= rows; first += 350) {
    std::string insert = "insert into [Arena]..[Many] ([Id], [Text], [Number]) values ";
    for (std::size_t i = first; i < first + 350; ++i)
      insert += (i == first ? "(" : ",(") + std::to_string(i) + ", " + textOf(i) + ", " + numbers[i % 7] + ")";
    source().run(insert);
  }
  OpenEndPoint endPoint;
  Ptr<Table> result;
  ASSERT_TRUE(endPoint.runQuery(Str("select [Id], [Text], [Number] from [Arena]..[Many] order by [Id]"), result).ok());
  // One item more than the rows, for the keys in item 0.
  ASSERT_EQ(result->items(), rows + 1);
  for (std::size_t i = 1; i <= rows; ++i) {
    SCOPED_TRACE(i);
    std::string stored = textOf(i);
    // A NULL text must read as an empty text cell. Other texts are compared with a cell made from
    // the stored text without its quotes, so type and text match a value read alone.
    Cell const expected = stored == "NULL" ? Cell::ofText(Str()) : Cell(Str(stored.substr(1, stored.size() - 2)));
    Cell const& text = at(result, "Text", i);
    EXPECT_EQ(text.isA(), expected.isA());
    EXPECT_EQ(odbctest::text(text).str(), odbctest::text(expected).str());
    Cell const& number = at(result, "Number", i);
    if (i % 7 == 6) {
      EXPECT_EQ(number.isA(), StringCell);
      EXPECT_EQ(odbctest::text(number).str(), "");
    } else {
      // strtod gives the exact double the insert's literal denotes, e.g. 0.30000000000000004.
      double read = 0, wanted = std::strtod(numbers[i % 7], nullptr);
      ASSERT_TRUE(number.get(read).ok());
      // memcmp compares bit patterns, so any rounding in the text round trip fails the test.
      EXPECT_EQ(std::memcmp(&read, &wanted, sizeof read), 0) << read;
    }
    EXPECT_EQ(number.isA() == NumericCell, i % 7 != 6);
    double id = 0;
    EXPECT_TRUE(at(result, "Id", i).get(id).ok());
    EXPECT_EQ(id, double(i));
  }
}

// A sink writes only the slice its category filter names and leaves other rows in place.
TEST_F(SQLEndPointTest, SinkStatementsAgainstTheDatabase) {
  source().run("create table [Arena]..[Cities] ([City] nvarchar(50), [Year] int, [Size] float, [Note] nvarchar(20))");
  OpenEndPoint endPoint;
  // The filter names the slice City = London, Year = 2020.
  Ptr<Table> filter = categories({{"City", Cell(Str("London"))}, {"Year", Cell(2020.0)}});
  Ptr<Sink> sink = endPoint.createSink(Str("VxTest"), endPoint.arena(), Str("Cities"), filter, Str("London[City]"));
  // Slices of other cities and years stay.
  source().run(
      "insert into [Arena]..[Cities] ([City], [Year], [Size]) values ('Paris', 2020, 1), ('London', 2019, 2), "
      "('London', 2020, 3)");
  // Note has only its key and item 1, so the second row's Note is empty.
  Ptr<Table> rows = table({{Cell("City"), Cell("London"), Cell("London")},
                           {Cell("Year"), Cell(2020.0), Cell(2020.0)},
                           {Cell("Size"), Cell(0.1 + 0.2), Cell(2.5)},
                           {Cell("Note"), Cell(Str("a'b"))}});
  // The write replaces the one stored London 2020 row (Size 3) with the two rows here. Paris 2020
  // and London 2019 stay, giving four rows plus the key item.
  Status written = sink->write(Ptr<Table const>(rows), false);
  ASSERT_TRUE(written.ok()) << written.text;
  Ptr<Table> all;
  endPoint
      .runQuery(Str("select [City], [Year], [Size], [Note] from [Arena]..[Cities] order by [City], [Year], [Size]"),
                all)
      .ignore();
  ASSERT_EQ(all->items(), 5u);
  // Ordered by City, Year, Size: London 2019, London 2020 0.3, London 2020 2.5, then Paris.
  EXPECT_EQ(text(at(all, "Year", 1)).str(), "2019");
  double size = 0;
  at(all, "Size", 2).get(size).ignore();
  EXPECT_EQ(size, 0.1 + 0.2);  // the number read back exactly
  EXPECT_EQ(text(at(all, "Note", 2)).str(), "a'b");
  EXPECT_EQ(text(at(all, "Size", 3)).str(), "2.5");
  EXPECT_EQ(text(at(all, "City", 4)).str(), "Paris");

  // A statement without result columns leaves an empty result pointer empty.
  Ptr<Table> untouched;
  // This row is added only so the delete below has something to remove.
  source().run("insert into [Arena]..[Cities] ([City], [Year], [Size]) values ('Gone', 1, 1)");
  ASSERT_TRUE(sink->read(Str("delete from [Arena]..[Cities] where [City] = 'Gone'"), untouched).ok());
  EXPECT_TRUE(untouched.isNull());
  // A delete that matches nothing is no failure.
  ASSERT_TRUE(sink->read(Str("delete from [Arena]..[Cities] where [City] = 'Atlantis'"), untouched).ok());

  Ptr<Table> london;
  // read without a statement returns the slice: the key item and the two London 2020 rows.
  ASSERT_TRUE(sink->read(london).ok());
  EXPECT_EQ(london->name().str(), "SQL Results");
  EXPECT_EQ(london->items(), 3u);

  // A keys-only table empties the slice; a long insert goes in slices the server takes.
  ASSERT_TRUE(sink->write(Ptr<Table const>(table({{Cell("City")}, {Cell("Year")}})), false).ok());
  // Item 0 of each index is its key; items 1 to 2500 are the rows.
  Ptr<Table> many = makePtr<Table>();
  many->at(Str("City"), 0);
  many->at(Str("Year"), 0);
  for (std::size_t i = 1; i <= 2500; ++i) {
    many->at(std::size_t(0), i, Cell(Str("London")));
    many->at(std::size_t(1), i, Cell(2020.0));
  }
  ASSERT_TRUE(sink->write(Ptr<Table const>(many), false).ok());
  Ptr<Table> count;
  endPoint
      .runQuery(Str("select count(*) as [N] from [Arena]..[Cities] where [City] = 'London' and [Year] = 2020"), count)
      .ignore();
  // The keys-only write emptied the slice, so the count is exactly the 2500 rows just written.
  EXPECT_EQ(text(at(count, "N")).str(), "2500");
}

// Saves of editions are refused. Every other type sets its attributes and writes in a fixed order.
TEST_F(SQLEndPointTest, SaveOrderAndRefusals) {
  RecordingRegistered registered;
  recorded.clear();
  OpenEndPoint endPoint;
  ASSERT_TRUE(endPoint.setWriteProtocol(Str("Recording"), 1).ok());
  Ptr<Table> filter = categories({});
  Ptr<Table> data = table({{Cell("a"), Cell(1.0)}});
  // Each of these three spellings is refused with the same message.
  for (char const* type : {"ed", "EDITIONS", "E"}) {
    Ptr<Table> p = persistence(filter, "G", "N");
    try {
      endPoint.save(p, data, Str(type)).ignore();
      FAIL() << type;
    } catch (Except const& e) {
      EXPECT_EQ(e.report.text.str(), "Updates to editions not permitted");
    }
  }
  // "Attributes" skips reading the genre's attributes: no load before the write.
  Ptr<Table> p = persistence(filter, "G", "N");
  ASSERT_TRUE(endPoint.save(p, data, Str("Attributes")).ok());
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"setAttributes:Attributes", "write"}));

  recorded.clear();
  p = persistence(filter, "G", "N");
  // The recording protocol's read returns an error, yet the save carries on to set Dravels and
  // write.
  ASSERT_TRUE(endPoint.save(p, data, Str("Dravels")).ok());
  EXPECT_EQ(recorded.calls,
            (std::vector<std::string>{"setAttributes:Attributes", "read", "setAttributes:Dravels", "write"}));

  Ptr<Table> noName = persistence(filter, "G", "N");
  // A save without a name throws.
  noName->at(Str("Name"), 1) = Cell();
  EXPECT_THROW(endPoint.save(noName, data, Str("Attributes")), Except);
  Ptr<Table> noCategories = persistence(filter, "G", "N");
  Ptr<Table> genre;
  at(noCategories, "Genre").get(genre).ignore();
  // A genre whose Categories is "none" makes the save throw.
  genre->at(Str("Categories"), 1) = Cell(Str("none"));
  try {
    endPoint.save(noCategories, data, Str("Attributes")).ignore();
    FAIL();
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text.str(), "Categories undefined in attributes");
  }
}

// The index holds edition 4 of Audited Book, so an audited save must hand the protocol edition 5.
TEST_F(SQLEndPointTest, AuditedSaveHandsTheProtocolTheNextEdition) {
  RecordingRegistered registered;
  recorded.clear();
  source().run(
      "insert into [Arena]..[TableIndex] ([Genre], [Categories], [Name], [Type], [Edition], [SaveNumber]) "
      "values ('Audited', '', 'Book', 'Editions', 4, 10)");
  OpenEndPoint endPoint;
  ASSERT_TRUE(endPoint.setWriteProtocol(Str("Recording"), 1).ok());
  Ptr<Table> p = persistence(categories({}), "Audited", "Book", true);
  Ptr<Table> data = table({{Cell("a"), Cell(1.0)}});
  ASSERT_TRUE(endPoint.save(p, data, Str("Dravels")).ok());
  ASSERT_FALSE(recorded.calls.empty());
  EXPECT_EQ(recorded.calls.back(), "write");
  // The edition goes to the protocol in the last setAttributes before the write, and back into the
  // persistence table.
  EXPECT_EQ(recorded.calls[recorded.calls.size() - 2], "setAttributes:Editions:5");
  EXPECT_EQ(text(at(p, "Edition")).str(), "5");
}

// A save runs in one transaction, so a failure at any batch undoes every batch before it.
TEST_F(SQLEndPointTest, AFailedSaveLeavesTheStoredRowsAsTheyWere) {
  source().run("create table [Arena]..[Stock] ([Item] nvarchar(20), [Count] int)");
  source().run("insert into [Arena]..[Stock] values ('a', 1), ('b', 2)");
  RecordingRegistered registered;
  recorded.clear();
  // The first batch replaces every row; the second fails.
  recorded.write = [](Ptr<Sink> const& sink, Ptr<Table> const&) {
    Status first = sink->write(Str(" ([Item], [Count]) values ('c', 3)"), false);
    if (!first.ok()) return first;
    // The column Missing does not exist in Stock, so this second batch fails after the first
    // replaced the rows.
    return sink->write(Str(" ([Item], [Count], [Missing]) values ('c', 3, 0)"), false);
  };
  OpenEndPoint endPoint;
  ASSERT_TRUE(endPoint.setWriteProtocol(Str("Recording"), 1).ok());
  Ptr<Table> p = persistence(categories({}), "Stock", "All");
  Ptr<Table> data = table({{Cell("Item")}});
  Status status = endPoint.save(p, data, Str("Attributes"));
  ASSERT_FALSE(status.ok());
  Ptr<Table> rows;
  ASSERT_TRUE(endPoint.runQuery(Str("select [Item] from [Arena]..[Stock] order by [Item]"), rows).ok());
  // The key item plus a and b: the first batch's replacement was undone.
  ASSERT_EQ(rows->items(), 3u);
  EXPECT_EQ(text(at(rows, "Item", 1)).str(), "a");
  EXPECT_EQ(text(at(rows, "Item", 2)).str(), "b");

  // So does a save that the sink stops at its limit, the first batch having gone out.
  recorded.write = [](Ptr<Sink> const& sink, Ptr<Table> const&) {
    // With a 50-byte limit, the second write is refused after the first batch has gone out.
    sink->limit(50);
    Status first = sink->write(Str(" ([Item], [Count]) values ('c', 3)"), false);
    if (!first.ok()) return first;
    return sink->write(Str(" ([Item], [Count]) values ('d', 4)"), true);
  };
  status = endPoint.save(p, data, Str("Attributes"));
  EXPECT_EQ(status.text.str(), "Unable to save: it would write more than the 50 bytes its table may write");
  ASSERT_TRUE(endPoint.runQuery(Str("select [Item] from [Arena]..[Stock] order by [Item]"), rows).ok());
  ASSERT_EQ(rows->items(), 3u);
  EXPECT_EQ(text(at(rows, "Item", 1)).str(), "a");
  EXPECT_EQ(text(at(rows, "Item", 2)).str(), "b");

  // The connection is back in autocommit: a save that succeeds is kept.
  recorded.write = [](Ptr<Sink> const& sink, Ptr<Table> const&) {
    return sink->write(Str(" ([Item], [Count]) values ('c', 3)"), false);
  };
  ASSERT_TRUE(endPoint.save(p, data, Str("Attributes")).ok());
  // A separate end point has its own connection, so it sees the row only if the save was
  // committed.
  OpenEndPoint other;
  Ptr<Table> after;
  ASSERT_TRUE(other.runQuery(Str("select [Item] from [Arena]..[Stock]"), after).ok());
  // The key item plus c alone: the successful save replaced a and b.
  ASSERT_EQ(after->items(), 2u);
  EXPECT_EQ(text(at(after, "Item", 1)).str(), "c");
}

// The recording protocol provides no Query class, so queries that need one fail while properties
// still answer.
TEST_F(SQLEndPointTest, ProtocolWithoutQuery) {
  RecordingRegistered registered;
  OpenEndPoint endPoint;
  Ptr<Table> result;
  EXPECT_EQ(endPoint.getGenres(result).text.str(), "Unable to find Query class");  // no write protocol yet
  ASSERT_TRUE(endPoint.setWriteProtocol(Str("Recording"), 1).ok());
  // Setting the write protocol does not change the answer, because Recording has no Query class.
  EXPECT_EQ(endPoint.getGenres(result).text.str(), "Unable to find Query class");
  EXPECT_EQ(endPoint.getUsers(Str(), Str(), Str(), result).text.str(), "Unable to find Query class");
  EXPECT_EQ(endPoint.setUserRole(Str(), Str(), Str(), Str(), Str(), Str()).text.str(), "Unable to find Query class");
  Ptr<Table> properties = makePtr<Table>(Str("Arena Properties"));
  // getAttributes fills the given table, adding Security and Protocol Classes.
  ASSERT_TRUE(endPoint.getAttributes(properties).ok());
  Ptr<Table> security;
  ASSERT_TRUE(at(properties, "Security").get(security).ok());
  EXPECT_EQ(at(security, "Enabled").isA(), NumericCell);
  // Security is reported as not enabled, as the number 0.
  EXPECT_EQ(text(at(security, "Enabled")).str(), "0");
  Ptr<Table> classes;
  ASSERT_TRUE(at(properties, "Protocol Classes").get(classes).ok());
}

}  // namespace
}  // namespace VX
