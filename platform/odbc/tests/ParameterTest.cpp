// Inserts with parameter markers, bound one value or an array of values each, through the real driver manager:
// what they store and refuse is what the same values written as literals store and refuse.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace VX::OdbcTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Value = std::optional<std::string>;  // nullopt: NULL

// A prepared statement with column-wise arrays of wide texts, one array per marker.
class Prepared {
public:
  // Prepares once and keeps SQLPrepareW's code in prepared_ for the tests to check; the handle's
  // allocation goes unchecked.
  Prepared(Session& session, std::string const& text) {
    SQLAllocHandle(SQL_HANDLE_STMT, session.handle(), &stmt_);
    WText statement = wide(text);
    prepared_ = SQLPrepareW(stmt_, statement.data(), SQL_NTS);
  }
  ~Prepared() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
  Prepared(Prepared const&) = delete;
  Prepared& operator=(Prepared const&) = delete;

  // rows[set][marker]; returns SQLExecute's code, with each set's outcome in outcomes.
  SQLRETURN execute(std::vector<std::vector<Value>> const& rows) {
    // markers comes from the first set, so every set must hold as many values. width is the
    // longest value in UTF-16 units plus a terminator, at least 1: in the first test the
    // 5,000-character text makes it 5001, the stride of every array.
    size_t sets = rows.size(), markers = rows.empty() ? 0 : rows[0].size();
    size_t width = 1;
    for (auto const& row : rows)
      for (Value const& v : row)
        if (v) width = std::max(width, wide(*v).size() + 1);
    // Assigning replaces the arrays, so their addresses change on each call and each marker must
    // be bound again below.
    arrays_.assign(markers, std::vector<SQLWCHAR>(sets * width));
    lengths_.assign(markers, std::vector<SQLLEN>(sets));
    for (size_t m = 0; m < markers; ++m) {
      for (size_t s = 0; s < sets; ++s) {
        Value const& v = rows[s][m];
        if (!v) {
          // A NULL is marked only in its length array, and its slot in the text array stays
          // zeroed.
          lengths_[m][s] = SQL_NULL_DATA;
          continue;
        }
        WText w = wide(*v);
        std::copy(w.begin(), w.end(), arrays_[m].begin() + static_cast<std::ptrdiff_t>(s * width));
        // Lengths are in bytes without the terminator: two two-byte characters are 2 units, so 4
        // bytes.
        lengths_[m][s] = static_cast<SQLLEN>(w.size() * sizeof(SQLWCHAR));
      }
      // With column-wise binding, the buffer length of width units is also the step from one set's
      // value to the next.
      SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(m + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, width, 0,
                       arrays_[m].data(), static_cast<SQLLEN>(width * sizeof(SQLWCHAR)), lengths_[m].data());
    }
    // 99 matches no SQL_PARAM_ status, so an entry the driver never writes stays visible.
    outcomes.assign(sets, 99);
    SQLSetStmtAttrW(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets), 0);
    SQLSetStmtAttrW(stmt_, SQL_ATTR_PARAM_STATUS_PTR, outcomes.data(), 0);
    // These attributes point into members, which must stay in place until SQLExecute returns and
    // the tests have read them.
    SQLSetStmtAttrW(stmt_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    return SQLExecute(stmt_);
  }

  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  SQLRETURN prepared_ = SQL_ERROR;
  std::vector<SQLUSMALLINT> outcomes;
  SQLULEN processed = 0;

private:
  // Bound by address, so they must outlive the execution; the next execute replaces them.
  std::vector<std::vector<SQLWCHAR>> arrays_;
  std::vector<std::vector<SQLLEN>> lengths_;
};

// Doubles each single quote, so it's becomes 'it''s', and a NULL is written bare, without quotes.
std::string literal(Value const& v) {
  if (!v) return "NULL";
  std::string out = "'";
  for (char c : *v) out += c == '\'' ? "''" : std::string(1, c);
  return out + "'";
}

// The rows as one literal insert's values: " (v, v),(v, v)".
std::string literalRows(std::vector<std::vector<Value>> const& rows) {
  std::string out;
  for (auto const& row : rows) {
    out += out.empty() ? " (" : ",(";
    for (size_t m = 0; m < row.size(); ++m) out += (m ? ", " : "") + literal(row[m]);
    out += ")";
  }
  return out;
}

// Bound receives the parameter inserts and Literal the same values written as literals. Both have
// the same five columns, so their rows compare directly.
class ParameterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>();
    source->createDatabase("A");
    for (char const* table : {"Bound", "Literal"})
      source->run(std::string("create table [A]..[") + table +
                  "] ([K] nvarchar(10), [I] int, [F] float, [N] nvarchar(4), [T] nvarchar(max))");
  }
  static void TearDownTestSuite() { source.reset(); }
  // A fresh session empties both tables after each test, so every test starts from empty tables;
  // the deletes' codes are not checked.
  void TearDown() override {
    Session session(source->dataSource());
    session.run("delete from [A]..[Bound]");
    session.run("delete from [A]..[Literal]");
  }
  static std::unique_ptr<VX::OdbcTestSource> source;
  static constexpr char Insert[] = "insert into [A]..[Bound] ([K], [I], [F], [N], [T]) values (?, ?, ?, ?, ?)";
  // Appended to a select so that both tables come back in the same order of [K].
  static constexpr char Select[] = " order by [K]";
};

std::unique_ptr<VX::OdbcTestSource> ParameterTest::source;

TEST_F(ParameterTest, ArraysOfTextsStoreWhatTheirLiteralsStore) {
  Session session(source->dataSource());
  // The sets mix the least int, an inexact double, two-byte characters, spaces inside a number and
  // at a text's end, empty texts, NULLs, a character of two UTF-16 units and a 5,000-character
  // text.
  std::vector<std::vector<Value>> rows = {
      {"a", "-2147483648", "0.30000000000000004", "\xC3\xA9\xC3\xA9", "it's"},
      {"b", " 12 ", "2.5e10", "ab  ", ""},
      {"c", std::nullopt, std::nullopt, std::nullopt, "\xF0\x9F\x98\x80 \xE6\x97\xA5"},
      {"d", "7", "-0.1", "", std::string(5000, 'x')},
  };
  Prepared insert(session, Insert);
  ASSERT_EQ(insert.prepared_, SQL_SUCCESS);
  SQLSMALLINT markers = 0;
  SQLNumParams(insert.stmt_, &markers);
  EXPECT_EQ(markers, 5);
  // One SQLExecute sends all four sets.
  ASSERT_EQ(insert.execute(rows), SQL_SUCCESS) << diagnostics(SQL_HANDLE_STMT, insert.stmt_)[0].message;
  EXPECT_EQ(insert.processed, 4u);
  EXPECT_EQ(insert.outcomes, std::vector<SQLUSMALLINT>(4, SQL_PARAM_SUCCESS));
  SQLLEN count = 0;
  SQLRowCount(insert.stmt_, &count);
  EXPECT_EQ(count, 4);

  // The same rows as one literal insert, so each stored value can be set against its literal's.
  session.ok("insert into [A]..[Literal] ([K], [I], [F], [N], [T]) values " + literalRows(rows));
  Rows bound = texts(session.ok(std::string("select * from [A]..[Bound]") + Select));
  EXPECT_EQ(bound, texts(session.ok(std::string("select * from [A]..[Literal]") + Select)));
  ASSERT_EQ(bound.size(), 4u);
  EXPECT_EQ(bound[1], (std::vector<std::string>{"b", "12", "2.5e+10", "ab  ", ""}));
  EXPECT_EQ(bound[2][1], "<null>");

  // The statement runs again with new arrays.
  ASSERT_EQ(insert.execute({{"e", "1", "1", "x", "y"}}), SQL_SUCCESS);
  // Four rows from the first execute and one from the second.
  EXPECT_EQ(texts(session.ok("select count(*) as N from [A]..[Bound]")), Rows{{"5"}});
}

TEST_F(ParameterTest, ARefusedValueFailsEverySetAsItsLiteralFails) {
  Session session(source->dataSource());
  struct Case {
    size_t marker;
    std::string value;
  } const cases[] = {{1, "abc"}, {1, "2147483648"}, {1, "1.5"}, {2, "nan"}, {3, "abcde"}, {0, "12345678901"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::vector<Value>> rows = {{"good", "1", "1", "x", "t"}, {"bad", "2", "2", "y", "u"}};
    // The bad value goes in the second set, so the good first set must also stay out. Markers run
    // from 0 for [K] to 4 for [T], so {0, "12345678901"} puts 11 characters into an nvarchar(10).
    rows[1][c.marker] = c.value;
    Result literal = session.run("insert into [A]..[Literal] ([K], [I], [F], [N], [T]) values " + literalRows(rows));
    ASSERT_EQ(literal.rc, SQL_ERROR);
    // A fresh statement for each case, matched against the literal's refusal, which is taken
    // first.
    Prepared insert(session, Insert);
    ASSERT_EQ(insert.execute(rows), SQL_ERROR);
    std::vector<Diag> errors = diagnostics(SQL_HANDLE_STMT, insert.stmt_);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].state, literal.errors.at(0).state);
    EXPECT_EQ(errors[0].native, literal.errors.at(0).native);
    EXPECT_EQ(errors[0].message, literal.errors.at(0).message);
    // The sets go in together or not at all, so none is named as the one that failed.
    EXPECT_EQ(insert.outcomes, std::vector<SQLUSMALLINT>(2, SQL_PARAM_DIAG_UNAVAILABLE));
  }
  // A refused value fails every set, so not even a good first set was stored by any case.
  EXPECT_EQ(texts(session.ok("select count(*) as N from [A]..[Bound]")), Rows{{"0"}});
}

TEST_F(ParameterTest, MarkersOnlyAsPlainInsertValuesAndEachOneBound) {
  Session session(source->dataSource());
  for (std::string statement :
       {"select [K] from [A]..[Bound] where [K] = ?", "delete from [A]..[Bound] where [K] = ?",
        "insert into [A]..[Bound] ([K], [T]) values (?, concat(?, 'x'))", "exec [A]..VX_GetGenres ?"}) {
    SCOPED_TRACE(statement);
    Result r = session.run(statement);
    // Each statement places a marker somewhere other than a plain insert value, and only the state
    // is checked.
    ASSERT_EQ(r.rc, SQL_ERROR);
    EXPECT_EQ(r.errors.at(0).state, "42000");
  }

  Prepared insert(session, "insert into [A]..[Bound] ([K], [T]) values (?, ?)");
  SQLWCHAR key[] = {'k', 0};
  SQLLEN nts = SQL_NTS;
  // Only the first of two markers is bound, so the execute fails with 07002. SQL_NTS lets the
  // driver find the key's end from its terminator.
  ASSERT_EQ(SQLBindParameter(insert.stmt_, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, key, sizeof key, &nts),
            SQL_SUCCESS);
  ASSERT_EQ(SQLExecute(insert.stmt_), SQL_ERROR);
  EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, insert.stmt_).at(0).state, "07002");

  // Narrow texts too; other C types are refused when bound.
  SQLCHAR narrowText[] = "n";
  ASSERT_EQ(SQLBindParameter(insert.stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, narrowText, 2, &nts),
            SQL_SUCCESS);
  // A set marked to be ignored stores nothing.
  SQLUSMALLINT operations[] = {SQL_PARAM_IGNORE};
  // The parameter set size is still the default of one, so one entry covers the single set.
  SQLSetStmtAttrW(insert.stmt_, SQL_ATTR_PARAM_OPERATION_PTR, operations, 0);
  ASSERT_EQ(SQLExecute(insert.stmt_), SQL_SUCCESS);
  EXPECT_EQ(texts(session.ok("select count(*) as N from [A]..[Bound]")), Rows{{"0"}});
  // A null pointer clears the operations, so the same set is inserted this time.
  SQLSetStmtAttrW(insert.stmt_, SQL_ATTR_PARAM_OPERATION_PTR, nullptr, 0);
  ASSERT_EQ(SQLExecute(insert.stmt_), SQL_SUCCESS);
  EXPECT_EQ(texts(session.ok("select [K], [T] from [A]..[Bound]")), (Rows{{"k", "n"}}));

  SQLINTEGER number = 1;
  // A C type other than a text is refused when bound, before any execute.
  EXPECT_EQ(SQLBindParameter(insert.stmt_, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, nullptr),
            SQL_ERROR);
  EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, insert.stmt_).at(0).state, "HYC00");
}

}  // namespace

// SQLNumParams counts markers in an SQLSMALLINT: a statement holds at most the server's 2100.
TEST_F(ParameterTest, AStatementHoldsAtMostTheServersMarkers) {
  Session session(source->dataSource());
  // Builds an insert of rows groups of width markers each: 420 groups of 5 make exactly 2100.
  auto markers = [](size_t rows, size_t width) {
    std::string row = "(?";
    for (size_t m = 1; m < width; ++m) row += ", ?";
    row += ")";
    std::string text = "insert into [A]..[Bound] values ";
    for (size_t r = 0; r < rows; ++r) text += (r ? "," : "") + row;
    return text;
  };
  Prepared most(session, markers(420, 5));
  ASSERT_EQ(most.prepared_, SQL_SUCCESS);
  SQLSMALLINT count = 0;
  EXPECT_EQ(SQLNumParams(most.stmt_, &count), SQL_SUCCESS);
  EXPECT_EQ(count, 2100);
  // One more, and 33,000, which an SQLSMALLINT would count as negative.
  for (auto [rows, width] : {std::pair<size_t, size_t>{191, 11}, {1000, 33}}) {
    SCOPED_TRACE(rows * width);
    Prepared over(session, markers(rows, width));
    // Both are refused at prepare: 191 groups of 11 make 2101, and 1000 of 33 make 33,000.
    ASSERT_EQ(over.prepared_, SQL_ERROR);
    Diag error = diagnostics(SQL_HANDLE_STMT, over.stmt_).at(0);
    EXPECT_EQ(error.state, "42000");
    EXPECT_EQ(error.native, 8003);
    EXPECT_EQ(error.message,
              "[vx][SQLite]The incoming request has too many parameters. The server supports a maximum of 2100 "
              "parameters. Reduce the number of parameters and resend the request.");
  }
}
