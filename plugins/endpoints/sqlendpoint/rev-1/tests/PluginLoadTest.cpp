// Loading the SQL plug-ins through the loader: the protocols load while the end point plug-in is not loaded,
// and loading the end point sends every log of the process to sql.log. One process, in this order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "environment/Environment.h"
#include "environment/Logs.h"
#include "environment/testing/LoadedPlugins.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "stream/EndPoint.h"
#include "stream/Protocol.h"

namespace VX {
namespace {

bool loaded(char const* file) {
  std::string path = std::string(std::getenv("VX_SQL_PLUGIN_DIR")) + "/" + file;
  return testing::isLoaded(path);
}

std::string fileText(std::string const& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(SqlPluginLoading, ProtocolsWithoutTheEndPointThenTheEndPointTakesTheLogs) {
  ASSERT_NE(std::getenv("VX_SQL_PLUGIN_DIR"), nullptr);
  odbctest::usePluginsOfThisBuild();
  std::ostringstream before;
  Logs::setStream(Str("Elsewhere"), &before, false).ignore();
  Logs::send(Str("Elsewhere"), Str("first line"), 1).ignore();

  Ptr<Protocol> flat = LibraryFactory<Protocol>::create(Str("SQLFlat"), 1);
  Ptr<Protocol> nested = LibraryFactory<Protocol>::create(Str("SQLDravel"), 1);
  ASSERT_FALSE(flat.isNull());
  ASSERT_FALSE(nested.isNull());
  EXPECT_EQ(flat->name().str(), "SQLFlat");
  EXPECT_EQ(nested->name().str(), "SQLDravel");
  EXPECT_EQ(nested->version(), 1.0);
  EXPECT_TRUE(loaded("SQLFlatProtocol.1.so"));
  EXPECT_FALSE(loaded("OdbcEndPoint.1.so"));

  Ptr<EndPoint> endPoint = LibraryFactory<EndPoint>::create(Str("Odbc"), 1);
  ASSERT_FALSE(endPoint.isNull());
  EXPECT_EQ(endPoint->name().str(), "Odbc");
  EXPECT_TRUE(loaded("OdbcEndPoint.1.so"));

  Logs::send(Str("Elsewhere"), Str("second line"), 1).ignore();
  Logs::send(Str("SQL"), Str("statement line"), 5).ignore();
  std::string log = std::string(Environment::getUserMachineAppDataLocation().str()) + "/" +
                    Environment::CompanyName().str() + "/Logs/sql.log";
  std::string text = fileText(log);
  EXPECT_NE(text.find("second line"), std::string::npos) << log;
  EXPECT_NE(text.find("statement line"), std::string::npos) << log;
  EXPECT_EQ(before.str().find("second line"), std::string::npos);
  EXPECT_NE(before.str().find("first line"), std::string::npos);
  // The sandbox stands in for the home folder.
  EXPECT_EQ(log.rfind(std::getenv("VX_TEST_SANDBOX"), 0), 0u);
}

}  // namespace
}  // namespace VX
