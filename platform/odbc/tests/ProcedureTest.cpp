// The arena script's stored procedures, called as the nested-table protocol and its query call them.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <memory>

using namespace VX::OdbcTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

class ProcedureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { source = std::make_unique<VX::OdbcTestSource>(); }
  static void TearDownTestSuite() { source.reset(); }

  // Each test works in a database of its own.
  void SetUp() override {
    arena = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    source->createDatabase(arena);
    session = std::make_unique<Session>(source->dataSource());
    ASSERT_TRUE(session->connected());
  }

  Result exec(std::string const& procedure, std::string const& arguments = {}) {
    return session->ok("exec [" + arena + "]..VX_" + procedure + (arguments.empty() ? "" : "  " + arguments));
  }

  // The save of the nested protocol: the id from VX_GetDravelId, then the rows under it.
  std::string save(std::string const& arguments, std::vector<std::string> const& values) {
    Result id = exec("GetDravelId", arguments);
    EXPECT_EQ(id.columns, std::vector<std::string>{"TableId"});
    if (id.rows.size() != 1) return {};
    std::string dravelId = *id.rows[0][0];
    session->run("delete from [" + arena + "]..[TableData] where [DravelId] = " + dravelId);
    std::string insert = "insert into [" + arena +
                         "]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], "
                         "[RelatedTableId], [AttributeTableId]) values  ('" +
                         dravelId + "', '1', 'Attributes', '1', 'T', '2', NULL)";
    for (size_t i = 0; i < values.size(); ++i)
      insert += ",('" + dravelId + "', '2', 'V', '" + std::to_string(i) + "', '" + values[i] + "', NULL, NULL)";
    session->ok(insert);
    return dravelId;
  }

  // The values a load reads back, in order.
  std::vector<std::string> read(std::string const& arguments) {
    Result r = exec("ReadDravel", arguments);
    EXPECT_EQ(r.columns,
              (std::vector<std::string>{"TableId", "Tag", "Item", "Value", "RelatedTableId", "AttributeTableId"}));
    std::vector<std::string> values;
    for (auto const& row : r.rows)
      if (row[1] == "V") values.push_back(row[3].value_or("<null>"));
    return values;
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
  std::string arena;
  std::unique_ptr<Session> session;
};

std::unique_ptr<VX::OdbcTestSource> ProcedureTest::source;

TEST_F(ProcedureTest, IdsAreIssuedPerSaveAndReused) {
  std::string first = save("'T', 'Cities', 'Europe\\West', 'Dravels', 'SQLDravel', 1, 0, 0", {"a", "b"});
  std::string other = save("'U', 'Cities', 'Europe\\West', 'Dravels', 'SQLDravel', 1, 0, 0", {"c"});
  EXPECT_NE(first, other);
  // The same genre, path, name, type and edition, in any case, keeps its id and loses its earlier rows.
  Result again = exec("GetDravelId", "'t', 'CITIES', 'europe\\west', 'dravels', 'SQLDravel', 1, 0, 0");
  EXPECT_EQ(texts(again), Rows{{first}});
  EXPECT_EQ(session->run("select [Value] from [" + arena + "]..[TableData] where [DravelId] = " + first).rows.size(),
            0u);
  EXPECT_EQ(session->run("select [Value] from [" + arena + "]..[TableData] where [DravelId] = " + other).rows.size(),
            2u);
  // A NULL text argument means an empty text.
  std::string unfiled = save("'T', 'Cities', null, 'Dravels', 'SQLDravel', 1, 0, 0", {"x"});
  EXPECT_EQ(texts(exec("GetDravelId", "'T', 'Cities', '', 'Dravels', 'SQLDravel', 1, 0, 0")), Rows{{unfiled}});
  EXPECT_EQ(texts(exec("ReadDravelId", "'T', 'Cities', null, 'Dravels', 0")), Rows{{unfiled}});
  EXPECT_EQ(texts(exec("GetGenres")), Rows{{"Cities"}});
}

TEST_F(ProcedureTest, RowsComeBackInTheOrderTheyWereInserted) {
  std::string id = save("'T', 'G', '', 'Dravels', 'SQLDravel', 1, 0, 0", {});
  // Two growing batches, as the protocol writes them: each replaces the rows written so far.
  std::string head = "insert into [" + arena +
                     "]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], "
                     "[RelatedTableId], [AttributeTableId]) values  ('" +
                     id + "', '1', 'Attributes', '1', 'T', '2', '3')";
  std::string batch1 = head + ",('" + id + "', '3', 'Note', '0', 'Note', NULL, NULL),('" + id +
                       "', '2', 'A', '0', 'A', NULL, NULL),('" + id + "', '2', 'A', '1', 'Nested', '4', NULL)";
  std::string batch2 =
      batch1 + ",('" + id + "', '4', 'X', '0', 'X', NULL, NULL),('" + id + "', '2', 'A', '2', 'after', NULL, NULL)";
  for (std::string const& batch : {batch1, batch2}) {
    session->ok("delete from [" + arena + "]..[TableData] where [DravelId] = " + id);
    session->ok(batch);
  }
  Result r = exec("ReadDravel", "'T', 'G', '', 'Dravels', 0");
  EXPECT_EQ(texts(r), (Rows{{"1", "Attributes", "1", "T", "2", "3"},
                            {"3", "Note", "0", "Note", "<null>", "<null>"},
                            {"2", "A", "0", "A", "<null>", "<null>"},
                            {"2", "A", "1", "Nested", "4", "<null>"},
                            {"4", "X", "0", "X", "<null>", "<null>"},
                            {"2", "A", "2", "after", "<null>", "<null>"}}));
  // What nothing matches reads as no rows.
  EXPECT_TRUE(exec("ReadDravel", "'T', 'G', 'elsewhere', 'Dravels', 0").rows.empty());
  EXPECT_TRUE(exec("ReadDravelId", "'Nobody', 'G', '', 'Dravels', 0").rows.empty());
}

// Edition 0 reads the latest save of a name, whether it was recorded under its type or, audited, only as an
// edition; edition n reads that edition.
TEST_F(ProcedureTest, LatestReadsAndEditions) {
  std::string plain = save("'T', 'Cities', 'a\\b', 'Dravels', 'SQLDravel', 1, 0, 0", {"v1"});
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Dravels', 0"), std::vector<std::string>{"v1"});
  save("'T', 'Cities', 'a\\b', 'Editions', 'SQLDravel', 1, 0, 1", {"v2"});
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Dravels', 0"), std::vector<std::string>{"v2"});
  save("'T', 'Cities', 'a\\b', 'Editions', 'SQLDravel', 1, 0, 2", {"v3", "w3"});
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Dravels', 0"), (std::vector<std::string>{"v3", "w3"}));
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Dravels', 1"), std::vector<std::string>{"v2"});
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Editions', 2"), (std::vector<std::string>{"v3", "w3"}));
  EXPECT_TRUE(read("'T', 'Cities', 'a\\b', 'Dravels', 3").empty());
  // A later plain save is the latest again, and keeps its id.
  EXPECT_EQ(save("'T', 'Cities', 'a\\b', 'Dravels', 'SQLDravel', 1, 0, 0", {"v4"}), plain);
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Dravels', 0"), std::vector<std::string>{"v4"});
  EXPECT_EQ(texts(exec("ReadDravelId", "'T', 'Cities', 'a\\b', 'Dravels', 0")), Rows{{plain}});
  EXPECT_EQ(read("'T', 'Cities', 'a\\b', 'Dravels', 2"), (std::vector<std::string>{"v3", "w3"}));

  // The end point's latest-edition lookup reads the procedures' index.
  EXPECT_EQ(texts(session->ok("select max([edition]) as Edition from [" + arena +
                              "]..[TableIndex] where [Genre] = 'Cities' and [name] = 'T'")),
            Rows{{"2"}});

  // Listings of the nested query.
  save("'U', 'Cities', 'a\\b', 'Editions', 'SQLDravel', 1, 0, 1", {"u"});
  save("'V', 'Cities', 'a\\c\\d', 'Dravels', 'SQLDravel', 1, 0, 0", {"v"});
  save("'W', 'Towns', 'x', 'Dravels', 'SQLDravel', 1, 0, 0", {"w"});
  Result objects = exec("GetDravels", "'Cities', 'a\\b', 'Dravels'");
  EXPECT_EQ(objects.columns, std::vector<std::string>{"DravelId"});
  EXPECT_EQ(texts(objects), (Rows{{"T"}, {"U"}}));
  EXPECT_EQ(texts(exec("GetDravels", "'Cities', 'a\\b', 'Editions'")), (Rows{{"T.1"}, {"T.2"}, {"U.1"}}));
  EXPECT_TRUE(exec("GetDravels", "'Cities', 'a', 'Dravels'").rows.empty());
  Result categories = exec("GetCategories", "'Cities', 'a', 'Dravels'");
  EXPECT_EQ(categories.columns, std::vector<std::string>{"Categories"});
  EXPECT_EQ(texts(categories), (Rows{{"a\\b"}, {"a\\c\\d"}}));
  EXPECT_EQ(texts(exec("GetGenres")), (Rows{{"Cities"}, {"Towns"}}));
}

TEST_F(ProcedureTest, RolesAreSetAndListed) {
  auto status = [&](std::string const& arguments) {
    Result r = exec("SetGenreRole", arguments);
    EXPECT_EQ(r.columns, std::vector<std::string>{"Status"});
    return r.rows.size() == 1 ? r.rows[0][0].value_or("<null>") : "<no row>";
  };
  EXPECT_EQ(status("'Cities', '', 'ann', 'Reader', 'Add', ''"), "");
  EXPECT_EQ(status("'Cities', '', 'bob', 'Writer', 'Add', null"), "");
  EXPECT_EQ(status("'Towns', '', 'ann', 'Writer', 'Add', ''"), "");
  Result users = exec("ListUsers", "'', '', 'Cities'");
  EXPECT_EQ(users.columns, (std::vector<std::string>{"Genre", "User", "Role"}));
  EXPECT_EQ(texts(users), (Rows{{"Cities", "ann", "Reader"}, {"Cities", "bob", "Writer"}}));
  EXPECT_EQ(status("'Cities', '', 'ann', 'Writer', 'Update', 'Reader'"), "");
  EXPECT_EQ(status("'Cities', '', 'bob', 'Writer', 'Remove', ''"), "");
  EXPECT_EQ(texts(exec("ListUsers", "'', '', 'Cities'")), (Rows{{"Cities", "ann", "Writer"}}));
  EXPECT_EQ(texts(exec("ListUsers", "'', '', ''")), (Rows{{"Cities", "ann", "Writer"}, {"Towns", "ann", "Writer"}}));
  EXPECT_EQ(status("'Cities', '', 'ann', 'Writer', 'Promote', ''"), "Unknown action Promote");
  EXPECT_EQ(status("'Cities', '', '', 'Writer', 'Add', ''"), "No user given");
  EXPECT_EQ(status("'Cities', '', 'ann', null, 'Add', ''"), "No role given");
}

TEST_F(ProcedureTest, ArgumentsAreCheckedAgainstTheParameters) {
  Result many = session->run("exec [" + arena + "]..VX_GetGenres  'x'");
  ASSERT_EQ(many.rc, SQL_ERROR);
  EXPECT_EQ(many.errors[0].message, "[vx][SQLite]Procedure or function VX_GetGenres has too many arguments specified.");
  Result few = session->run("exec [" + arena + "]..VX_ReadDravel  'T', 'G'");
  ASSERT_EQ(few.rc, SQL_ERROR);
  EXPECT_EQ(
      few.errors[0].message,
      "[vx][SQLite]Procedure or function 'VX_ReadDravel' expects parameter '@categories', which was not supplied.");
  Result named = session->run("exec [" + arena + "]..VX_GetGenres  @x = 1");
  EXPECT_EQ(named.rc, SQL_ERROR);
  // Procedure names compare without case, as every name does.
  EXPECT_EQ(session->run("exec [" + arena + "]..vx_getgenres").rc, SQL_SUCCESS);
}

// A save is one transaction: rolled back, neither its index entry nor its rows remain.
TEST_F(ProcedureTest, ARolledBackSaveLeavesNothing) {
  ASSERT_EQ(session->setAutocommit(false), SQL_SUCCESS);
  save("'T', 'G', '', 'Dravels', 'SQLDravel', 1, 0, 0", {"a", "b"});
  EXPECT_EQ(read("'T', 'G', '', 'Dravels', 0").size(), 2u);
  ASSERT_EQ(session->endTransaction(false), SQL_SUCCESS);
  EXPECT_TRUE(read("'T', 'G', '', 'Dravels', 0").empty());
  EXPECT_TRUE(exec("GetGenres").rows.empty());
  ASSERT_EQ(session->endTransaction(false), SQL_SUCCESS);
  ASSERT_EQ(session->setAutocommit(true), SQL_SUCCESS);
}

// A procedure whose last statement only reads hands its rows over as they are fetched, after its savepoint ends:
// a cursor closed after a few rows leaves the arena free for any statement, even one that needs no statement
// reading the table (a drop), in either commit mode.
TEST_F(ProcedureTest, ACursorClosedEarlyLeavesTheArenaFree) {
  for (bool autocommit : {false, true}) {
    SCOPED_TRACE(autocommit);
    ASSERT_EQ(session->setAutocommit(autocommit), SQL_SUCCESS);
    std::vector<std::string> values(900, "v");
    save("'T', 'G', '', 'Dravels', 'SQLDravel', 1, 0, 0", values);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, session->handle(), &statement), SQL_SUCCESS);
    std::string const call = "exec [" + arena + "]..VX_ReadDravel  'T', 'G', '', 'Dravels', 0";
    ASSERT_EQ(SQLExecDirect(statement, (SQLCHAR*)call.c_str(), SQL_NTS), SQL_SUCCESS);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SQLFetch(statement), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_SUCCESS);
    // The statement stays allocated: only closing its cursor ends the read.
    Result dropped = session->run("drop table [" + arena + "]..[TableData]");
    EXPECT_TRUE(dropped.ok()) << dropped.message();
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (!autocommit) {
      ASSERT_EQ(session->endTransaction(false), SQL_SUCCESS);
    }
  }
}

}  // namespace
