/*
 * Checks SQLFlatProtocol's save and read paths and SQLQuery's statement text without a database.
 * OpenFlat makes setData and makeSafeString callable from the tests. A TextSink keeps each text
 * and flag that setData writes. A RecordingSink keeps each statement and answers it through its
 * respond function, so a test can stop a save or feed a query its result. The save tests trace the
 * row text, its batches, the weighing that refuses oversize tables and the category check, and
 * each check runs before any statement is sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plugins/protocols/sqldrav/SQLFlatProtocol.h"
#include "plugins/protocols/sqldrav/SQLQuery.h"
#include "plugins/protocols/sqldrav/tests/SqlFakes.h"
#include "table/Except.h"
#include "table/TableWalk.h"

namespace VX {
namespace {

using sqltest::at;
using sqltest::RecordingSink;
using sqltest::table;
using sqltest::text;
using sqltest::TextSink;

// Opens the protected slots to the test.
struct OpenFlat : SQLFlatProtocol {
  using SQLFlatProtocol::makeSafeString;
  using SQLFlatProtocol::setData;
};

// Each index becomes a column and each item from 1 a row. Row 1 holds an empty cell (NULL), 2020
// (quoted as '2020'), a nested table ('') and no cell under Short (NULL). Row 2 holds the empty
// text (''), the error's own text and it's with its quote doubled. The name a]b has its bracket
// doubled.
TEST(SQLFlatProtocol, RowTextForEveryKindOfCell) {
  Ptr<Table> data = table({{Cell("a]b"), Cell(), Cell(Str(""))},
                           {Cell("Year"), Cell(2020.0), Cell(Status(Str("bad"), Status::error, 7))},
                           {Cell("Nested"), Cell(makePtr<Table>(Str("inner"))), Cell("it's")},
                           {Cell("Short")}});
  Ptr<TextSink> sink = makePtr<TextSink>();
  OpenFlat flat;
  ASSERT_TRUE(flat.setData(Ptr<Sink>(sink), Ptr<Table const>(data)).ok());
  ASSERT_EQ(sink->texts.size(), 1u);
  Str error;
  // The error cell's text is read the same way the protocol reads it, so the expectation follows
  // whatever an error status renders as.
  Cell(Status(Str("bad"), Status::error, 7)).get(error, 0).ignore();
  EXPECT_EQ(sink->texts[0], " ([a]]b], [Year], [Nested], [Short]) values  (NULL, '2020', '', NULL),('', '" +
                                error.str() + "', 'it''s', NULL)");
}

// Neither a null table nor a table with no indices reaches the sink.
TEST(SQLFlatProtocol, EmptyDataTouchesNothing) {
  Ptr<TextSink> sink = makePtr<TextSink>();
  OpenFlat flat;
  EXPECT_TRUE(flat.setData(Ptr<Sink>(sink), Ptr<Table const>()).ok());
  EXPECT_TRUE(flat.setData(Ptr<Sink>(sink), Ptr<Table const>(makePtr<Table>())).ok());
  EXPECT_TRUE(sink->texts.empty());
  // Keys only: a column list without rows, so the sink empties the slice.
  EXPECT_TRUE(flat.setData(Ptr<Sink>(sink), Ptr<Table const>(table({{Cell("a")}}))).ok());
  ASSERT_EQ(sink->texts.size(), 1u);
  EXPECT_EQ(sink->texts[0], " ([a]) values ");
}

// One column: its key at item 0, then the numbers 1 to 19999 as rows.
TEST(SQLFlatProtocol, EachBatchCarriesTheColumnsAndOnlyItsOwnRows) {
  Ptr<Table> data = makePtr<Table>();
  data->at(std::size_t(0), std::size_t(0), Cell("n"));
  for (std::size_t i = 1; i < 20000; ++i) data->at(std::size_t(0), i, Cell(double(i)));
  Ptr<TextSink> sink = makePtr<TextSink>();
  OpenFlat flat;
  ASSERT_TRUE(flat.setData(Ptr<Sink>(sink), Ptr<Table const>(data)).ok());
  // The rows go out in three writes of 8999, 9000 and 2000 rows, which add up to 19999.
  ASSERT_EQ(sink->texts.size(), 3u);
  // Only the first write may replace the slice; the later ones add to it.
  EXPECT_EQ(sink->flags, (std::vector<bool>{false, true, true}));
  struct Batch {
    char const *first, *last;
    std::size_t rows;
  } const batches[] = {{"'1'", "'8999'", 8999}, {"'9000'", "'17999'", 9000}, {"'18000'", "'19999'", 2000}};
  for (std::size_t b = 0; b < 3; ++b) {
    std::string const& text = sink->texts[b];
    // rfind at position 0 matches only at the start, so this checks the prefix: the column list,
    // then the batch's first row.
    EXPECT_EQ(text.rfind(std::string(" ([n]) values  (") + batches[b].first + ")", 0), 0u) << b;
    // Everything from the last "('" on is the batch's last row.
    EXPECT_EQ(text.substr(text.rfind("('")), std::string("(") + batches[b].last + ")") << b;
    // Each row opens one parenthesis and the column list opens one more, so 8999 rows give 9000.
    EXPECT_EQ(std::count(text.begin(), text.end(), '('), std::ptrdiff_t(batches[b].rows + 1)) << b;
  }
}

// A text held by many cells lies in memory once and is written in each of their rows: one of 30,000 bytes in
// 1,000,000 rows would write 30 GB, refused before any statement; 800 rows write 24 MB.
TEST(SQLFlatProtocol, ATextHeldByManyRowsIsWeighedAtEach) {
  // The same Cell fills every row, so its 30,000 bytes are held once however many rows use it.
  Cell const shared = Cell::ofText(Str(std::string(30000, 'x')));
  Ptr<Table> data = table({{Cell("f")}});
  // 1,000,000 rows × 30,000 bytes = 30,000,000,000 bytes. The bound in the message is 64 times
  // what the table holds: 16030017 × 64 = 1025921088.
  for (std::size_t i = 1; i <= 1000000; ++i) data->at(std::size_t(0), i, shared);
  Str arena("A");
  Ptr<RecordingSink> sink = makePtr<RecordingSink>(&arena);
  OpenFlat flat;
  EXPECT_EQ(flat.setData(Ptr<Sink>(sink), Ptr<Table const>(data)).text.str(),
            "The table cannot be saved: it would write 30000000000 bytes, more than the 1025921088 a table holding "
            "16030017 bytes may write" +
                std::string(TablePathCount::SharedText));
  // The refusal comes from the weighing alone, so the genre is left untouched.
  EXPECT_TRUE(sink->statements.empty());

  data = table({{Cell("f")}});
  for (std::size_t i = 1; i <= 800; ++i) data->at(std::size_t(0), i, shared);
  // 800 × 30,000 = 24,000,000 bytes passes.
  ASSERT_TRUE(flat.setData(Ptr<Sink>(sink), Ptr<Table const>(data)).ok());
  // The sink's limit is set to the floor, which is what a table this small receives.
  EXPECT_EQ(sink->limit(), TablePathCount::ByteBoundFloor);
  EXPECT_FALSE(sink->statements.empty());
}

// A row holds a value for every index, NULL where the index has no cell, weighed as its keyword. 64 keys over
// one cell 2^20 items down write 2^26 values, all NULL but one: just within the values a save holds and the
// bytes a small table may write. A longer cell passes the bytes, a row more the values: refused before any
// statement.
TEST(SQLFlatProtocol, EveryRowWeighsAValueForEveryIndexNullsIncluded) {
  // The one cell sits at item 2^20, so rows 1 to 2^20 each carry 64 values: 2^26 = 67108864 in
  // all.
  std::size_t const far = std::size_t(1) << 20;
  struct Case {
    std::size_t item;
    char const* text;
    char const* refusal;  // null: within
  } const cases[] = {
      {far, "xxxx", nullptr},
      {far, "xxxxx", "it would write 268435457 bytes, more than the 268435456 a table holding 1237 bytes may write"},
      {far + 1, "x",
       "it would write 67108928 cells, more than the 67108864 a save in this form holds, from a table holding 65 "
       "cells"},
  };
  Str const arena("A");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    Ptr<Table> data = makePtr<Table>();
    // The keys are c00 to c63, all three characters long, so every key adds the same bytes to the
    // column list.
    for (std::size_t j = 0; j < 64; ++j) data->at(j, 0, Cell(Str((j < 10 ? "c0" : "c") + std::to_string(j))));
    // Only index 0 has a cell below the keys, so the other 63 values of every row are NULL.
    data->at(std::size_t(0), c.item, Cell(Str(c.text)));
    Ptr<RecordingSink> sink = makePtr<RecordingSink>(&arena);
    // The first statement stops a save that passes the weighing.
    sink->respond = [](Str const&, Ptr<Table>&) { return Status::makeError(Str("stopped")); };
    Status const status = OpenFlat().setData(Ptr<Sink>(sink), Ptr<Table const>(data));
    // With "xxxx" the text stays at 268435456 bytes. One more x makes 268435457 and is refused.
    // One more row gives 64 × (2^20 + 1) = 67108928 values, above 67108864.
    if (c.refusal) {
      EXPECT_EQ(status.text.str(), std::string("The table cannot be saved: ") + c.refusal);
      EXPECT_TRUE(sink->statements.empty());
    } else {
      EXPECT_EQ(status.text.str(), "stopped");
      EXPECT_EQ(sink->statements.size(), 1u);
      // The passing case also gets the floor as its limit.
      EXPECT_EQ(sink->limit(), TablePathCount::ByteBoundFloor);
    }
  }
}

// A save under categories must keep its rows inside the slice that its delete empties: otherwise nothing is
// deleted or written, and the error names the column, the value and the first row outside.
TEST(SQLFlatProtocol, RowsOutsideTheCategoriesSliceAreRefusedBeforeAnyStatement) {
  using sqltest::filter;
  // Column names and texts match without regard to case. A number category matches a cell whose
  // text reads as that number: 2020.0 matches 2020, and 0012 matches 12. An empty cell is refused
  // as holding nothing, and the refusal names the first row outside the slice (Paris in row 2). A
  // table of keys only, or a filter with no pairs, saves.
  struct Case {
    char const* what;
    Ptr<Table> categories;
    Ptr<Table> data;
    char const* refusal;  // null: saved
  } const cases[] = {
      {"same value, column and text without case", filter({{Cell("City"), Cell("London")}}),
       table({{Cell("city"), Cell("LONDON"), Cell("london")}, {Cell("Year"), Cell(1.0), Cell(2.0)}}), nullptr},
      {"numbers as numbers", filter({{Cell("Year"), Cell(2020.0)}, {Cell("Code"), Cell::ofText("0012")}}),
       table({{Cell("Year"), Cell::ofText("2020.0"), Cell(2020.0)}, {Cell("Code"), Cell(12.0), Cell(12.0)}}), nullptr},
      {"no column", filter({{Cell("City"), Cell("London")}}), table({{Cell("Year"), Cell(1.0)}}),
       "Table has no column City for the category London[City]"},
      {"another value", filter({{Cell("City"), Cell("London")}}),
       table({{Cell("City"), Cell("London"), Cell("Paris")}}),
       "Row 2 holds 'Paris' in column City, not the category's value 'London'"},
      {"an empty cell is NULL", filter({{Cell("City"), Cell("London")}}), table({{Cell("City"), Cell()}}),
       "Row 1 holds nothing in column City, not the category's value 'London'"},
      {"a number that differs", filter({{Cell("Year"), Cell(2020.0)}}), table({{Cell("Year"), Cell("2020.5")}}),
       "Row 1 holds '2020.5' in column Year, not the category's value '2020'"},
      {"keys only: the slice is emptied", filter({{Cell("City"), Cell("London")}}), table({{Cell("Year")}}), nullptr},
      {"no categories", filter({}), table({{Cell("Year"), Cell(1.0)}}), nullptr},
  };
  Str const arena("A");
  for (Case const& c : cases) {
    Ptr<RecordingSink> sink = makePtr<RecordingSink>(&arena);
    Ptr<Table> categories = c.categories;
    // The filter reaches the sink before the save, so the save can test each row against the slice
    // its delete will empty.
    sink->categories(categories);
    Ptr<Table> data = c.data;
    // setProtocolStream runs the same save as setData; nothing is sent unless every row lies in
    // the slice.
    Status status = SQLFlatProtocol().setProtocolStream(Ptr<Sink>(sink), Ptr<Table>(), data);
    if (c.refusal) {
      EXPECT_EQ(status.text.str(), c.refusal) << c.what;
      EXPECT_TRUE(sink->statements.empty()) << c.what;
    } else {
      EXPECT_TRUE(status.ok()) << c.what << ": " << status.text;
      EXPECT_FALSE(sink->statements.empty()) << c.what;
    }
  }
}

// A text that already starts and ends with a quote, with each inner quote doubled, is taken as one
// literal and kept. Any other text has every quote doubled and is then wrapped in quotes. So ''
// stays as it is. 'a'b' has a lone inner quote and becomes '''a''b'''. ''' becomes eight quotes:
// its three doubled to six, plus the two around them.
TEST(SQLFlatProtocol, MakeSafeStringTakesOnlyOneWholeLiteralAsIs) {
  OpenFlat flat;
  struct Case {
    char const *in, *out;
  } cases[] = {{"'abc'", "'abc'"},
               {"it's", "'it''s'"},
               {"'", "''''"},
               {"''", "''"},
               {"'a'b'", "'''a''b'''"},
               {"'a''b'", "'a''b'"},
               {"'''", "''''''''"},
               {"", "''"},
               {"'); delete from [x] --", "'''); delete from [x] --'"}};
  for (auto const& c : cases) EXPECT_EQ(flat.makeSafeString(Str(c.in), Str("'")).str(), c.out) << c.in;
}

// Kept raw, a cell holding only a quote could pair with a quote in the next cell and let that
// cell's text run as SQL. Written as '''', it stays one value, and the next cell's text stays
// inside its own literal.
TEST(SQLFlatProtocol, AdjacentCellsCannotCloseALiteralEarly) {
  Ptr<Table> data = table({{Cell("a"), Cell("'")}, {Cell("b"), Cell("); delete from [x] --")}});
  Ptr<TextSink> sink = makePtr<TextSink>();
  OpenFlat flat;
  // Only the written text is checked, so the status is dropped.
  flat.setData(Ptr<Sink>(sink), Ptr<Table const>(data)).ignore();
  EXPECT_EQ(sink->texts.at(0), " ([a], [b]) values  ('''', '); delete from [x] --')");
}

TEST(SQLFlatProtocol, PropertiesNameOnlyTheOdbcEndPoint) {
  SQLFlatProtocol flat;
  EXPECT_EQ(flat.name().str(), "SQLFlat");
  EXPECT_EQ(flat.getType(Str("Editions")).str(), "SQLFlat");
  Ptr<Table> properties;
  // A table that has not been made yet is created and named Protocol Properties, with an EndPoints
  // table at item 1 naming Odbc.
  ASSERT_TRUE(flat.properties(properties).ok());
  EXPECT_EQ(properties->name().str(), "Protocol Properties");
  Ptr<Table> endPoints;
  ASSERT_TRUE(at(properties, "EndPoints", 1).get(endPoints).ok());
  EXPECT_EQ(endPoints->name().str(), "EndPoints");
  EXPECT_EQ(text(at(endPoints, "EndPoint", 1)).str(), "Odbc");
  // items() counts the key at item 0, so 2 means one end point.
  EXPECT_EQ(endPoints->items(), 2u);

  Ptr<Table> mine = makePtr<Table>(Str("Mine"));
  mine->at(Str("EndPoints"), 1) = Cell("earlier");
  // A table passed in keeps its name and its EndPoints item 1, so the new EndPoints table goes to
  // item 2.
  flat.properties(mine).ignore();
  EXPECT_EQ(mine->name().str(), "Mine");
  EXPECT_EQ(at(mine, "EndPoints", 2).isA(), TableCell);
  EXPECT_EQ(SQLReadTableProtocol().name().str(), "SQLReadTable");
}

// The sink's read throws instead of returning a status.
TEST(SQLFlatProtocol, ReadingTurnsASinkExceptionIntoTheStatus) {
  struct ThrowingSink : RecordingSink {
    using RecordingSink::RecordingSink;
    Status read(Ptr<Table>&) override { VX_THROW("sink gave up"); }
  };
  Str arena("A");
  SQLFlatProtocol flat;
  Ptr<Table> data;
  // getProtocolStream catches the throw, returns its text as the status, and still hands back a
  // table named SQLReadTable.
  Status status = flat.getProtocolStream(Ptr<Sink>(makePtr<ThrowingSink>(&arena)), Ptr<Table>(), data, true);
  EXPECT_EQ(status.text.str(), "sink gave up");
  ASSERT_FALSE(data.isNull());
  EXPECT_EQ(data->name().str(), "SQLReadTable");
}

// A TextSink is not an SQL sink, so the query built over it has no way to run statements.
TEST(SQLQuery, OverAnotherSinkEveryOperationFails) {
  Ptr<Sink> sink(makePtr<TextSink>());
  Str arena("A");
  SQLFlatProtocol flat;
  Ptr<DravelQuery> query = flat.getQuery(sink, arena);
  ASSERT_FALSE(query.isNull());
  Ptr<Table> result;
  EXPECT_FALSE(query->getGenres(result).ok());
  EXPECT_FALSE(query->getCategories(Str("G"), {}, {}, result, Str()).ok());
  Ptr<Table> genre = table({{Cell("Genre"), Cell("G")}});
  genre->at(Str("Categories"), 1) = Cell(sqltest::filter({}));
  EXPECT_FALSE(query->getObjects(Ptr<Table const>(genre), Str(), result, Str()).ok());
  // The failed getObjects leaves result null.
  EXPECT_TRUE(result.isNull());
  EXPECT_EQ(query->getEditions(Ptr<Table const>(genre), Str(), result).text.str(),
            "SQLQuery::getEditions not implemented");
  EXPECT_EQ(query->getUsers(Str(), Str(), Str(), result).text.str(), "Security model not implemented");
  EXPECT_EQ(query->setUser(Str(), Str(), Str(), Str(), Str(), Str()).text.str(), "Security model not implemented");
}

// The arena holds a quote. In every statement it appears inside brackets, where a quote is not
// doubled, while genre names placed in literals have their quotes doubled.
struct SQLQueryText : ::testing::Test {
  Str arena{"A'r"};
  Ptr<RecordingSink> recording = makePtr<RecordingSink>(&arena);
  Ptr<Sink> sink{recording};
  // The query runs over the recording sink, so each statement it runs lands in
  // recording->statements.
  SQLQuery query{sink, arena};
  Ptr<Table> result;
};

TEST_F(SQLQueryText, Genres) {
  query.getGenres(result).ignore();
  EXPECT_EQ(recording->statements.at(0), "select [name] from [A'r].sys.objects where [type_desc] = 'USER_TABLE'");
}

TEST_F(SQLQueryText, CategoryValuesOfTheLastColumn) {
  recording->respond = [](Str const&, Ptr<Table>& r) {
    // The response is named SQL Results; the query renames it Categories.
    r = table({{Cell("Categories"), Cell(2019.0), Cell(2020.0)}}, "SQL Results");
    return Status();
  };
  // City has a value and Year has none; the last column, the one without a value, is the one whose
  // distinct values are listed.
  ASSERT_TRUE(query.getCategories(Str("G"), {Str("London"), Str()}, {Str("City"), Str("Year")}, result, Str()).ok());
  EXPECT_EQ(recording->statements.at(0), "select distinct [Year] as Categories from [A'r]..[G]");
  EXPECT_EQ(result->name().str(), "Categories");
  // Each value is tagged with its column in brackets, so 2019 becomes 2019[Year].
  EXPECT_EQ(text(sqltest::at(result, "Categories", 1)).str(), "2019[Year]");
  EXPECT_EQ(text(sqltest::at(result, "Categories", 2)).str(), "2020[Year]");

  // Without a column to list there is nothing to ask.
  EXPECT_FALSE(query.getCategories(Str("G"), {Str()}, {}, result, Str()).ok());
  // The refused call sent no statement.
  EXPECT_EQ(recording->statements.size(), 1u);
}

TEST_F(SQLQueryText, FreeColumns) {
  recording->respond = [](Str const&, Ptr<Table>& r) {
    r = table({{Cell("Categories"), Cell("[Year]"), Cell("[Kind]"), Cell("[Size]")}}, "SQL Results");
    return Status();
  };
  // A bracketed value asks for the genre's columns, leaving out the columns already given. The
  // genre name sits in a literal, so G'x becomes 'G''x'.
  ASSERT_TRUE(query.getCategories(Str("G'x"), {Str("[Kind]")}, {Str("City")}, result, Str()).ok());
  EXPECT_EQ(recording->statements.at(0),
            "select concat('[', c.name, ']') as Categories from [A'r].sys.objects as o inner join [A'r].sys.columns "
            "as c on o.object_id = c.object_id where o.type_desc = 'USER_TABLE' and o.name = 'G''x' and c.name not "
            "in ('City')");
  // Three items with the key means two values: [Year] and [Size]. [Kind], the bracketed value of
  // the request, is dropped from the response.
  ASSERT_EQ(result->items(), 3u);
  EXPECT_EQ(text(sqltest::at(result, "Categories", 1)).str(), "[Year]");
  EXPECT_EQ(text(sqltest::at(result, "Categories", 2)).str(), "[Size]");

  recording->respond = [](Str const&, Ptr<Table>&) { return Status(Str("gone"), Status::error, -1); };
  Ptr<Table> untouched = makePtr<Table>(Str("Before"));
  Ptr<Table> keep = untouched;
  EXPECT_FALSE(query.getCategories(Str("G"), {}, {}, untouched, Str()).ok());
  // After a failed statement the caller's table pointer is left as it was.
  EXPECT_TRUE(untouched == keep);
}

TEST_F(SQLQueryText, Objects) {
  Ptr<Table> genre = table({{Cell("Genre"), Cell("G")}});
  genre->at(Str("Categories"), 1) = Cell(sqltest::filter({}));
  query.getObjects(Ptr<Table const>(genre), Str(), result, Str()).ignore();
  // With no category pairs, the genre itself is the one object.
  EXPECT_EQ(recording->statements.at(0), "select distinct '[G]' as DravelId from [A'r]..[G]");

  // City and Year have values and become where conditions. Kind has none and becomes the listed
  // column, cast to text and tagged [Kind].
  genre->at(Str("Categories"), 1) =
      Cell(sqltest::filter({{Cell("City"), Cell("Lon'don")}, {Cell("Year"), Cell(2020.0)}, {Cell("Kind"), Cell()}}));
  query.getObjects(Ptr<Table const>(genre), Str(), result, Str()).ignore();
  EXPECT_EQ(recording->statements.at(1),
            "select distinct concat(cast([Kind] as nvarchar(4000)), '[Kind]') as DravelId from [A'r]..[G] where "
            "[City] = 'Lon''don' and [Year] = '2020' order by DravelId");
}

TEST_F(SQLQueryText, ObjectsNeedGenreAndCategories) {
  Ptr<Table> noGenre = table({{Cell("Genre"), Cell("")}});
  // An empty genre name throws Except rather than returning a status.
  EXPECT_THROW(query.getObjects(Ptr<Table const>(noGenre), Str(), result, Str()), Except);
  // A Categories item holding text instead of a table throws too, with the message checked below.
  Ptr<Table> noCategories = table({{Cell("Genre"), Cell("G")}, {Cell("Categories"), Cell("x")}});
  try {
    query.getObjects(Ptr<Table const>(noCategories), Str(), result, Str()).ignore();
    FAIL();
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text.str(), "Categories undefined in attributes");
  }
}

}  // namespace
}  // namespace VX
