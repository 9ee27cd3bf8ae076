// The catalogue functions through the driver manager: which arenas, tables and columns a client is shown, in the
// result sets ODBC defines.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace VX::OdbcTest;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One data source with databases Main and Second, built once and shared by every test; each test
// gets a connection of its own. T_x and Tax differ only where "_" stands, so they tell a pattern
// from a plain name.
class CatalogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The source must exist before the process's first ODBC call; its name holds a space.
    source = std::make_unique<VX::OdbcTestSource>("Catalog Test");
    source->createDatabase("Main");
    source->createDatabase("Second");
    // People exists in both arenas, so an unqualified "People" matches two tables.
    source->run("create table [Main]..[People] ([Name] nvarchar(20) not null, [Age] int, [Score] float, [Note] text)");
    source->run("create table [Main]..[T_x] ([K] int)");
    source->run("create table [Main]..[Tax] ([K] int)");
    source->run("create table [Second]..[People] ([Name] nvarchar(10))");
  }
  // Resetting deletes the temporary folder after the last test.
  static void TearDownTestSuite() { source.reset(); }

  void SetUp() override {
    session = std::make_unique<Session>(source->dataSource());
    ASSERT_TRUE(session->connected());
  }

  // SQLTablesW with the arguments given (nullptr: a null pointer), as "catalog.schema.table:type" per row.
  std::vector<std::string> tables(char const* catalog, char const* schema, char const* table, char const* types,
                                  bool identifiers = false) {
    Result r = session->call([&](SQLHSTMT stmt) {
      // The attribute is set on the statement before SQLTablesW, so its arguments are read as
      // identifiers rather than patterns.
      if (identifiers) SQLSetStmtAttrW(stmt, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
      // The wide copies live until SQLTablesW returns. A nullptr argument passes a null pointer,
      // not an empty string, and ODBC gives the two different meanings.
      WText c = wide(catalog ? catalog : ""), s = wide(schema ? schema : ""), t = wide(table ? table : ""),
            y = wide(types ? types : "");
      return SQLTablesW(stmt, catalog ? c.data() : nullptr, SQL_NTS, schema ? s.data() : nullptr, SQL_NTS,
                        table ? t.data() : nullptr, SQL_NTS, types ? y.data() : nullptr, SQL_NTS);
    });
    EXPECT_EQ(r.rc, SQL_SUCCESS) << r.message();
    std::vector<std::string> out;
    // Cells 0 to 3 are TABLE_CAT, TABLE_SCHEM, TABLE_NAME and TABLE_TYPE; the expected lists show
    // a NULL cell as "<null>".
    for (auto const& row : texts(r)) out.push_back(row[0] + "." + row[1] + "." + row[2] + ":" + row[3]);
    return out;
  }

  // SQLColumns, narrow as isql calls it, as "catalog.table.column" per row.
  std::vector<std::string> columns(char const* catalog, char const* table, char const* column = nullptr) {
    Result r = session->call([&](SQLHSTMT stmt) {
      // The schema is passed as a null pointer of length 0; the casts only drop const for the
      // narrow signature.
      return SQLColumns(stmt, (SQLCHAR*)catalog, SQL_NTS, nullptr, 0, (SQLCHAR*)table, SQL_NTS, (SQLCHAR*)column,
                        SQL_NTS);
    });
    EXPECT_EQ(r.rc, SQL_SUCCESS) << r.message();
    std::vector<std::string> out;
    // TABLE_SCHEM (cell 1) is left out.
    for (auto const& row : texts(r)) out.push_back(row[0] + "." + row[2] + "." + row[3]);
    return out;
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
  std::unique_ptr<Session> session;
};

// The shared source outlives any one test object.
std::unique_ptr<VX::OdbcTestSource> CatalogTest::source;

// The arena script's tables are the arena's own and listed; the stored procedures' table and the engine's
// bookkeeping (sqlite_sequence) are not.
TEST_F(CatalogTest, TablesListEveryArenasTablesAndNoneOfTheDriversOwn) {
  // GenreRoles, TableData and TableIndex come from each arena's script, not from SetUpTestSuite.
  EXPECT_EQ(tables(nullptr, nullptr, nullptr, nullptr),
            (std::vector<std::string>{"Main.dbo.GenreRoles:TABLE", "Main.dbo.People:TABLE", "Main.dbo.T_x:TABLE",
                                      "Main.dbo.TableData:TABLE", "Main.dbo.TableIndex:TABLE", "Main.dbo.Tax:TABLE",
                                      "Second.dbo.GenreRoles:TABLE", "Second.dbo.People:TABLE",
                                      "Second.dbo.TableData:TABLE", "Second.dbo.TableIndex:TABLE"}));
  Result raw =
      session->call([](SQLHSTMT stmt) { return SQLTables(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); });
  // The narrow entry point gives the same 10 rows as the wide one.
  EXPECT_EQ(raw.rows.size(), 10u) << "the narrow entry point answers alike";
  // Patterns that would catch the driver's own tables, such as "sqlite%" for sqlite_sequence, find
  // nothing.
  for (char const* hidden : {"vx_procedures", "vx%", "sqlite%"})
    EXPECT_EQ(tables(nullptr, nullptr, hidden, nullptr), std::vector<std::string>{}) << hidden;
}

TEST_F(CatalogTest, TablesSelectByPatternsAndTypes) {
  // "T_x" as a pattern also matches Tax, while "T\\_x" escapes the "_". Schema "DBO" matches
  // regardless of case. With "%" and the other arguments "", the last three cases enumerate
  // catalogues, schemas and table types.
  struct Case {
    char const *catalog, *schema, *table, *types;
    std::vector<std::string> expected;
  } const cases[] = {
      {nullptr, nullptr, "T_x", nullptr, {"Main.dbo.T_x:TABLE", "Main.dbo.Tax:TABLE"}},
      {nullptr, nullptr, "T\\_x", nullptr, {"Main.dbo.T_x:TABLE"}},
      {nullptr, "DBO", "people", nullptr, {"Main.dbo.People:TABLE", "Second.dbo.People:TABLE"}},
      {"sec%",
       nullptr,
       "%e%",
       nullptr,
       {"Second.dbo.People:TABLE", "Second.dbo.TableData:TABLE", "Second.dbo.TableIndex:TABLE",
        "Second.dbo.GenreRoles:TABLE"}},
      {"Main", nullptr, "Ta_", nullptr, {"Main.dbo.Tax:TABLE"}},
      {nullptr, "sys", nullptr, nullptr, {}},
      {"", nullptr, nullptr, nullptr, {}},
      {nullptr, nullptr, "People", "'VIEW'", {}},
      {nullptr, nullptr, "People", "VIEW, 'TABLE'", {"Main.dbo.People:TABLE", "Second.dbo.People:TABLE"}},
      // The enumerations: catalogues, schemas, table types.
      {"%", "", "", nullptr, {"Main.<null>.<null>:<null>", "Second.<null>.<null>:<null>"}},
      {"", "%", "", nullptr, {"<null>.dbo.<null>:<null>"}},
      {"", "", "", "%", {"<null>.<null>.<null>:TABLE", "<null>.<null>.<null>:VIEW"}},
  };
  for (Case const& c : cases) {
    std::vector<std::string> got = tables(c.catalog, c.schema, c.table, c.types);
    std::vector<std::string> expected = c.expected;
    // Rows come by type, catalogue and name.
    std::sort(expected.begin(), expected.end(), [](std::string const& a, std::string const& b) {
      // Sorts by the text from ':' (the type), then by the whole string, which orders by catalogue
      // and name; so "Second.dbo.GenreRoles" comes before "Second.dbo.People".
      return a.substr(a.find(':')) < b.substr(b.find(':')) || (a.substr(a.find(':')) == b.substr(b.find(':')) && a < b);
    });
    EXPECT_EQ(got, expected) << (c.catalog ? c.catalog : "-") << " " << (c.table ? c.table : "-");
  }
}

TEST_F(CatalogTest, UnderMetadataIdTheArgumentsAreNames) {
  // As a name, "T_x" is no longer a pattern, so Tax is left out.
  EXPECT_EQ(tables(nullptr, "dbo", "T_x", nullptr, true), std::vector<std::string>{"Main.dbo.T_x:TABLE"});
  // The quoted name still matches both People tables.
  EXPECT_EQ(tables(nullptr, "dbo", "\"people\"", nullptr, true).size(), 2u);
  // Under SQL_ATTR_METADATA_ID a null table name is an error, and ODBC defines HY009 for it.
  Result r = session->call([](SQLHSTMT stmt) {
    SQLSetStmtAttrW(stmt, SQL_ATTR_METADATA_ID, reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0);
    return SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
  });
  EXPECT_EQ(r.rc, SQL_ERROR);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0].state, "HY009");
}

// Each column as a query of the table describes it, so that a client that creates its binding from the catalogue
// reads the rows alike.
TEST_F(CatalogTest, ColumnsDescribeEachColumnAsAQueryReadsIt) {
  Result r = session->call([](SQLHSTMT stmt) {
    WText catalog = wide("Main"), table = wide("People");
    return SQLColumnsW(stmt, catalog.data(), SQL_NTS, nullptr, 0, table.data(), SQL_NTS, nullptr, 0);
  });
  ASSERT_EQ(r.rc, SQL_SUCCESS) << r.message();
  Rows picked;
  for (auto const& row : texts(r))  // name, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, NULLABLE, ORDINAL, IS_NULLABLE
    picked.push_back({row[3], row[4], row[5], row[6], row[10], row[16], row[17]});
  // int is reported as SQL_BIGINT (-5) with 19 digits, float as SQL_DOUBLE (8) with 15, and text
  // as SQL_WVARCHAR (-9) with 4000. Only Name was declared not null.
  EXPECT_EQ(picked, (Rows{{"Name", "-9", "nvarchar", "20", "0", "1", "NO"},
                          {"Age", "-5", "int", "19", "1", "2", "YES"},
                          {"Score", "8", "float", "15", "1", "3", "YES"},
                          {"Note", "-9", "text", "4000", "1", "4", "YES"}}));
  Result query = session->ok("select [Name], [Age], [Score], [Note] from [Main]..[People]");
  ASSERT_EQ(query.types.size(), r.rows.size());
  // Each column's DATA_TYPE (cell 4) must equal the type the query reports for that column.
  for (size_t i = 0; i < r.rows.size(); ++i) EXPECT_EQ(std::to_string(query.types[i]), *r.rows[i][4]) << i;
}

// isql's "help NAME" passes NAME whole as the table, catalogue and schema null.
TEST_F(CatalogTest, ATableNameQualifiedAsTheDialectWritesItNamesItsArena) {
  std::vector<std::string> const main{"Main.People.Name", "Main.People.Age", "Main.People.Score", "Main.People.Note"};
  // The bracketed dialect form, and the dotted form with any case, both name Main's table.
  EXPECT_EQ(columns(nullptr, "[Main]..[People]"), main);
  EXPECT_EQ(columns(nullptr, "main.DBO.people"), main);
  EXPECT_EQ(columns(nullptr, "[Second]..People"), std::vector<std::string>{"Second.People.Name"});
  // Unqualified, "People" is a pattern over every arena: 4 columns in Main and 1 in Second.
  EXPECT_EQ(columns(nullptr, "People").size(), 5u);
  // An unknown arena or a schema other than dbo lists nothing.
  EXPECT_EQ(columns(nullptr, "[Nope]..[People]"), std::vector<std::string>{});
  EXPECT_EQ(columns(nullptr, "[Main].sys.[People]"), std::vector<std::string>{});
  // Parts are names: "_" in a qualified name is itself, in a plain one a pattern.
  EXPECT_EQ(columns(nullptr, "[Main]..[T_x]"), std::vector<std::string>{"Main.T_x.K"});
  // Plain "T_x" matches T_x and Tax, one column K each.
  EXPECT_EQ(columns(nullptr, "T_x").size(), 2u);
  // The column pattern "n%" matches Name and Note regardless of case.
  EXPECT_EQ(columns("Main", "People", "n%"), (std::vector<std::string>{"Main.People.Name", "Main.People.Note"}));
  // The catalogue of SQLColumns is a name, not a pattern.
  EXPECT_EQ(columns("M%", "People"), std::vector<std::string>{});
}

TEST_F(CatalogTest, ResultSetsHaveTheColumnsOdbcDefines) {
  // Shorthand SQLLEN values to compare with the column types the result reports.
  constexpr SQLLEN V = SQL_WVARCHAR, S = SQL_SMALLINT, I = SQL_INTEGER;
  struct Case {
    char const* name;
    std::function<SQLRETURN(SQLHSTMT)> call;
    std::vector<std::string> columns;
    std::vector<SQLLEN> types;
  } const cases[] = {
      {"SQLTables",
       [](SQLHSTMT s) { return SQLTablesW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
       {V, V, V, V, V}},
      {"SQLColumns",
       [](SQLHSTMT s) { return SQLColumnsW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "COLUMN_SIZE",
        "BUFFER_LENGTH", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "REMARKS", "COLUMN_DEF", "SQL_DATA_TYPE",
        "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION", "IS_NULLABLE"},
       {V, V, V, V, S, V, I, I, S, S, S, V, V, S, S, I, I, V}},
      {"SQLGetTypeInfo",
       [](SQLHSTMT s) { return SQLGetTypeInfoW(s, SQL_ALL_TYPES); },
       {"TYPE_NAME", "DATA_TYPE", "COLUMN_SIZE", "LITERAL_PREFIX", "LITERAL_SUFFIX", "CREATE_PARAMS", "NULLABLE",
        "CASE_SENSITIVE", "SEARCHABLE", "UNSIGNED_ATTRIBUTE", "FIXED_PREC_SCALE", "AUTO_UNIQUE_VALUE",
        "LOCAL_TYPE_NAME", "MINIMUM_SCALE", "MAXIMUM_SCALE", "SQL_DATA_TYPE", "SQL_DATETIME_SUB", "NUM_PREC_RADIX",
        "INTERVAL_PRECISION"},
       {V, S, I, V, V, V, S, S, S, S, S, S, V, S, S, S, S, I, S}},
  };
  for (Case const& c : cases) {
    Result r = session->call(c.call);
    ASSERT_EQ(r.rc, SQL_SUCCESS) << c.name << r.message();
    EXPECT_EQ(r.columns, c.columns) << c.name;
    EXPECT_EQ(r.types, c.types) << c.name;
    // Each call must also return at least one row with these columns.
    EXPECT_FALSE(r.rows.empty()) << c.name;
  }
  Result r = session->call([](SQLHSTMT s) { return SQLColumnsW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); });
  // TABLE_NAME is never null, while TABLE_SCHEM may be.
  EXPECT_EQ(r.nullables[2], SQL_NO_NULLS);  // TABLE_NAME
  EXPECT_EQ(r.nullables[1], SQL_NULLABLE);  // TABLE_SCHEM
  SQLUSMALLINT supported = SQL_FALSE;
  // The driver manager must report all three catalogue functions as supported on this connection.
  for (SQLUSMALLINT function : {SQL_API_SQLTABLES, SQL_API_SQLCOLUMNS, SQL_API_SQLGETTYPEINFO}) {
    EXPECT_EQ(SQLGetFunctions(session->handle(), function, &supported), SQL_SUCCESS);
    EXPECT_EQ(supported, SQL_TRUE) << function;
  }
}

// A file of the folder that is no database, and a link to a database, cost no client the rest: the catalogue
// functions list the arenas and say which files they passed over; no link is followed.
TEST_F(CatalogTest, FilesThatAreNoDatabasesArePassedOverWithAWarning) {
  // Both files are made only after the baseline listings, inside the folder the catalogue scans.
  std::string const junk = source->folder() + "/Junk.sqlite", link = source->folder() + "/Linked.sqlite";
  std::string const prefix = "[vx][SQLite]The file '" + source->folder();
  std::vector<std::string> const warnings = {
      prefix +
          "/Linked.sqlite' in the data source's folder was passed over: it is a symbolic link, which the data "
          "source does not follow.",
      prefix + "/Junk.sqlite' in the data source's folder was passed over: file is not a database"};
  struct Case {
    char const* what;
    std::function<SQLRETURN(SQLHSTMT)> call;
    std::vector<std::string> warned;
  } const cases[] = {
      {"every table", [](SQLHSTMT s) { return SQLTablesW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       warnings},
      {"narrow", [](SQLHSTMT s) { return SQLTables(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }, warnings},
      {"the catalogues",
       [](SQLHSTMT s) { return SQLTables(s, (SQLCHAR*)"%", SQL_NTS, (SQLCHAR*)"", 0, (SQLCHAR*)"", 0, nullptr, 0); },
       warnings},
      {"every column", [](SQLHSTMT s) { return SQLColumnsW(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
       warnings},
      {"the junk by name",
       [](SQLHSTMT s) { return SQLColumns(s, (SQLCHAR*)"Junk", SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0); },
       {warnings[1]}},
      {"the link by pattern",
       [](SQLHSTMT s) { return SQLTables(s, (SQLCHAR*)"L%", SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0); },
       {warnings[0]}},
      {"an arena selected alone",
       [](SQLHSTMT s) { return SQLTables(s, (SQLCHAR*)"Second", SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0); },
       {}},
  };
  // Baseline rows before the junk and the link exist; each case must list exactly these again
  // afterwards.
  std::vector<std::vector<Cell>> listed[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    Result r = session->call(cases[i].call);
    ASSERT_EQ(r.rc, SQL_SUCCESS) << r.message();
    listed[i] = r.rows;
  }

  // The destructor deletes both files even when an ASSERT ends the test early, so later tests in
  // the shared folder do not see them.
  struct Remove {
    std::vector<std::string> paths;
    ~Remove() {
      for (auto const& p : paths) std::filesystem::remove(p);
    }
  } remove{{junk, link}};
  // 4096 'Z' bytes carry no SQLite header, so opening the file fails with "file is not a
  // database".
  std::ofstream(junk) << std::string(4096, 'Z');
  // Linked.sqlite points at Main's file; the driver must skip it rather than list Main twice.
  ASSERT_EQ(::symlink((source->folder() + "/Main.sqlite").c_str(), link.c_str()), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    Case const& c = cases[i];
    SCOPED_TRACE(c.what);
    std::vector<Diag> warned;
    // Diagnostics are read on the same statement inside the call, while its records are still
    // there.
    Result r = session->call([&](SQLHSTMT s) {
      SQLRETURN rc = c.call(s);
      warned = diagnostics(SQL_HANDLE_STMT, s);
      return rc;
    });
    // Any warning turns the return into SQL_SUCCESS_WITH_INFO, while the rows stay the same as the
    // baseline.
    EXPECT_EQ(r.rc, c.warned.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO) << r.message();
    EXPECT_EQ(r.rows, listed[i]);
    std::vector<std::string> messages;
    for (Diag const& d : warned) {
      // Each warning must carry state 01000.
      EXPECT_EQ(d.state, "01000");
      messages.push_back(d.message);
    }
    EXPECT_EQ(messages, c.warned);
  }
  // The link names no database, and the listing of databases leaves it out.
  EXPECT_EQ(texts(session->ok("select [name] from sys.databases order by [name]")),
            (Rows{{"Junk"}, {"Main"}, {"Second"}}));
  Result linked = session->run("select [Name] from [Linked]..[People]");
  ASSERT_EQ(linked.rc, SQL_ERROR);
  // A query through the link fails; the native code 911 is what the test expects.
  EXPECT_EQ(linked.errors.at(0).native, 911);
}

// Every type offered makes a column, and a query reads that column as the type's DATA_TYPE.
TEST_F(CatalogTest, TypeInfoOffersTheTypesCreateTableTakesAsQueriesReadThem) {
  Result all = session->call([](SQLHSTMT s) { return SQLGetTypeInfoW(s, SQL_ALL_TYPES); });
  ASSERT_EQ(all.rc, SQL_SUCCESS) << all.message();
  std::string create = "create table [Second]..[Typed] (", select = "select ";
  for (size_t i = 0; i < all.rows.size(); ++i) {
    std::string column = "[c" + std::to_string(i) + "]";
    // Each offered TYPE_NAME (cell 0) becomes the declared type of its own column c0, c1, ….
    create += (i ? ", " : "") + column + " " + *all.rows[i][0];
    select += (i ? ", " : "") + column;
    if (i) {
      // Rows must come in non-decreasing DATA_TYPE order.
      EXPECT_LE(std::stoi(*all.rows[i - 1][1]), std::stoi(*all.rows[i][1])) << "ordered by DATA_TYPE";
    }
  }
  session->ok(create + ")");
  Result query = session->ok(select + " from [Second]..[Typed]");
  ASSERT_EQ(query.types.size(), all.rows.size());
  for (size_t i = 0; i < all.rows.size(); ++i)
    EXPECT_EQ(std::to_string(query.types[i]), *all.rows[i][1]) << *all.rows[i][0];
  // Second is shared by the suite, and other tests expect its exact table list.
  session->ok("drop table [Second]..[Typed]");

  Result numbers = session->call([](SQLHSTMT s) { return SQLGetTypeInfo(s, SQL_BIGINT); });
  ASSERT_FALSE(numbers.rows.empty());
  // The narrow call filtered to SQL_BIGINT lists bigint first, and every row it returns is -5.
  EXPECT_EQ(*numbers.rows[0][0], "bigint");
  for (auto const& row : numbers.rows) EXPECT_EQ(*row[1], "-5");
  // No declared type maps to SQL_TYPE_DATE, so the result has no rows.
  EXPECT_TRUE(session->call([](SQLHSTMT s) { return SQLGetTypeInfoW(s, SQL_TYPE_DATE); }).rows.empty());
}

}  // namespace
