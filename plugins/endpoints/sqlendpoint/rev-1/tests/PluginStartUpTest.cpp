// Loading the end point where sql.log cannot be opened: every log stays where it was, and log "SQL" says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "environment/Environment.h"
#include "environment/Logs.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "stream/EndPoint.h"

namespace VX {
namespace {

TEST(SqlPluginStartUp, ALogFileThatCannotBeOpenedLeavesEveryLogWhereItWas) {
  ASSERT_NE(std::getenv("VX_SQL_PLUGIN_DIR"), nullptr);
  odbctest::usePluginsOfThisBuild();
  std::string const plain = std::string(std::getenv("VX_TEST_SANDBOX")) + "/plain";
  std::ofstream(plain) << "x";
  ::setenv("XDG_DATA_HOME", (plain + "/data").c_str(), 1);
  std::ostringstream lines;
  Logs::setFormat(Str(), false, false).ignore();
  Logs::setStream(Str(), &lines, false).ignore();
  Logs::send(Str("Elsewhere"), Str("first line"), 1).ignore();

  Ptr<EndPoint> endPoint = LibraryFactory<EndPoint>::create(Str("Odbc"), 1);
  ASSERT_FALSE(endPoint.isNull());
  Logs::send(Str("Elsewhere"), Str("second line"), 1).ignore();
  std::string const text = lines.str();
  Logs::setStream(Str(), &std::cout, false).ignore();  // lines goes at the end of the test; the logs stay

  std::string const file = plain + "/data/" + Environment::CompanyName().str() + "/Logs/sql.log";
  EXPECT_NE(text.find("SQL-Level 2: #Err: Unable to open log file " + file + ": Not a directory => "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Elsewhere-Level 1: second line\n"), std::string::npos) << text;
  std::ifstream in(plain);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "x");
}

}  // namespace
}  // namespace VX
