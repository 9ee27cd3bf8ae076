// Rowsets through the driver manager: a fetch fills bound arrays of many rows, laid out by column or by row,
// and a value longer than its place is read whole from its row after positioning on it.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VX::OdbcTest;

namespace {

class RowsetTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>();
    source->createDatabase("Arena");
    source->run("create table [Arena]..[R] ([K] int, [T] nvarchar(max), [F] float)");
    // Seven rows: NULLs, a wide character, a long text of two-unit characters, numbers in their shortest text.
    source->run(
        "insert into [Arena]..[R] ([K], [T], [F]) values (1, 'a', 0.1),(2, NULL, NULL),(3, '\xC3\xA9t\xC3\xA9', "
        "-2.5e-7),"
        "(4, '" +
        longText() + "', 1e21),(5, '', 3),(6, 'f', NULL),(7, 'g', 0.30000000000000004)");
  }
  static void TearDownTestSuite() { source.reset(); }

  static std::string longText() {
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) text += "\xF0\x9F\x98\x80" + std::to_string(i);
    return text;
  }

  struct Statement {
    explicit Statement(Session& session) { SQLAllocHandle(SQL_HANDLE_STMT, session.handle(), &handle); }
    ~Statement() {
      SQLFreeStmt(handle, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
    SQLRETURN set(SQLINTEGER attribute, SQLULEN value) {
      return SQLSetStmtAttrW(handle, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
    }
    SQLRETURN run(std::string const& statement) {
      WText text = wide(statement);
      return SQLExecDirectW(handle, text.data(), SQL_NTS);
    }
    SQLHSTMT handle = SQL_NULL_HSTMT;
  };

  // Runs the query with its first column bound as texts, a rowset of as many rows as texts has, each in a place
  // of Places wide characters, the rows of each fetch counted in fetched.
  template <std::size_t Many, std::size_t Places>
  static void runIntoTexts(Statement& s, std::string const& query, SQLWCHAR (&texts)[Many][Places],
                           SQLLEN (&lengths)[Many], SQLULEN& fetched) {
    ASSERT_EQ(s.set(SQL_ATTR_ROW_ARRAY_SIZE, Many), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttrW(s.handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
    ASSERT_EQ(s.run(query), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(s.handle, 1, SQL_C_WCHAR, texts, sizeof texts[0], lengths), SQL_SUCCESS);
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
};

std::unique_ptr<VX::OdbcTestSource> RowsetTest::source;

constexpr SQLULEN Rows = 3;
constexpr SQLLEN Width = 8;  // wide characters, the terminator included

// Column-wise arrays: a text array and a number array whose elements are the C type's size.
TEST_F(RowsetTest, AFetchFillsColumnArraysRowsetByRowset) {
  Session session(source->dataSource());
  Statement s(session);
  SQLWCHAR texts[Rows][Width];
  SQLLEN textLengths[Rows];
  SQLBIGINT keys[Rows];
  SQLLEN keyLengths[Rows];
  SQLDOUBLE numbers[Rows];
  SQLLEN numberLengths[Rows];
  SQLULEN fetched = 0;
  SQLUSMALLINT status[Rows];
  ASSERT_EQ(s.set(SQL_ATTR_ROW_ARRAY_SIZE, Rows), SQL_SUCCESS);
  ASSERT_EQ(s.set(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN), SQL_SUCCESS);
  ASSERT_EQ(SQLSetStmtAttrW(s.handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
  ASSERT_EQ(SQLSetStmtAttrW(s.handle, SQL_ATTR_ROW_STATUS_PTR, status, 0), SQL_SUCCESS);
  SQLULEN size = 0;
  ASSERT_EQ(SQLGetStmtAttrW(s.handle, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(size, Rows);
  ASSERT_EQ(s.run("select [K], [T], [F] from [Arena]..[R] order by [K]"), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(s.handle, 1, SQL_C_SBIGINT, keys, 0, keyLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(s.handle, 2, SQL_C_WCHAR, texts, sizeof texts[0], textLengths), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(s.handle, 3, SQL_C_DOUBLE, numbers, 0, numberLengths), SQL_SUCCESS);

  std::vector<std::string> read;  // K, T and F of every row, NULL as "<null>"
  std::vector<SQLULEN> sizes;
  std::vector<SQLRETURN> codes;
  std::vector<SQLUSMALLINT> statuses;
  for (SQLRETURN rc; (rc = SQLFetch(s.handle)) != SQL_NO_DATA;) {
    ASSERT_TRUE(SQL_SUCCEEDED(rc));
    codes.push_back(rc);
    sizes.push_back(fetched);
    for (SQLULEN k = 0; k < fetched; ++k) {
      read.push_back(std::to_string(keys[k]));
      if (textLengths[k] == SQL_NULL_DATA)
        read.push_back("<null>");
      else if (textLengths[k] / SQLLEN(sizeof(SQLWCHAR)) < Width)
        read.push_back(narrow(texts[k], static_cast<size_t>(textLengths[k]) / sizeof(SQLWCHAR)));
      else
        read.push_back("cut of " + std::to_string(textLengths[k]));
      read.push_back(numberLengths[k] == SQL_NULL_DATA ? "<null>" : std::to_string(numbers[k]));
    }
    for (SQLULEN k = 0; k < Rows; ++k) statuses.push_back(status[k]);
  }
  EXPECT_EQ(sizes, (std::vector<SQLULEN>{3, 3, 1}));
  // The second rowset holds the long text, cut: success with information.
  EXPECT_EQ(codes, (std::vector<SQLRETURN>{SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_SUCCESS}));
  std::vector<SQLUSMALLINT> const rowsStatus{SQL_ROW_SUCCESS,           SQL_ROW_SUCCESS, SQL_ROW_SUCCESS,
                                             SQL_ROW_SUCCESS_WITH_INFO, SQL_ROW_SUCCESS, SQL_ROW_SUCCESS,
                                             SQL_ROW_SUCCESS,           SQL_ROW_NOROW,   SQL_ROW_NOROW};
  EXPECT_EQ(statuses, rowsStatus);
  std::string const longBytes = std::to_string(wide(longText()).size() * sizeof(SQLWCHAR));
  EXPECT_EQ(read, (std::vector<std::string>{"1",
                                            "a",
                                            std::to_string(0.1),
                                            "2",
                                            "<null>",
                                            "<null>",
                                            "3",
                                            "\xC3\xA9t\xC3\xA9",
                                            std::to_string(-2.5e-7),
                                            "4",
                                            "cut of " + longBytes,
                                            std::to_string(1e21),
                                            "5",
                                            "",
                                            std::to_string(3.0),
                                            "6",
                                            "f",
                                            "<null>",
                                            "7",
                                            "g",
                                            std::to_string(0.30000000000000004)}));
}

// Rows laid out as structures: each field of row k lies k structures after row 0's.
TEST_F(RowsetTest, AFetchFillsRowsOfAStructure) {
  struct Row {
    SQLLEN keyLength;
    SQLWCHAR text[Width];
    SQLLEN textLength;
    SQLINTEGER key;
  };
  Session session(source->dataSource());
  Statement s(session);
  Row rows[4] = {};
  SQLULEN fetched = 0;
  ASSERT_EQ(s.set(SQL_ATTR_ROW_ARRAY_SIZE, 4), SQL_SUCCESS);
  ASSERT_EQ(s.set(SQL_ATTR_ROW_BIND_TYPE, sizeof(Row)), SQL_SUCCESS);
  ASSERT_EQ(SQLSetStmtAttrW(s.handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
  ASSERT_EQ(s.run("select [K], [T] from [Arena]..[R] where [K] <> 4 order by [K]"), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(s.handle, 1, SQL_C_SLONG, &rows[0].key, 0, &rows[0].keyLength), SQL_SUCCESS);
  ASSERT_EQ(SQLBindCol(s.handle, 2, SQL_C_WCHAR, rows[0].text, sizeof rows[0].text, &rows[0].textLength), SQL_SUCCESS);
  std::vector<std::string> read;
  while (SQL_SUCCEEDED(SQLFetch(s.handle)))
    for (SQLULEN k = 0; k < fetched; ++k)
      read.push_back(std::to_string(rows[k].key) + ":" +
                     (rows[k].textLength == SQL_NULL_DATA
                          ? std::string("<null>")
                          : narrow(rows[k].text, static_cast<size_t>(rows[k].textLength) / sizeof(SQLWCHAR))));
  EXPECT_EQ(read, (std::vector<std::string>{"1:a", "2:<null>", "3:\xC3\xA9t\xC3\xA9", "5:", "6:f", "7:g"}));
}

// A value cut in its place is read whole with SQLGetData once the cursor stands on its row; positioning
// stays within the rowset and changes no data.
TEST_F(RowsetTest, AValueCutInItsPlaceIsReadWholeFromItsRow) {
  Session session(source->dataSource());
  SQLUINTEGER extensions = 0, positions = 0;
  ASSERT_EQ(SQLGetInfoW(session.handle(), SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr),
            SQL_SUCCESS);
  EXPECT_EQ(extensions & (SQL_GD_BLOCK | SQL_GD_BOUND), SQLUINTEGER(SQL_GD_BLOCK | SQL_GD_BOUND));
  ASSERT_EQ(SQLGetInfoW(session.handle(), SQL_POS_OPERATIONS, &positions, sizeof positions, nullptr), SQL_SUCCESS);
  EXPECT_EQ(positions, SQLUINTEGER(SQL_POS_POSITION));

  Statement s(session);
  SQLWCHAR texts[Rows][Width];
  SQLLEN lengths[Rows];
  SQLULEN fetched = 0;
  ASSERT_NO_FATAL_FAILURE(
      runIntoTexts(s, "select [T] from [Arena]..[R] where [K] >= 3 order by [K]", texts, lengths, fetched));
  ASSERT_EQ(SQLFetch(s.handle), SQL_SUCCESS_WITH_INFO);
  ASSERT_EQ(fetched, 3u);
  // Row 2 of the rowset holds the long text; its place holds its first characters, no pair split.
  EXPECT_EQ(lengths[1], SQLLEN(wide(longText()).size() * sizeof(SQLWCHAR)));
  std::string const cut = narrow(texts[1], std::char_traits<SQLWCHAR>::length(texts[1]));
  EXPECT_EQ(longText().rfind(cut, 0), 0u) << cut;

  ASSERT_EQ(SQLSetPos(s.handle, 2, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
  std::string whole;
  for (;;) {
    SQLWCHAR piece[100];
    SQLLEN length = 0;
    SQLRETURN rc = SQLGetData(s.handle, 1, SQL_C_WCHAR, piece, sizeof piece, &length);
    if (rc == SQL_NO_DATA) break;
    ASSERT_TRUE(SQL_SUCCEEDED(rc));
    whole += narrow(piece, std::char_traits<SQLWCHAR>::length(piece));
    if (rc == SQL_SUCCESS) break;
  }
  EXPECT_EQ(whole, longText());
  // Row 1 again, and the bound arrays are as the fetch left them.
  ASSERT_EQ(SQLSetPos(s.handle, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
  SQLWCHAR first[Width];
  SQLLEN length = 0;
  ASSERT_EQ(SQLGetData(s.handle, 1, SQL_C_WCHAR, first, sizeof first, &length), SQL_SUCCESS);
  EXPECT_EQ(narrow(first, static_cast<size_t>(length) / sizeof(SQLWCHAR)), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(narrow(texts[2], static_cast<size_t>(lengths[2]) / sizeof(SQLWCHAR)), "");

  // Beyond the rows fetched, and any operation that would change a row, are refused.
  for (SQLSETPOSIROW row : {SQLSETPOSIROW(0), SQLSETPOSIROW(4)}) {
    EXPECT_EQ(SQLSetPos(s.handle, row, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, s.handle).at(0).state, "HY107");
  }
  EXPECT_EQ(SQLSetPos(s.handle, 1, SQL_DELETE, SQL_LOCK_NO_CHANGE), SQL_ERROR);
  EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, s.handle).at(0).state, "HYC00");
}

// Numbers fill their places in the shortest text that reads back as them, whole numbers and fractions alike.
TEST_F(RowsetTest, NumbersFillTheirPlacesInTheirShortestText) {
  Session session(source->dataSource());
  session.ok("create table [Arena]..[N] ([F] float)");
  std::vector<std::string> const numbers{"5",
                                         "-7",
                                         "10",
                                         "1e+06",
                                         "123456789012345",
                                         "9007199254740991",
                                         "9007199254740992",
                                         "0",
                                         "-0.5",
                                         "2.5e+10",
                                         "0.30000000000000004",
                                         "1e+21",
                                         "-123456789.125"};
  std::string insert = "insert into [Arena]..[N] ([F]) values ";
  for (std::size_t i = 0; i < numbers.size(); ++i) insert += (i ? ",(" : "(") + numbers[i] + ")";
  session.ok(insert);
  Statement s(session);
  constexpr SQLULEN Many = 16;
  SQLWCHAR texts[Many][32];
  SQLLEN lengths[Many];
  SQLULEN fetched = 0;
  ASSERT_NO_FATAL_FAILURE(runIntoTexts(s, "select [F] from [Arena]..[N]", texts, lengths, fetched));
  ASSERT_EQ(SQLFetch(s.handle), SQL_SUCCESS);
  std::vector<std::string> read;
  for (SQLULEN k = 0; k < fetched; ++k)
    read.push_back(narrow(texts[k], static_cast<size_t>(lengths[k]) / sizeof(SQLWCHAR)));
  EXPECT_EQ(read, numbers);
  session.ok("drop table [Arena]..[N]");
}

// A rowset holds its rows until the next fetch: one larger than the driver holds is cut, and says so.
TEST_F(RowsetTest, ARowsetTooLargeIsCut) {
  Session session(source->dataSource());
  Statement s(session);
  EXPECT_EQ(s.set(SQL_ATTR_ROW_ARRAY_SIZE, SQLULEN(1) << 40), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, s.handle).at(0).state, "01S02");
  SQLULEN size = 0;
  ASSERT_EQ(SQLGetStmtAttrW(s.handle, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr), SQL_SUCCESS);
  EXPECT_EQ(size, 65536u);
  EXPECT_EQ(s.set(SQL_ATTR_ROW_ARRAY_SIZE, 0), SQL_ERROR);
}

}  // namespace
