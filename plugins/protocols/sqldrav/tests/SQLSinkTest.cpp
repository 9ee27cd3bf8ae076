/*
 * Checks the statement text SQLSink builds, through a RecordingSink over arena A and genre G. The
 * sink records each statement and answers OK unless a test sets respond. A write first deletes the
 * slice its category filter picks, unless its flag marks it as continuing a save, and then
 * inserts. The tests also cover the byte limit, the slicing of long inserts, and the static
 * builders for insert, select, name and procedure-call text.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/protocols/sqldrav/SQLSink.h"
#include "plugins/protocols/sqldrav/tests/SqlFakes.h"

namespace VX {
namespace {

using sqltest::filter;
using sqltest::RecordingSink;
using sqltest::table;

// Each test gets a fresh sink, so statements start empty and no filter or limit is set.
struct SQLSinkText : ::testing::Test {
  Str arena{"A"};
  RecordingSink sink{&arena};
};

// A number category is written bare (2020) and a text one quoted. The delete runs before the
// insert.
TEST_F(SQLSinkText, WriteReplacesTheFilteredSlice) {
  Ptr<Table> pairs = filter({{Cell("City"), Cell("London")}, {Cell("Year"), Cell(2020.0)}});
  sink.categories(pairs);
  ASSERT_TRUE(sink.write(Str(" ([City]) values ('London')"), false).ok());
  ASSERT_EQ(sink.statements.size(), 2u);
  EXPECT_EQ(sink.statements[0], "delete from [A]..[G] where [City] = 'London' and [Year] = 2020");
  EXPECT_EQ(sink.statements[1], "insert into [A]..[G] ([City]) values ('London')");
}

// A filter with no pairs deletes the whole genre.
TEST_F(SQLSinkText, FilterWithOnlyKeysDeletesEveryRowAndEmptyValuesStillCount) {
  Ptr<Table> keys = filter({});
  sink.categories(keys);
  sink.write(Str(" ([a]) values ('x')"), false).ignore();
  EXPECT_EQ(sink.statements.at(0), "delete from [A]..[G]");

  RecordingSink other(&arena);
  // An empty value still filters, as [City] = ''.
  Ptr<Table> blank = filter({{Cell("City"), Cell()}});
  other.categories(blank);
  other.write(Str(" ([a]) values ('x')"), false).ignore();
  EXPECT_EQ(other.statements.at(0), "delete from [A]..[G] where [City] = ''");
}

// A true flag marks a write that continues the save, so it inserts without a second delete.
TEST_F(SQLSinkText, AWriteThatContinuesASaveOnlyInserts) {
  Ptr<Table> pairs = filter({{Cell("City"), Cell("London")}});
  sink.categories(pairs);
  ASSERT_TRUE(sink.write(Str(" ([City]) values ('London')"), false).ok());
  ASSERT_TRUE(sink.write(Str(" ([City]) values ('London'),('London')"), true).ok());
  EXPECT_EQ(sink.statements, (std::vector<std::string>{"delete from [A]..[G] where [City] = 'London'",
                                                       "insert into [A]..[G] ([City]) values ('London')",
                                                       "insert into [A]..[G] ([City]) values ('London'),('London')"}));
}

// With no filter there is no delete, only the insert.
TEST_F(SQLSinkText, NoFilterNoDelete) {
  sink.write(Str(" ([a]) values ('x')"), false).ignore();
  ASSERT_EQ(sink.statements.size(), 1u);
  EXPECT_EQ(sink.statements[0], "insert into [A]..[G] ([a]) values ('x')");
}

// The delete fails, so the write returns its error and the insert is never sent.
TEST_F(SQLSinkText, FailedDeleteStopsTheInsert) {
  Ptr<Table> pairs = filter({{Cell("City"), Cell("London")}});
  sink.categories(pairs);
  sink.respond = [](Str const&, Ptr<Table>&) { return Status(Str("locked"), Status::error, -1); };
  EXPECT_EQ(sink.write(Str(" ([a]) values ('x')"), false).text.str(), "locked");
  EXPECT_EQ(sink.statements.size(), 1u);
}

// The first text is 27 bytes and the second 26. Each fits under 30 alone, but together they make
// 53, so the second write is refused. The statements stay at the first write's delete and insert.
TEST_F(SQLSinkText, AWritePastTheLimitIsRefusedBeforeItDeletesOrInserts) {
  Ptr<Table> pairs = filter({{Cell("City"), Cell("London")}});
  sink.categories(pairs);
  sink.limit(30);
  EXPECT_TRUE(sink.write(Str(" ([City]) values ('London')"), false).ok());
  EXPECT_EQ(sink.write(Str(" ([City]) values ('Paris')"), true).text.str(),
            "Unable to save: it would write more than the 30 bytes its table may write");
  EXPECT_EQ(sink.statements.size(), 2u);
}

TEST_F(SQLSinkText, LongInsertsAreSentInSlicesUntilOneFails) {
  Ptr<Table> t = table({{Cell("n")}});
  // The 2500 rows and the absence of a filter mean the statements are inserts only.
  for (int i = 1; i <= 2500; ++i) t->at(std::size_t(0), std::size_t(i), Cell(double(i)));
  int runs = 0;
  sink.respond = [&](Str const&, Ptr<Table>&) {
    return ++runs == 3 ? Status(Str("refused"), Status::error, -1) : Status();
  };
  // Writing a table builds its insert text and sends it in slices of 1000 rows; the third slice is
  // refused, so the write fails.
  EXPECT_FALSE(sink.write(Ptr<Table const>(t), false).ok());
  ASSERT_EQ(sink.statements.size(), 3u);
  // The first slice runs through (1000) and stops before (1001), where the second slice begins.
  EXPECT_EQ(sink.statements[0].rfind("insert into [A]..[G] ([n]) values (1),(2),", 0), 0u);
  EXPECT_NE(sink.statements[0].find(",(1000)"), std::string::npos);
  EXPECT_EQ(sink.statements[0].find("(1001)"), std::string::npos);
  EXPECT_EQ(sink.statements[1].rfind("insert into [A]..[G] ([n]) values (1001),", 0), 0u);
}

TEST_F(SQLSinkText, TableInsertText) {
  Ptr<Table> t = table({{Cell("a]b"), Cell("x'y"), Cell()}, {Cell("Year"), Cell(2020.0), Cell(0.5)}});
  Str text;
  ASSERT_TRUE(SQLSink::insertText(Ptr<Table const>(t), text).ok());
  // In this form numbers go bare and an empty cell becomes '', not NULL; the bracket in a]b is
  // doubled.
  EXPECT_EQ(text.str(), " ([a]]b], [Year]) values ('x''y', 2020),('', 0.5)");

  EXPECT_EQ(SQLSink::insertText(Ptr<Table const>(), text).text.str(), "Missing sql data");
  // A null table fails, while a table with no indices gives empty text.
  EXPECT_TRUE(SQLSink::insertText(Ptr<Table const>(makePtr<Table>()), text).ok());
  EXPECT_EQ(text.str(), "");
}

// A table of keys only inserts nothing, so only the delete runs, emptying the slice.
TEST_F(SQLSinkText, KeysOnlyWriteEmptiesTheSlice) {
  Ptr<Table> pairs = filter({{Cell("City"), Cell("London")}});
  sink.categories(pairs);
  Ptr<Table> keys = table({{Cell("City")}, {Cell("Year")}});
  EXPECT_TRUE(sink.write(Ptr<Table const>(keys), false).ok());
  ASSERT_EQ(sink.statements.size(), 1u);
  EXPECT_EQ(sink.statements[0], "delete from [A]..[G] where [City] = 'London'");
}

TEST_F(SQLSinkText, ReadSelectsByNameAndTheOtherNonEmptyPairs) {
  Ptr<Table> pairs = filter({{Cell("City"), Cell("Paris")},
                             {Cell("Year"), Cell("")},
                             {Cell("Kind"), Cell("b'c")},
                             {Cell("Year"), Cell(2020.0)}});
  // The name London[City] gives the first condition. The filter's City pair is dropped because the
  // name already sets that column, the empty Year pair is skipped, and Year 2020 is kept, bare.
  EXPECT_EQ(SQLSink::selectText(arena, Str("G"), Str("London[City]"), pairs).str(),
            "select * from [A]..[G] where [City] = 'London' and [Kind] = 'b''c' and [Year] = 2020");
  sink.name(Str("London[City]"));
  sink.categories(pairs);
  Ptr<Table> result;
  // read builds the same select from the sink's name and filter.
  sink.read(result).ignore();
  EXPECT_EQ(sink.statements.at(0),
            "select * from [A]..[G] where [City] = 'London' and [Kind] = 'b''c' and [Year] = 2020");
}

// A name splits at its '['. The value is everything before it, and the column runs to the next ']'
// or to the end; text after that ']' is dropped. A name with no '[' serves as both value and
// column.
TEST_F(SQLSinkText, NameSplit) {
  struct Case {
    char const *name, *value, *column;
  } cases[] = {{"London[City]", "London", "City"},
               {"London", "London", "London"},
               {"a[b", "a", "b"},
               {"x]y[z", "x]y", "z"},
               {"v[c]tail", "v", "c"},
               {"[c]", "", "c"},
               {"O'B]r[Ci'ty]", "O'B]r", "Ci'ty"}};
  for (auto const& c : cases) {
    Str value, column;
    SQLSink::splitName(Str(c.name), value, column);
    EXPECT_EQ(value.str(), c.value) << c.name;
    EXPECT_EQ(column.str(), c.column) << c.name;
  }
}

TEST_F(SQLSinkText, ExecuteArguments) {
  EXPECT_EQ(SQLSink::executeText(arena, Str("P"), Ptr<Table const>()).str(), "exec [A]..P");
  // An empty cell and an empty text both go as null, a number goes bare, and a text goes quoted
  // with its quotes doubled.
  Ptr<Table> params = table({{Cell("Parameters"), Cell(), Cell(3.0), Cell("abc"), Cell(""), Cell("o'k")}});
  EXPECT_EQ(SQLSink::executeText(arena, Str("P"), Ptr<Table const>(params)).str(),
            "exec [A]..P  null, 3, 'abc', null, 'o''k'");
  Ptr<Table> keyOnly = table({{Cell("Parameters")}});
  // A Parameters key with no items gives a call with no arguments.
  EXPECT_EQ(SQLSink::executeText(arena, Str("P"), Ptr<Table const>(keyOnly)).str(), "exec [A]..P");
  Ptr<Table> result;
  sink.execute(Str("VX_GetGenres"), Ptr<Table const>(), result).ignore();
  EXPECT_EQ(sink.statements.at(0), "exec [A]..VX_GetGenres");
}

// The stream-side calls return OK and send no statement.
TEST_F(SQLSinkText, StreamSlotsDoNothing) {
  std::istream* stream = nullptr;
  EXPECT_TRUE(sink.read(stream).ok());
  EXPECT_EQ(stream, nullptr);
  EXPECT_TRUE(sink.reset().ok());
  EXPECT_TRUE(sink.writeHeader(Str("x"), false).ok());
  EXPECT_TRUE(sink.writeTrailer(Str("x"), false).ok());
  EXPECT_TRUE(sink.statements.empty());
}

}  // namespace
}  // namespace VX
