// The driver is a real ODBC driver: the driver manager's own isql and Python's pyodbc work through it.
#include "platform/odbc/testing/OdbcTestSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// One source and its "Tools" database serve every test in the suite; each test writes its script
// and output files into the parent of that source's folder.
class ToolsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>("ToolsTest");
    source->createDatabase("Tools");
  }
  static void TearDownTestSuite() { source.reset(); }

  // Runs a shell command with the test's environment, its output (both streams) returned.
  static std::string shell(std::string const& command, int& status) {
    // Each call overwrites the same output file, so the text returned is only the output of this
    // command.
    std::string out = source->folder() + "/../tool-output.txt";
    // A sanitized driver needs its runtime loaded first in programs that are not sanitized themselves.
    char const* preload = std::getenv("VX_ODBC_PRELOAD");
    // The prefix is added only when the variable is set and non-empty, and it also turns off leak
    // detection for the tool being run.
    std::string prefix =
        preload && *preload ? std::string("LD_PRELOAD=") + preload + " ASAN_OPTIONS=detect_leaks=0 " : "";
    // Both streams go to the file, so matches below can find error text as well as results;
    // `status` is the raw value of `std::system`, which tests only compare with 0.
    status = std::system((prefix + command + " > '" + out + "' 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static std::unique_ptr<VX::OdbcTestSource> source;
};

std::unique_ptr<VX::OdbcTestSource> ToolsTest::source;

TEST_F(ToolsTest, IsqlConnectsAndRunsStatements) {
  std::string script = source->folder() + "/../isql-script.sql";
  // The last statement names a table that does not exist, so the driver's error text must reach
  // isql's output; Bob's age is NULL to exercise a null in a result row.
  std::ofstream(script) << "create table [Tools]..[People] ([Name] nvarchar(20), [Age] int)\n"
                           "insert into [Tools]..[People] ([Name], [Age]) values  ('Ann', 31),('Bob', NULL)\n"
                           "select [Name], [Age] from [Tools]..[People] order by [Name]\n"
                           "select * from [Tools]..[Nope]\n";
  int status = 0;
  // The exit status is not asserted here; the test judges the run only by the text it printed.
  std::string output = shell("isql -b -v " + source->dataSource() + " < '" + script + "'", status);
  // The insert of two rows in one statement must report a row count of 2.
  EXPECT_NE(output.find("SQLRowCount returns 2"), std::string::npos) << output;
  EXPECT_NE(output.find("| Ann"), std::string::npos) << output;
  EXPECT_NE(output.find("| 31"), std::string::npos) << output;
  EXPECT_NE(output.find("| Bob"), std::string::npos) << output;
  // The error names the table without its brackets, as `Tools..Nope`.
  EXPECT_NE(output.find("Invalid object name 'Tools..Nope'."), std::string::npos) << output;
}

// isql's help lists the tables, and with a table's name, qualified as a statement writes it, its columns.
TEST_F(ToolsTest, IsqlHelpDescribesTheDatabase) {
  std::string script = source->folder() + "/../isql-help.sql";
  std::ofstream(script) << "create table [Tools]..[Cities] ([City] nvarchar(20) not null, [Year] int)\n"
                           "help\n"
                           "help [Tools]..[Cities]\n";
  int status = 0;
  // `-d,` makes isql print result rows separated by commas, which lets the lines below be matched
  // whole.
  std::string output = shell("isql -b -d, " + source->dataSource() + " < '" + script + "'", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Tools,dbo,Cities,TABLE,\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Tools,dbo,TableData,TABLE,\n"), std::string::npos) << output;
  // Only tables are listed, so the name `vx_procedures` must not appear anywhere in the output.
  EXPECT_EQ(output.find("vx_procedures"), std::string::npos) << output;
  // Each column row ends with its position and whether it is nullable: City is 1 and NO because it
  // was declared not null, and Year is 2 and YES. For City, 40 is twice its length of 20.
  EXPECT_NE(output.find("Tools,dbo,Cities,City,-9,nvarchar,20,40,,,0,,,-9,,40,1,NO\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Tools,dbo,Cities,Year,-5,int,19,8,0,10,1,,,-5,,,2,YES\n"), std::string::npos) << output;
}

TEST_F(ToolsTest, PyodbcConnectsAndReadsTypedResults) {
  int status = 0;
  std::string output =
      shell("/usr/bin/python3 '" VX_ODBC_TESTS_DIR "/pyodbc_check.py' " + source->dataSource(), status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("pyodbc ok"), std::string::npos) << output;
}

TEST_F(ToolsTest, PyodbcMeetsHostileNamesAndFiles) {
  int status = 0;
  // The source's folder is passed as well, quoted, after the data source name.
  std::string output = shell("/usr/bin/python3 '" VX_ODBC_TESTS_DIR "/pyodbc_hostile.py' " + source->dataSource() +
                                 " '" + source->folder() + "'",
                             status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("pyodbc hostile ok"), std::string::npos) << output;
}

}  // namespace
