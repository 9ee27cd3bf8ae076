// Connecting, databases, transactions and the ODBC answers clients rely on.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace VX::OdbcTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The source is shared by the whole suite and keeps its rows between tests, so each test clears
// Main..T before relying on its contents. Main's T has K and N; Second's T has only K.
class ConnectionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>("Connection Test");
    source->createDatabase("Main");
    source->createDatabase("Second");
    source->run("create table [Main]..[T] ([K] nvarchar(10), [N] int)");
    source->run("create table [Second]..[T] ([K] nvarchar(10))");
  }
  static void TearDownTestSuite() { source.reset(); }

  static std::unique_ptr<VX::OdbcTestSource> source;
};

std::unique_ptr<VX::OdbcTestSource> ConnectionTest::source;

TEST_F(ConnectionTest, AnUnknownDataSourceFailsWithTheDriverManagersMessage) {
  // No source of this name is set up, so the error comes from the driver manager as IM002.
  Session session("No Such Source");
  EXPECT_FALSE(session.connected());
  ASSERT_FALSE(session.connectErrors().empty());
  EXPECT_EQ(session.connectErrors()[0].state, "IM002");
  EXPECT_NE(session.connectErrors()[0].message.find("Data source name not found"), std::string::npos);
}

// Raw handles are used instead of Session so that the connection string can carry its own Database
// key.
TEST_F(ConnectionTest, AMissingDatabaseFolderFailsWithTheDriversMessage) {
  SQLHENV env;
  SQLHDBC dbc;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version must be set on the environment before a connection handle is allocated from
  // it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string missing = source->folder() + "/missing";
  // Braces quote the value, so the path is taken whole.
  WText in = wide("DSN=" + source->dataSource() + ";Database={" + missing + "}");
  SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, in.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  EXPECT_EQ(rc, SQL_ERROR);
  auto errors = diagnostics(SQL_HANDLE_DBC, dbc);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].state, "08001");
  EXPECT_EQ(errors[0].message, "[vx][SQLite]The data source's database folder '" + missing + "' does not exist.");
  // The connection string's own folder takes the place of the data source's.
  WText own = wide("DSN=" + source->dataSource() + ";Database=" + source->folder());
  SQLWCHAR out[512];
  SQLSMALLINT length = 0;
  // The completed string echoes the data source and the given folder, each key ending in ';'. The
  // length is counted in characters.
  EXPECT_EQ(SQLDriverConnectW(dbc, nullptr, own.data(), SQL_NTS, out, 512, &length, SQL_DRIVER_NOPROMPT), SQL_SUCCESS);
  EXPECT_EQ(narrow(out, static_cast<size_t>(length)),
            "DSN=" + source->dataSource() + ";Database=" + source->folder() + ";");
  // Handles are freed in order: the connection first, then the environment.
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// Database names map to files only when plain, and match without case.
TEST_F(ConnectionTest, DatabasesAreFilesOfTheFolder) {
  Session session(source->dataSource());
  ASSERT_TRUE(session.connected());
  // Before this test adds one, only Main and Second exist, listed in that order.
  EXPECT_EQ(texts(session.ok("select name from sys.databases")), (Rows{{"Main"}, {"Second"}}));
  // Each database is a file in the source folder, named after the database with the .sqlite
  // suffix.
  EXPECT_TRUE(std::filesystem::is_regular_file(source->folder() + "/Main.sqlite"));
  // Database and table names match regardless of case: MAIN and t reach Main..T.
  EXPECT_EQ(session.run("select * from [MAIN]..[t]").rc, SQL_SUCCESS);
  // Names that are not plain are refused both for reading and for creating: those with a slash or
  // backslash, and those made only of dots.
  for (std::string name : {"../Main", "a/b", "a\\b", ".", ".."}) {
    Result r = session.run("select * from [" + name + "]..[T]");
    ASSERT_EQ(r.rc, SQL_ERROR) << name;
    EXPECT_EQ(r.errors[0].message,
              "[vx][SQLite]Database '" + name + "' does not exist. Make sure that the name is entered correctly.");
    EXPECT_EQ(session.run("create database [" + name + "]").rc, SQL_ERROR) << name;
  }
  // None of the refused creates left a database behind.
  EXPECT_EQ(texts(session.ok("select name from sys.databases")), (Rows{{"Main"}, {"Second"}}));
  // A new database comes with the arena script's tables and procedures.
  session.ok("create database [New One]");
  EXPECT_EQ(texts(session.ok("select name from [new one].sys.objects where name = 'TableIndex'")),
            Rows{{"TableIndex"}});
  EXPECT_EQ(session.ok("exec [New One]..VX_GetGenres").columns, std::vector<std::string>{"Genre"});
  EXPECT_EQ(texts(session.ok("select name from sys.databases where name = 'new one'")), Rows{{"New One"}});
}

TEST_F(ConnectionTest, RollbackRestoresRowsAndCommitKeepsThem) {
  Session session(source->dataSource());
  // Clears rows left by earlier tests while still in autocommit, so the 'kept' row starts out
  // committed.
  session.ok("delete from [Main]..[T]");
  session.ok("insert into [Main]..[T] ([K], [N]) values  ('kept', 1)");
  // From here on, statements join one transaction until endTransaction.
  ASSERT_EQ(session.setAutocommit(false), SQL_SUCCESS);
  // A save: delete the slice and insert, in two databases, then roll back.
  session.ok("delete from [Main]..[T]");
  session.ok("insert into [Main]..[T] ([K], [N]) values  ('new', 2),('newer', 3)");
  // The transaction spans both database files, and the rollback undoes both.
  session.ok("insert into [Second]..[T] ([K]) values  ('other')");
  EXPECT_EQ(texts(session.ok("select [K] from [Main]..[T] order by [N]")), (Rows{{"new"}, {"newer"}}));
  {
    // Another connection does not see what is not committed.
    Session other(source->dataSource());
    // This connection is scoped to the block, so it ends before the rollback.
    EXPECT_EQ(texts(other.ok("select [K] from [Main]..[T]")), Rows{{"kept"}});
  }
  ASSERT_EQ(session.endTransaction(false), SQL_SUCCESS);
  EXPECT_EQ(texts(session.ok("select [K] from [Main]..[T]")), Rows{{"kept"}});
  EXPECT_TRUE(session.ok("select [K] from [Second]..[T]").rows.empty());
  // Committed, the rows stay.
  session.ok("insert into [Main]..[T] ([K], [N]) values  ('committed', 4)");
  // The commit keeps 'committed' and 'kept'; the delete after it opens a new transaction.
  ASSERT_EQ(session.endTransaction(true), SQL_SUCCESS);
  session.ok("delete from [Main]..[T] where [K] = 'kept'");
  // Switching autocommit back on commits what is open.
  ASSERT_EQ(session.setAutocommit(true), SQL_SUCCESS);
  Session other(source->dataSource());
  EXPECT_EQ(texts(other.ok("select [K] from [Main]..[T]")), Rows{{"committed"}});
}

TEST_F(ConnectionTest, NullsReadAsNullData) {
  Session session(source->dataSource());
  session.ok("delete from [Main]..[T]");
  session.ok("insert into [Main]..[T] ([K], [N]) values  (NULL, 1),('x', NULL),(NULL, NULL)");
  // Bound and chunked reads alike must return a null as an empty cell, not as empty text. The
  // checks rely on rows coming back in insertion order, since there is no order by.
  for (Read read : {Read::Bound, Read::Chunked}) {
    Result r = session.run("select [K], [N] from [Main]..[T]", read);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0], (std::vector<Cell>{std::nullopt, Cell("1")}));
    EXPECT_EQ(r.rows[1], (std::vector<Cell>{Cell("x"), std::nullopt}));
    EXPECT_EQ(r.rows[2], (std::vector<Cell>{std::nullopt, std::nullopt}));
  }
}

// Diagnostics read through SQLGetDiagFieldW agree with SQLGetDiagRecW.
TEST_F(ConnectionTest, DiagnosticFields) {
  Session session(source->dataSource());
  SQLHSTMT stmt;
  // A raw statement handle lets the diagnostics be read field by field.
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, session.handle(), &stmt), SQL_SUCCESS);
  WText text = wide("select * from [Main]..[Nope]");
  ASSERT_EQ(SQLExecDirectW(stmt, text.data(), SQL_NTS), SQL_ERROR);
  SQLINTEGER count = 0;
  // Record 0 is the header; its SQL_DIAG_NUMBER is the count of status records, one here.
  EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(count, 1);
  SQLWCHAR state[6] = {};
  SQLSMALLINT length = 0;
  // Six characters hold the five-character state plus the terminator; 42S02 is the state for the
  // missing table.
  EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_SQLSTATE, state, sizeof state, &length), SQL_SUCCESS);
  EXPECT_EQ(narrow(state, 5), "42S02");
  // Sixteen characters hold 15 plus the terminator, so the longer message is cut and the call
  // returns SQL_SUCCESS_WITH_INFO.
  SQLWCHAR message[16] = {};
  EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_MESSAGE_TEXT, message, sizeof message, &length),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(narrow(message, 15), "[vx][SQLite]Inv");
  SQLINTEGER native = 0;
  EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_NATIVE, &native, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(native, 208);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// What generic clients ask of a result beyond the sink's calls: a prepared statement, column descriptions and
// values in their own C types.
TEST_F(ConnectionTest, PreparedStatementsAndTypedValues) {
  Session session(source->dataSource());
  session.ok("delete from [Main]..[T]");
  // The '7' is quoted text, but N is an int column, so it is stored as the number 7.
  session.ok("insert into [Main]..[T] ([K], [N]) values  ('seven', '7')");
  SQLHSTMT stmt;
  ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, session.handle(), &stmt), SQL_SUCCESS);
  WText text = wide("select [K], [N], count(*) as C from [Main]..[T]");
  // The statement is prepared once and executed twice; the second run comes after the cursor is
  // closed.
  ASSERT_EQ(SQLPrepareW(stmt, text.data(), SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
  SQLWCHAR name[32];
  SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  // K is described from its declared nvarchar(10): a wide varchar of size 10.
  ASSERT_EQ(SQLDescribeColW(stmt, 1, name, 32, &nameLength, &type, &size, &digits, &nullable), SQL_SUCCESS);
  EXPECT_EQ(narrow(name, static_cast<size_t>(nameLength)), "K");
  EXPECT_EQ(type, SQL_WVARCHAR);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(SQLDescribeColW(stmt, 2, name, 32, &nameLength, &type, &size, &digits, &nullable), SQL_SUCCESS);
  // The int column N, like the count, is described as SQL_BIGINT.
  EXPECT_EQ(type, SQL_BIGINT);
  ASSERT_EQ(SQLDescribeColW(stmt, 3, name, 32, &nameLength, &type, &size, &digits, &nullable), SQL_SUCCESS);
  EXPECT_EQ(type, SQL_BIGINT);
  // The result has only three columns, so a fourth fails.
  EXPECT_EQ(SQLDescribeColW(stmt, 4, name, 32, &nameLength, &type, &size, &digits, &nullable), SQL_ERROR);
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  SQLINTEGER n = 0;
  SQLLEN indicator = 0;
  // A fixed-size C type needs no buffer length. A second read of the same column returns
  // SQL_NO_DATA because its value was already taken.
  EXPECT_EQ(SQLGetData(stmt, 2, SQL_C_LONG, &n, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(SQLGetData(stmt, 2, SQL_C_LONG, &n, 0, &indicator), SQL_NO_DATA);
  double d = 0;
  EXPECT_EQ(SQLGetData(stmt, 3, SQL_C_DOUBLE, &d, 0, &indicator), SQL_SUCCESS);
  EXPECT_EQ(d, 1.0);
  char narrowText[3];
  // Three bytes hold two characters plus the terminator, so "seven" arrives in pieces: "se", then
  // "ve", then "n" with SQL_SUCCESS, then SQL_NO_DATA. The first indicator gives the full length,
  // 5.
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_CHAR, narrowText, sizeof narrowText, &indicator), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(indicator, 5);
  EXPECT_EQ(std::string(narrowText), "se");
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_CHAR, narrowText, sizeof narrowText, &indicator), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(std::string(narrowText), "ve");
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_CHAR, narrowText, sizeof narrowText, &indicator), SQL_SUCCESS);
  EXPECT_EQ(std::string(narrowText), "n");
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_CHAR, narrowText, sizeof narrowText, &indicator), SQL_NO_DATA);
  SQLINTEGER wrong = 0;
  // Text that is not a number cannot be read as a long, and the read fails with 22018.
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_LONG, &wrong, 0, &indicator), SQL_ERROR);
  EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, stmt)[0].state, "22018");
  // count(*) collapses the table into one row, so there is no second row.
  EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
  // The prepared statement runs again.
  ASSERT_EQ(SQLFreeStmt(stmt, SQL_CLOSE), SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(stmt), SQL_SUCCESS);
  EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

}  // namespace
