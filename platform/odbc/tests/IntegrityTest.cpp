// What a client of the driver cannot do to an arena: reach the engine's or the driver's own tables, run
// anything but the arena's procedures, or store a value its column's type cannot hold.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VX::OdbcTest;

namespace {

// Every expected message starts with this; refused prepends it.
constexpr char Prefix[] = "[vx][SQLite]";
using Rows = std::vector<std::vector<std::string>>;

// One database, A, is shared by every test of the suite.
class IntegrityTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>();
    source->createDatabase("A");
  }
  static void TearDownTestSuite() { source.reset(); }

  static void refused(Session& session, std::string const& statement, std::string const& state, SQLINTEGER native,
                      std::string const& message) {
    // SCOPED_TRACE names the statement in any failure raised inside a loop.
    SCOPED_TRACE(statement);
    Result r = session.run(statement);
    // These assertions return only from this helper, so a caller looping over cases goes on to its
    // next case.
    ASSERT_EQ(r.rc, SQL_ERROR);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors[0].state, state);
    EXPECT_EQ(r.errors[0].native, native);
    EXPECT_EQ(r.errors[0].message, Prefix + message);
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
};

std::unique_ptr<VX::OdbcTestSource> IntegrityTest::source;

TEST_F(IntegrityTest, SystemTablesAreNoObjectsOfAStatement) {
  Session session(source->dataSource());
  ASSERT_TRUE(session.connected());
  // Each statement is paired with how the message names its object: database and table without
  // brackets, with the schema as written, either empty or dbo.
  struct Case {
    std::string statement, display;
  } const reads[] = {
      {"select * from [A]..sqlite_schema", "A..sqlite_schema"},
      {"select name from [A]..[SQLITE_MASTER]", "A..SQLITE_MASTER"},
      {"select * from [A]..vx_procedures", "A..vx_procedures"},
      {"select [TableId] from [A]..[TableIndex] join [A].dbo.vx_procedures on 1 = 1", "A.dbo.vx_procedures"},
      {"insert into [A]..[vx_procedures] ([name], [params], [body]) values  ('VX_Evil', '', 'drop table TableData')",
       "A..vx_procedures"},
      {"insert into [A]..sqlite_sequence ([name], [seq]) values  ('TableIndex', 5)", "A..sqlite_sequence"},
      {"delete from [A]..VX_PROCEDURES", "A..VX_PROCEDURES"},
      {"delete from [A]..sqlite_schema where 1 = 1", "A..sqlite_schema"},
      {"create table [A]..[sqlite_x] ([N] int)", "A..sqlite_x"},
      // The engine's table functions answer to plain names too.
      {"select * from [A]..pragma_table_info", "A..pragma_table_info"},
      {"select * from [A]..json_each", "A..json_each"},
  };
  for (Case const& c : reads) {
    // Every statement in the list fails as if its object did not exist, with the same state and
    // native code.
    refused(session, c.statement, "42S02", 208, "Invalid object name '" + c.display + "'.");
    // The arena's procedures still run after every attempt.
    EXPECT_EQ(texts(session.ok("exec [A]..VX_GetGenres")), Rows{}) << c.statement;
  }
  // Drop, update and exec each get their own refusal: update is not an accepted statement at all,
  // and these tables cannot be called as procedures.
  refused(session, "drop table [A]..vx_procedures", "42S02", 3701,
          "Cannot drop the table 'A..vx_procedures', because it does not exist or you do not have permission.");
  refused(session, "update [A]..vx_procedures set body = ''", "42000", 102,
          "Incorrect syntax near 'update'. The statements accepted are select, insert, delete, exec, create "
          "database, create table and drop table.");
  for (char const* name : {"sqlite_schema", "vx_procedures"})
    refused(session, std::string("exec [A]..") + name, "42000", 2812,
            std::string("Could not find stored procedure '") + name + "'.");
  // sys.objects does not list the driver's table either.
  EXPECT_EQ(texts(session.ok("select count(*) as N from [A].sys.objects where name = 'vx_procedures'")), Rows{{"0"}});
  // A procedure call that writes still returns its one row after all the refused attempts.
  EXPECT_EQ(session.ok("exec [A]..VX_GetDravelId  'T', 'G', '', 'Dravels', 'SQLDravel', 1, 0, 0").rows.size(), 1u);
}

TEST_F(IntegrityTest, TypedColumnsTakeOnlyWhatTheyHold) {
  Session session(source->dataSource());
  session.ok(
      "create table [A]..[Typed] ([K] nvarchar(10), [I] int, [B] bigint, [S] tinyint, [F] float, "
      "[D] decimal(5, 2), [X] bit, [V] varchar(3), [N] nvarchar(4))");
  // Each case pairs a column with a literal it cannot hold, and gives the expected state, native
  // code and message. Quoted numbers are converted too, so '-2147483649' overflows just as a bare
  // number would.
  struct Case {
    std::string column, value, state;
    SQLINTEGER native;
    std::string message;
  } const cases[] = {
      {"I", "99999999999999999999", "22003", 8115, "Arithmetic overflow error converting expression to data type int."},
      {"I", "2147483648", "22003", 8115, "Arithmetic overflow error converting expression to data type int."},
      {"I", "'-2147483649'", "22003", 8115, "Arithmetic overflow error converting expression to data type int."},
      {"I", "1e400", "22003", 8115, "Arithmetic overflow error converting expression to data type int."},
      {"I", "'abc'", "22018", 245, "Conversion failed when converting the varchar value 'abc' to data type int."},
      {"I", "'nan'", "22018", 245, "Conversion failed when converting the varchar value 'nan' to data type int."},
      {"I", "'1.5'", "22018", 245, "Conversion failed when converting the varchar value '1.5' to data type int."},
      {"I", "concat('4', 'x')", "22018", 245,
       "Conversion failed when converting the varchar value '4x' to data type int."},
      {"B", "-9223372036854775809", "22003", 8115,
       "Arithmetic overflow error converting expression to data type bigint."},
      {"S", "256", "22003", 8115, "Arithmetic overflow error converting expression to data type tinyint."},
      {"S", "-1", "22003", 8115, "Arithmetic overflow error converting expression to data type tinyint."},
      {"F", "1e400", "22003", 8115, "Arithmetic overflow error converting expression to data type float."},
      {"F", "'nan'", "22018", 8114, "Error converting data type varchar to float."},
      {"F", "'inf'", "22018", 8114, "Error converting data type varchar to float."},
      {"D", "1000", "22003", 8115, "Arithmetic overflow error converting expression to data type numeric."},
      {"X", "'yes'", "22018", 245, "Conversion failed when converting the varchar value 'yes' to data type bit."},
      {"V", "'abcd'", "22001", 8152, "String or binary data would be truncated."},
      {"V", "'ab c'", "22001", 8152, "String or binary data would be truncated."},
      {"N", "concat('abc', 'de')", "22001", 8152, "String or binary data would be truncated."},
      // National texts count UTF-16 units: five accented letters, three characters beyond the first plane.
      {"N", "'\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9'", "22001", 8152, "String or binary data would be truncated."},
      {"N", "'\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80'", "22001", 8152,
       "String or binary data would be truncated."},
  };
  // Each insert puts a good row before the bad one. The table is still empty afterwards, so a
  // failed statement stores none of its rows.
  for (Case const& c : cases) {
    // A good row before the bad one: nothing of the statement is stored.
    refused(session, "insert into [A]..[Typed] ([K], [" + c.column + "]) values  ('good', 1),('bad', " + c.value + ")",
            c.state, c.native, c.message);
  }
  EXPECT_EQ(texts(session.ok("select count(*) as N from [A]..[Typed]")), Rows{{"0"}});

  // What the types hold goes in converted as the server converts it, quoted or bare.
  // Blanks beyond a text's length are cut off, as the server does.
  session.ok(
      "insert into [A]..[Typed] ([K], [I], [B], [S], [F], [D], [X], [V], [N]) values "
      " ('edges', '-2147483648', '-9223372036854775808', 255, '2.5e10', 999.99, 'TRUE', 'abc', "
      "'\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9'),"
      "('cut', 7.9, 9223372036854775807, ' 12 ', '-0.1', '-999.99', 2, 'ab    ', '\xF0\x9F\x98\x80\xF0\x9F\x98\x80'),"
      "('computed', concat('4', '2'), NULL, '', 1e10, 0, 'false', NULL, concat('ab', 'cd   '))");
  // Rows come back in K order: computed, cut, edges. 7.9 into an int becomes 7, and ' 12 ' into a
  // tinyint becomes 12. Into the bit column, 'TRUE' and 2 become 1, while 'false' and 0 become 0.
  // '' into a tinyint reads as null. Into varchar(3), 'ab    ' keeps 'ab ' because only the blanks
  // beyond the length are cut, and concat('ab', 'cd   ') into nvarchar(4) becomes abcd.
  Result r = session.ok("select [K], [I], [B], [S], [F], [D], [X], [V], [N] from [A]..[Typed] order by [K]");
  EXPECT_EQ(texts(r), (Rows{{"computed", "42", "<null>", "<null>", "1e+10", "0", "0", "<null>", "abcd"},
                            {"cut", "7", "9223372036854775807", "12", "-0.1", "-999.99", "1", "ab ",
                             "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
                            {"edges", "-2147483648", "-9223372036854775808", "255", "2.5e+10", "999.99", "1", "abc",
                             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}}));
  // Dropping the table frees its name in A, which outlives the test.
  session.ok("drop table [A]..[Typed]");
}

TEST_F(IntegrityTest, ProcedureArgumentsTakeOnlyWhatTheirTypesHold) {
  Session session(source->dataSource());
  // Each case appends the last argument, which the messages show is converted to int.
  std::string const call = "exec [A]..VX_GetDravelId 'Args', 'G', '', 'Dravels', 'SQLDravel', 1, 0, ";
  refused(session, call + "'abc'", "22018", 245,
          "Conversion failed when converting the varchar value 'abc' to data type int.");
  refused(session, call + "2147483648", "22003", 8115,
          "Arithmetic overflow error converting expression to data type int.");
  refused(session, call + "'1e400'", "22018", 245,
          "Conversion failed when converting the varchar value '1e400' to data type int.");
  // None of the refused calls added a row for 'Args'.
  EXPECT_EQ(texts(session.ok("select count(*) as N from [A]..[TableIndex] where [Name] = 'Args'")), Rows{{"0"}});
  // Converted as a column converts: a quoted whole number, a bare number cut toward zero, '' as no value.
  for (char const* edition : {"'3'", "4.9", "''"}) EXPECT_EQ(session.ok(call + edition).rows.size(), 1u) << edition;
  EXPECT_EQ(texts(session.ok("select [Edition] from [A]..[TableIndex] where [Name] = 'Args' order by [Edition]")),
            (Rows{{"0"}, {"3"}, {"4"}}));
}

}  // namespace
