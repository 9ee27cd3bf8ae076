// Names and texts longer than an SQLSMALLINT length can count, through the driver manager: names past the
// server's 128 characters are refused as the server refuses them, and a text that no such length can count (a
// long message, a column named so by a file made elsewhere) arrives cut with 01004, its length never wrapped.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

using namespace VX::OdbcTest;

namespace {

constexpr SQLSMALLINT MostChars = 32766;  // the longest text an SQLSMALLINT-sized buffer holds with its terminator
constexpr SQLSMALLINT MostBytes = 32764;  // the same in bytes of UTF-16

std::string tooLong(std::string const& start) {
  return "[vx][SQLite]The identifier that starts with '" + start + "' is too long. Maximum length is 128.";
}

std::string repeat(std::string const& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// U+1F34B, outside the basic plane: two UTF-16 units, as the server counts a name's length.
std::string const Astral = "\xF0\x9F\x8D\x8B";

class LengthTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>("LengthTest");
    source->createDatabase("L");
    source->run("create table [L]..[T] ([A] nvarchar(20))");
    source->run("insert into [L]..[T] ([A]) values ('x')");
    // A database made by another program may name a column beyond any bound the driver sets.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((source->folder() + "/Made.sqlite").c_str(), &db), SQLITE_OK);
    std::string create = "create table W (\"" + std::string(70000, 'w') + "\" text, \"" + std::string(20000, 'v') +
                         "\" text); insert into W values ('one', 'two');";
    EXPECT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  static void TearDownTestSuite() { source.reset(); }

  void SetUp() override {
    session = std::make_unique<Session>(source->dataSource());
    ASSERT_TRUE(session->connected());
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, session->handle(), &stmt), SQL_SUCCESS);
  }
  void TearDown() override {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }

  SQLRETURN exec(std::string const& statement) {
    SQLFreeStmt(stmt, SQL_CLOSE);
    WText text = wide(statement);
    return SQLExecDirectW(stmt, text.data(), static_cast<SQLINTEGER>(text.size()));
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
  std::unique_ptr<Session> session;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
};

std::unique_ptr<VX::OdbcTestSource> LengthTest::source;

TEST_F(LengthTest, NamesPastTheServersBoundAreRefusedAsItRefusesThem) {
  std::string const at128 = std::string(128, 'n');
  struct Case {
    char const* what;
    std::string statement;
    std::string start;  // of the name the message quotes; empty: the statement runs
  };
  std::vector<Case> cases = {
      {"a table of 100,000 characters", "select * from [L]..[" + std::string(100000, 't') + "]", std::string(128, 't')},
      {"an alias of 70,000 characters", "select [A] as [" + std::string(70000, 'a') + "] from [L]..[T]",
       std::string(128, 'a')},
      {"an alias as a text", "select [A] as '" + std::string(129, 'q') + "' from [L]..[T]", std::string(128, 'q')},
      {"a plain word", "select " + std::string(129, 'w') + " from [L]..[T]", std::string(128, 'w')},
      {"a quoted name", "select \"" + std::string(129, 'd') + "\" from [L]..[T]", std::string(128, 'd')},
      {"a database", "create database [" + std::string(129, 'b') + "]", std::string(128, 'b')},
      {"a column made", "create table [L]..[C] ([" + std::string(129, 'c') + "] int)", std::string(128, 'c')},
      {"a procedure", "exec [L]..[" + std::string(300, 'p') + "]", std::string(128, 'p')},
      {"characters of two units", "select [A] as [" + repeat(Astral, 65) + "] from [L]..[T]", repeat(Astral, 64)},
      {"at the bound", "select [A] as [" + at128 + "] from [L]..[T]", ""},
      {"at the bound in two-unit characters", "select [A] as [" + repeat(Astral, 64) + "] from [L]..[T]", ""},
      {"a table at the bound", "create table [L]..[" + at128 + "] ([" + at128 + "] int)", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    SQLRETURN rc = exec(c.statement);
    if (c.start.empty()) {
      EXPECT_EQ(rc, SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, stmt).front().message;
      continue;
    }
    ASSERT_EQ(rc, SQL_ERROR);
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[1024] = {};
    SQLSMALLINT length = -1;
    ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, message, 1024, &length), SQL_SUCCESS);
    EXPECT_EQ(narrow(state, 5), "42000");
    EXPECT_EQ(native, 103);
    EXPECT_EQ(narrow(message, static_cast<size_t>(length)), tooLong(c.start));
  }
  // A name at the bound is described whole.
  ASSERT_EQ(exec("select [" + at128 + "] as [" + at128 + "] from [L]..[" + at128 + "]"), SQL_SUCCESS);
  SQLWCHAR name[200] = {};
  SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  EXPECT_EQ(SQLDescribeColW(stmt, 1, name, 200, &length, &type, &size, &digits, &nullable), SQL_SUCCESS);
  EXPECT_EQ(length, 128);
  EXPECT_EQ(narrow(name, 128), at128);
  SQLSMALLINT most = 0;
  EXPECT_EQ(SQLGetInfoW(session->handle(), SQL_MAX_IDENTIFIER_LEN, &most, sizeof most, nullptr), SQL_SUCCESS);
  EXPECT_EQ(most, 128);
}

// A message of 100,000 characters (a syntax error quotes the long literal it met).
TEST_F(LengthTest, AMessageNoLengthCanCountArrivesCutWithItsLengthAtTheMost) {
  std::string literal(100000, 'q');
  ASSERT_EQ(exec("select 'z' '" + literal + "'"), SQL_ERROR);
  std::string const whole = "[vx][SQLite]Incorrect syntax near '" + literal + "'.";

  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = -1;
  EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length), SQL_SUCCESS);
  EXPECT_EQ(length, MostChars);
  for (SQLSMALLINT buffer : {SQLSMALLINT(512), SQLSMALLINT(MostChars + 1)}) {
    SCOPED_TRACE(buffer);
    std::vector<SQLWCHAR> message(static_cast<size_t>(buffer), 0xFFFF);
    length = -1;
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, message.data(), buffer, &length),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(length, MostChars);
    EXPECT_EQ(message[static_cast<size_t>(buffer - 1)], 0);
    EXPECT_EQ(narrow(message.data(), static_cast<size_t>(buffer - 1)),
              whole.substr(0, static_cast<size_t>(buffer - 1)));
  }
  SQLCHAR narrowState[6] = {}, narrowMessage[512] = {};
  length = -1;
  EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, narrowState, &native, narrowMessage, 512, &length),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_GE(length, 511);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(narrowMessage)), whole.substr(0, 511));

  std::vector<SQLWCHAR> field(1000);
  length = -1;
  EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_MESSAGE_TEXT, field.data(),
                             static_cast<SQLSMALLINT>(field.size() * sizeof(SQLWCHAR)), &length),
            SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(length, MostBytes);
  EXPECT_EQ(narrow(field.data(), 999), whole.substr(0, 999));
}

// Columns named by another program: 70,000 characters, more than any SQLSMALLINT counts, and 20,000, which a
// length in characters counts and one in bytes does not.
TEST_F(LengthTest, AColumnNameNoLengthCanCountIsDescribedCut) {
  ASSERT_EQ(exec("select * from [Made]..[W]"), SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, stmt).front().message;
  struct Expected {
    std::string name;
    SQLSMALLINT chars;  // as SQLDescribeColW counts it
  };
  std::vector<Expected> columns = {{std::string(70000, 'w'), MostChars}, {std::string(20000, 'v'), 20000}};
  for (SQLUSMALLINT c = 1; c <= 2; ++c) {
    Expected const& e = columns[c - 1];
    SCOPED_TRACE(e.name.size());
    SQLSMALLINT length = -1, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    EXPECT_EQ(SQLDescribeColW(stmt, c, nullptr, 0, &length, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(length, e.chars);
    std::vector<SQLWCHAR> name(300);
    EXPECT_EQ(SQLDescribeColW(stmt, c, name.data(), 300, &length, &type, &size, &digits, &nullable),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(length, e.chars);
    EXPECT_EQ(narrow(name.data(), 299), e.name.substr(0, 299));
    EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, stmt).front().state, "01004");
    // A buffer of the length reported and its terminator.
    std::vector<SQLWCHAR> big(static_cast<size_t>(e.chars) + 1);
    EXPECT_EQ(SQLDescribeColW(stmt, c, big.data(), static_cast<SQLSMALLINT>(big.size()), &length, &type, &size, &digits,
                              &nullable),
              e.chars == MostChars ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS);
    EXPECT_EQ(narrow(big.data(), static_cast<size_t>(e.chars)), e.name.substr(0, static_cast<size_t>(e.chars)));

    std::vector<SQLWCHAR> attribute(1000);
    length = -1;
    EXPECT_EQ(SQLColAttributeW(stmt, c, SQL_DESC_NAME, attribute.data(),
                               static_cast<SQLSMALLINT>(attribute.size() * sizeof(SQLWCHAR)), &length, nullptr),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(length, MostBytes);
    EXPECT_EQ(narrow(attribute.data(), 999), e.name.substr(0, 999));
    // The driver manager's narrow forms count what the driver counted.
    SQLCHAR narrowName[300] = {};
    length = -1;
    EXPECT_EQ(SQLDescribeCol(stmt, c, narrowName, 300, &length, &type, &size, &digits, &nullable),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_GE(length, 299);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(narrowName)), e.name.substr(0, 299));
  }
  SQLWCHAR value[10] = {};
  SQLLEN indicator = 0;
  ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(SQLGetData(stmt, 1, SQL_C_WCHAR, value, sizeof value, &indicator), SQL_SUCCESS);
  EXPECT_EQ(narrow(value, 3), "one");
}

}  // namespace

// A database is a file named after it, beside which the engine keeps its journal and its write-ahead log: a name
// within the server's 128 characters may still make a file name longer than a file name holds (255 bytes).
TEST_F(LengthTest, ADatabaseWhoseFileNameWouldPassTheFileSystemsBoundIsRefused) {
  std::string const twoBytes = "\xC3\xA9";            // é
  std::string const atBound = repeat(twoBytes, 120);  // 240 bytes: "<name>.sqlite-journal" takes 255
  struct Case {
    char const* what;
    std::string name;
  };
  std::vector<Case> refused = {
      {"one byte past the bound", atBound + "a"},
      {"the file itself past the bound", repeat(twoBytes, 128)},
      {"characters of two units", repeat(Astral, 64)},
  };
  auto const databases = texts(session->ok("select name from sys.databases"));
  for (Case const& c : refused) {
    SCOPED_TRACE(c.what);
    Result r = session->run("create database [" + c.name + "]");
    ASSERT_EQ(r.rc, SQL_ERROR);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors[0].state, "42000");
    EXPECT_EQ(r.errors[0].message, "[vx][SQLite]The database name '" + c.name +
                                       "' is too long: a database's file name holds at most 255 bytes, and this "
                                       "name makes one of " +
                                       std::to_string(c.name.size() + 15) + " with the suffix '.sqlite-journal'.");
    EXPECT_EQ(r.errors[0].message.find(source->folder()), std::string::npos);
  }
  EXPECT_EQ(texts(session->ok("select name from sys.databases")), databases);

  // At the bound the database works as any other.
  session->ok("create database [" + atBound + "]");
  session->ok("create table [" + atBound + "]..[T] ([A] nvarchar(5))");
  session->ok("insert into [" + atBound + "]..[T] ([A]) values ('x')");
  EXPECT_EQ(texts(session->ok("select [A] from [" + atBound + "]..[T]")),
            (std::vector<std::vector<std::string>>{{"x"}}));
}
