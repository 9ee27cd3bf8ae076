// Every statement shape the SQL plug-ins send, run through the driver manager with the sink's calls.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace VX::OdbcTest;

namespace {

constexpr char Prefix[] = "[vx][SQLite]";

struct Case {
  std::string statement;
  std::vector<std::string> columns;            // empty: no result set
  std::vector<std::vector<std::string>> rows;  // NULL as "<null>"
  bool anyOrder = false;
  SQLRETURN rc = SQL_SUCCESS;
  SQLLEN rowCount = -2;  // -2: not checked
  std::string state;     // an expected error's SQLSTATE
  std::string message;   // and its message
};

Case query(std::string statement, std::vector<std::string> columns, std::vector<std::vector<std::string>> rows,
           bool anyOrder = false) {
  Case c;
  c.statement = std::move(statement);
  c.columns = std::move(columns);
  c.rows = std::move(rows);
  c.anyOrder = anyOrder;
  return c;
}

Case changes(std::string statement, SQLLEN rowCount) {
  Case c;
  c.statement = std::move(statement);
  c.rowCount = rowCount;
  return c;
}

Case matchesNothing(std::string statement) {
  Case c;
  c.statement = std::move(statement);
  c.rc = SQL_NO_DATA;
  return c;
}

Case fails(std::string statement, std::string state, std::string message) {
  Case c;
  c.statement = std::move(statement);
  c.state = std::move(state);
  c.message = std::move(message);
  return c;
}

class StatementTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>();
    source->createDatabase("Arena");
    source->run("create table [Arena]..[Cities] ([City] nvarchar(50), [Year] int, [Population] float)");
    source->run("create table [Arena]..[Empty] ([A] nvarchar(10))");
  }
  static void TearDownTestSuite() { source.reset(); }

  void check(Session& session, Case const& c) {
    SCOPED_TRACE(c.statement);
    Result r = session.run(c.statement, Read::Bound);
    if (!c.state.empty()) {
      ASSERT_EQ(r.rc, SQL_ERROR);
      ASSERT_FALSE(r.errors.empty());
      EXPECT_EQ(r.errors[0].state, c.state);
      EXPECT_EQ(r.errors[0].message, Prefix + c.message);
      return;
    }
    ASSERT_EQ(r.rc, c.rc) << r.message();
    EXPECT_EQ(r.columns, c.columns);
    auto rows = texts(r);
    auto expected = c.rows;
    if (c.anyOrder) {
      std::sort(rows.begin(), rows.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(rows, expected);
    if (c.rowCount != -2) {
      EXPECT_EQ(r.rowCount, c.rowCount);
    }
    // A query reads the same through SQLGetData in chunks.
    if (c.statement.rfind("select", 0) == 0) {
      Result chunked = session.run(c.statement, Read::Chunked, 7);
      EXPECT_EQ(chunked.rows, r.rows);
    }
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
};

std::unique_ptr<VX::OdbcTestSource> StatementTest::source;

TEST_F(StatementTest, EveryConstructOfTheProtocols) {
  Session session(source->dataSource());
  ASSERT_TRUE(session.connected());
  std::vector<Case> cases = {
      // Inserts: numbers as quoted text into number columns, bare numbers, NULL, several rows.
      changes("insert into [Arena]..[Cities] ([City], [Year], [Population]) values  ('London', '2020', '8.9'),"
              "('Paris', NULL, NULL),('O''Brien', '2021', '0.1'),('Rome', 2020, 2.75)",
              4),
      // The arena check: a literal against the catalogue of databases, names without case.
      query("select name from sys.databases where name = 'Arena'", {"name"}, {{"Arena"}}),
      query("select name from sys.databases where name = 'ARENA'", {"name"}, {{"Arena"}}),
      query("select name from sys.databases where name = 'O''Brien'", {"name"}, {}),
      // Reading an object: select * with a literal and a bare number; text compares without case.
      query("select * from [Arena]..[Cities] where [City] = 'London' and [Year] = 2020", {"City", "Year", "Population"},
            {{"London", "2020", "8.9"}}),
      query("select * from [Arena]..[Cities] where [City] = 'LONDON'", {"City", "Year", "Population"},
            {{"London", "2020", "8.9"}}),
      query("select [City], [Population] from [Arena]..[Cities] where [Year] is null", {"City", "Population"},
            {{"Paris", "<null>"}}),
      // The latest edition: max under an alias, lower-case column names, no rows giving NULL.
      query("select max([edition]) as Edition from [Arena]..[TableIndex] where [Genre] = 'Cities' and [name] = 'T'",
            {"Edition"}, {{"<null>"}}),
      // Genres from the catalogue view of the arena, the driver's own table hidden.
      query("select name from [Arena].sys.objects where type_desc = 'USER_TABLE'", {"name"},
            {{"Cities"}, {"Empty"}, {"GenreRoles"}, {"TableData"}, {"TableIndex"}}, true),
      // Categories: distinct values under an alias, and the columns not yet used through the joined views.
      query("select distinct [Year] as Categories from [Arena]..[Cities]", {"Categories"},
            {{"2020"}, {"2021"}, {"<null>"}}, true),
      query("select concat('[', c.name, ']') as Categories from [Arena].sys.objects o join [Arena].sys.columns c "
            "on o.object_id = c.object_id where o.type_desc = 'USER_TABLE' and o.name = 'Cities' and c.name not in "
            "('City')",
            {"Categories"}, {{"[Year]"}, {"[Population]"}}),
      query("select concat('[', c.name, ']') as Categories from [Arena].sys.objects o inner join "
            "[Arena].sys.columns c on o.object_id = c.object_id where o.name = 'cities' and c.name not in "
            "('City', 'YEAR')",
            {"Categories"}, {{"[Population]"}}),
      // Objects: a constant under distinct, once when the table has rows and not at all when it is empty.
      query("select distinct '[Cities]' as DravelId from [Arena]..[Cities]", {"DravelId"}, {{"[Cities]"}}),
      query("select distinct '[Empty]' as DravelId from [Arena]..[Empty]", {"DravelId"}, {}),
      // Objects one level down: cast to text, concat, ordered by the alias; NULL concatenates as empty.
      query("select distinct concat(cast([Year] as nvarchar(4000)), '[Year]') as DravelId from [Arena]..[Cities] "
            "where [City] = 'London' order by DravelId",
            {"DravelId"}, {{"2020[Year]"}}),
      query("select distinct concat(cast([Year] as nvarchar(4000)), '[Year]') as DravelId from [Arena]..[Cities] "
            "order by DravelId",
            {"DravelId"}, {{"2020[Year]"}, {"2021[Year]"}, {"[Year]"}}),
      query("select concat(cast([Population] as nvarchar(4000)), '|', cast([City] as nvarchar(3))) as P from "
            "[Arena]..[Cities] where [City] = 'O''Brien'",
            {"P"}, {{"0.1|O'B"}}),
      // Deletes: one that matches nothing answers SQL_NO_DATA.
      matchesNothing("delete from [Arena]..[Cities] where [City] = 'Nobody' and [Year] = 2020"),
      changes("delete from [Arena]..[Cities] where [City] = 'Rome'", 1),
      // The nested protocol's rows.
      matchesNothing("delete from [Arena]..[TableData] where [DravelId] = 17"),
      changes("insert into [Arena]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], [RelatedTableId], "
              "[AttributeTableId]) values  ('17', '1', 'Attributes', '1', 'T', '2', NULL),('17', '2', 'City', "
              "'0', 'City', NULL, NULL)",
              2),
      query("select [TableId], [Tag], [Item], [Value], [RelatedTableId] from [Arena]..[TableData] where "
            "[DravelId] = 17",
            {"TableId", "Tag", "Item", "Value", "RelatedTableId"},
            {{"1", "Attributes", "1", "T", "2"}, {"2", "City", "0", "City", "<null>"}}),
      // Procedures: positional literals, numbers and null, and a procedure without arguments.
      query("exec [Arena]..VX_ReadDravel  'T', 'Cities', null, 'Dravels', 0",
            {"TableId", "Tag", "Item", "Value", "RelatedTableId", "AttributeTableId"}, {}),
      query("exec [Arena]..VX_GetGenres", {"Genre"}, {}),
      // Names come back exactly as aliased; an unnamed computed column has no name.
      query("select [City] as [my ]] name], count(*) from [Arena]..[Cities] where [City] = 'Paris'", {"my ] name", ""},
            {{"Paris", "1"}}),
      // The unused object-id lookup names a column that does not exist.
      fails("select * from [Arena]..[TableIndex] where [T] = 'T' and [Genre] = 'G' and [Categories] = 'a\\b' and "
            "[Name] = 'T' and [Type] = 'Dravels' and [Edition] = 0",
            "42S22", "Invalid column name 'T'."),
      // The server's messages for unknown names.
      fails("select * from [Arena]..[Nope]", "42S02", "Invalid object name 'Arena..Nope'."),
      fails("select * from [Nope]..[Cities]", "42000",
            "Database 'Nope' does not exist. Make sure that the name is entered correctly."),
      fails("select [Nope] from [Arena]..[Cities]", "42S22", "Invalid column name 'Nope'."),
      fails("exec [Arena]..VX_Nope  'a'", "42000", "Could not find stored procedure 'VX_Nope'."),
      fails("drop table [Arena]..[Nope]", "42S02",
            "Cannot drop the table 'Arena..Nope', because it does not exist or you do not have permission."),
      fails("create table [Arena]..[cities] ([A] int)", "42S01",
            "There is already an object named 'Arena..cities' in the database."),
      fails("create database [arena]", "42000", "Database 'arena' already exists. Choose a different database name."),
      // Outside the dialect.
      fails("update [Arena]..[Cities] set [Year] = 1", "42000",
            "Incorrect syntax near 'update'. The statements accepted are select, insert, delete, exec, create "
            "database, create table and drop table."),
      fails("select [City] + 'x' as y from [Arena]..[Cities]", "42000", "Incorrect syntax near '+'."),
      fails("select * from [Arena]..[Cities]; drop table [Arena]..[Cities]", "42000", "Incorrect syntax near 'drop'."),
      fails("select 'abc from [Arena]..[Cities]", "42000", "Unclosed quotation mark starting at character 8."),
      fails("select * from [Cities]", "42S02", "Invalid object name 'Cities'."),
      fails("select upper([City]) as U from [Arena]..[Cities]", "42000",
            "'upper' is not a recognized built-in function name."),
  };
  for (Case const& c : cases) check(session, c);
  source->run("delete from [Arena]..[Cities]");
}

// Quotes, brackets and text that looks like SQL reach the database exactly as the literal or name says.
TEST_F(StatementTest, LiteralsAndNamesArriveUnchanged) {
  Session session(source->dataSource());
  session.ok("create table [Arena]..[Odd]]Name] ([Col]]1] nvarchar(50), [N] int)");
  std::vector<std::string> values = {"it's",
                                     "a]b",
                                     "''",
                                     "-- not a comment",
                                     "/* x */",
                                     "[y]",
                                     "\"quoted\"",
                                     "?1 ?",
                                     "'; drop table [Arena]..[Cities]; --",
                                     "Zürich",
                                     "日本",
                                     "😀 emoji",
                                     "",
                                     "  padded  "};
  std::string insert = "insert into [Arena]..[Odd]]Name] ([Col]]1], [N]) values ";
  for (size_t i = 0; i < values.size(); ++i) {
    std::string literal;
    for (char ch : values[i]) {
      literal += ch;
      if (ch == '\'') literal += '\'';
    }
    insert += (i ? ",('" : " ('") + literal + "', " + std::to_string(i) + ")";
  }
  EXPECT_EQ(session.ok(insert).rowCount, static_cast<SQLLEN>(values.size()));
  Result r = session.ok("select [Col]]1] from [Arena]..[Odd]]Name] order by [N]");
  ASSERT_EQ(r.columns, std::vector<std::string>{"Col]1"});
  ASSERT_EQ(r.rows.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(r.rows[i][0], values[i]);
  // Each literal also finds its row again.
  for (std::string const& v :
       {std::string("it''s"), std::string("a]b"), std::string("''; drop table [Arena]..[Cities]; --")})
    EXPECT_EQ(session.ok("select [N] from [Arena]..[Odd]]Name] where [Col]]1] = '" + v + "'").rows.size(), 1u) << v;
  EXPECT_EQ(texts(session.ok("select name from [Arena].sys.objects where name = 'odd]name'")),
            (std::vector<std::vector<std::string>>{{"Odd]Name"}}));
  session.ok("drop table [Arena]..[Odd]]Name]");
  EXPECT_EQ(session.run("select * from [Arena]..[Cities]").rc, SQL_SUCCESS);
}

// Numbers come back in the shortest text that reads back as the same number.
TEST_F(StatementTest, NumbersComeBackInTheirShortestText) {
  Session session(source->dataSource());
  session.ok("create table [Arena]..[Numbers] ([Id] int, [F] float, [I] bigint, [T] nvarchar(40))");
  session.ok(
      "insert into [Arena]..[Numbers] ([Id], [F], [I], [T]) values  ('1', '0.1', '9007199254740993', '0.1'),"
      "('2', '2.5e10', '-42', '007'),(3, -2.5e-7, 1.0, 1e3),('4', '0.30000000000000004', NULL, NULL),"
      "(5, 123456789.125, '', 'x')");
  Result r = session.ok("select [F], [I], [T] from [Arena]..[Numbers] order by [Id]");
  EXPECT_EQ(texts(r), (std::vector<std::vector<std::string>>{{"0.1", "9007199254740993", "0.1"},
                                                             {"2.5e+10", "-42", "007"},
                                                             {"-2.5e-07", "1", "1e3"},
                                                             {"0.30000000000000004", "<null>", "<null>"},
                                                             // An empty text holds no number: no value.
                                                             {"123456789.125", "<null>", "x"}}));
  EXPECT_EQ(
      texts(session.ok("select max([F]) as M, cast([I] as nvarchar(2)) as C from [Arena]..[Numbers] where [Id] = 1")),
      (std::vector<std::vector<std::string>>{{"0.1", "90"}}));
  session.ok("drop table [Arena]..[Numbers]");
}

// A table dropped and made again with other column types is described as it is now, by the connection that
// changed it (whose statements of the old shape are kept prepared) and by another one.
TEST_F(StatementTest, ATableMadeAgainIsDescribedAsItIsNow) {
  Session session(source->dataSource());
  Session other(source->dataSource());
  std::string const select = "select [K], [V] from [Arena]..[Remade] order by [K]";
  session.ok("create table [Arena]..[Remade] ([K] int, [V] float)");
  session.ok("insert into [Arena]..[Remade] ([K], [V]) values  (1, 2.5)");
  EXPECT_EQ(texts(session.ok(select)), (std::vector<std::vector<std::string>>{{"1", "2.5"}}));
  EXPECT_EQ(session.run(select, Read::Bound).displaySizes, (std::vector<SQLLEN>{20, 24}));
  EXPECT_EQ(other.run(select, Read::Bound).displaySizes, (std::vector<SQLLEN>{20, 24}));

  session.ok("drop table [Arena]..[Remade]");
  session.ok("create table [Arena]..[Remade] ([K] nvarchar(10), [V] nvarchar(30))");
  session.ok("insert into [Arena]..[Remade] ([K], [V]) values  ('a', 'text, not a number')");
  for (Session* reader : {&session, &other}) {
    Result bound = reader->run(select, Read::Bound);
    ASSERT_EQ(bound.rc, SQL_SUCCESS) << bound.message();
    EXPECT_EQ(bound.displaySizes, (std::vector<SQLLEN>{10, 30}));
    EXPECT_EQ(texts(bound), (std::vector<std::vector<std::string>>{{"a", "text, not a number"}}));
    EXPECT_EQ(texts(reader->ok(select)), texts(bound));
  }
  session.ok("drop table [Arena]..[Remade]");
}

// SQL Server takes at most 1000 rows in one insert; the driver refuses more with the same error, inserting none.
TEST_F(StatementTest, AnInsertTakesAtMostAThousandRows) {
  Session session(source->dataSource());
  session.ok("create table [Arena]..[Many] ([N] int, [T] nvarchar(10))");
  auto insert = [](size_t rows, bool expression) {
    std::string text = "insert into [Arena]..[Many] ([N], [T]) values ";
    for (size_t i = 0; i < rows; ++i)
      text += (i ? ",(" : " (") + std::to_string(i) + (expression ? ", concat('a', 'b'))" : ", 'x')");
    return text;
  };
  EXPECT_EQ(session.ok(insert(1000, false)).rowCount, 1000);
  for (bool expression : {false, true}) {
    Result refused = session.run(insert(1001, expression));
    ASSERT_EQ(refused.rc, SQL_ERROR);
    EXPECT_EQ(refused.errors[0].native, 10738);
    EXPECT_EQ(refused.errors[0].message, std::string(Prefix) +
                                             "The number of row value expressions in the INSERT statement exceeds the "
                                             "maximum allowed number of 1000 row values.");
  }
  EXPECT_EQ(texts(session.ok("select count(*) as N from [Arena]..[Many]")),
            (std::vector<std::vector<std::string>>{{"1000"}}));
  // A row that breaks a constraint leaves none of its statement's rows behind.
  session.ok("delete from [Arena]..[Many]");
  EXPECT_EQ(session.ok(insert(3, true)).rowCount, 3);
  Result mismatch = session.run("insert into [Arena]..[Many] ([N], [T]) values  (1, 'a'),(2)");
  EXPECT_EQ(mismatch.rc, SQL_ERROR);
  EXPECT_EQ(mismatch.errors[0].native, 109);
  session.ok("drop table [Arena]..[Many]");
}

// Values longer than the sink's bound buffer come back cut with success-with-information; read in chunks
// with SQLGetData they come back whole.
TEST_F(StatementTest, LongValuesReadWholeInChunks) {
  Session session(source->dataSource());
  session.ok("create table [Arena]..[Long] ([V] nvarchar(max), [W] nvarchar(20))");
  std::string longText;
  for (int i = 0; longText.size() < 5000; ++i) longText += "é" + std::to_string(i) + "😀";
  session.ok("insert into [Arena]..[Long] ([V], [W]) values  ('" + longText + "', NULL),('', 'short')");
  Result chunked = session.run("select [V], [W] from [Arena]..[Long]", Read::Chunked, 100);
  ASSERT_EQ(chunked.rows.size(), 2u);
  EXPECT_EQ(chunked.rows[0][0], longText);
  EXPECT_EQ(chunked.rows[0][1], std::nullopt);
  EXPECT_EQ(chunked.rows[1][0], "");
  EXPECT_EQ(chunked.rows[1][1], "short");
  Result bound = session.run("select [V], [W] from [Arena]..[Long]", Read::Bound);
  EXPECT_EQ(bound.displaySizes, (std::vector<SQLLEN>{4000, 20}));
  EXPECT_TRUE(bound.truncated);
  ASSERT_EQ(bound.rows.size(), 2u);
  ASSERT_TRUE(bound.rows[0][0]);
  size_t units = wide(*bound.rows[0][0]).size();  // 500 UTF-16 units, less an emoji that would be split
  EXPECT_TRUE(units == 500u || units == 499u) << units;
  EXPECT_EQ(longText.rfind(*bound.rows[0][0], 0), 0u);
  EXPECT_EQ(bound.rows[0][1], std::nullopt);
  EXPECT_EQ(bound.rows[1][0], "");
  session.ok("drop table [Arena]..[Long]");
}

}  // namespace
