// Sets a merged read of the user's property file needs, left out when read (16 million items, read under a limit on
// the address space that holds them once), through the real add-in in a process of its own, so that no memory
// another test left to reuse lets the copy through: the "Stream" set of a file the user's file names, and the
// user's own "Configuration" set, without which the files it names are not read. The worksheet reads that need one
// name it; a local read needs neither; the files stay as they are.
#include "dataservices/propertyservice/tests/FarRow.h"
#include "interfaces/xlgrid/tests/ArenaHome.h"
#include "platform/xlhost/AddinHost.h"
#include "table/Cell.h"
#include "table/testing/AddressLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace xlhost;
using VX::test::addFarRow;
using VX::testing::AddressLimit;
using VX::testing::sanitized;
namespace fs = std::filesystem;
using xlgridtest::arenaHome;
using xlgridtest::homeOptions;
using xlgridtest::readAll;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

TEST(MergedLeftOut, EachReadThatNeedsASetLeftOutOfAFileItReadsNamesIt) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  fs::path const home = arenaHome("merged-left-out");
  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, homeOptions(home))) << host.loadError();
  fs::path const location = home / ".config/Morvane Software", far = home / "Far";
  fs::path const file = location / "XLGrid/XLGridProperties.tbl", farFile = far / "XLGrid/XLGridProperties.tbl";
  Value const arenas =
      Value::array(2, 7,
                   {"Arena", "Base", "EndPoint", "Protocol", "EndPoint Revision", "Protocol Revision", "Selection",
                    "Far", Value((home / "far").string()), "Folder", "PlainText", 1, 2, ""});
  Value written =
      host.call("VXTable_SetProperties", {"S", arenas, "Stream", Value(far.string())}, Caller::cell("Set", "A1"));
  ASSERT_EQ(written.text().rfind("S::", 0), 0u) << written.literal();
  written =
      host.call("VXTable_SetProperties",
                {"S", Value::array(3, 1, {"Location", Value(location.string()), Value(far.string())}), "Configuration"},
                Caller::cell("Set", "A2"));
  ASSERT_EQ(written.text().rfind("S::", 0), 0u) << written.literal();
  // Changed once the add-in has read the files, so that the next call reads them again, under the limit.
  addFarRow(farFile.string(), "Arena", 16000000);  // 256 MB read, and as much again copied
  std::string const farStored = readAll(farFile);

  Value stream, whole, local, unfollowed, ownOnly;
  std::string stored;
  {
    AddressLimit limit(std::size_t(384) << 20);
    ASSERT_TRUE(limit.holds());
    stream = host.call("VXTable_Properties", {"P", "Stream"}, Caller::cell("Calc", "A1"));
    whole = host.call("VXTable_Properties", {"P"}, Caller::cell("Calc", "A2"));
    local = host.call("VXTable_Properties", {"P", "Stream", Value(), true}, Caller::cell("Calc", "A3"));
    addFarRow(file.string(), "Location", 16000000);
    stored = readAll(file);
    unfollowed = host.call("VXTable_Properties", {"P", "Stream"}, Caller::cell("Calc", "A4"));
    ownOnly = host.call("VXTable_Properties", {"P", "Stream", Value(), true}, Caller::cell("Calc", "A5"));
  }
  std::string const failed = "#Err - Failed to get properties : ";
  std::string const farStream = "Property set 'Stream' of " + far.string() + " is left out: out of memory";
  EXPECT_EQ(stream, Value(failed + farStream)) << stream.literal();
  EXPECT_EQ(whole, Value(failed + farStream)) << whole.literal();
  EXPECT_EQ(host.call("VXTable_AtXPath", {local, "Arena[1]"}, Caller::cell("Calc", "B3")), Value("Local"));
  EXPECT_EQ(unfollowed,
            Value(failed + "Property set 'Configuration' of " + location.string() + " is left out: out of memory"))
      << unfollowed.literal();
  EXPECT_EQ(host.call("VXTable_AtXPath", {ownOnly, "Arena[1]"}, Caller::cell("Calc", "B5")), Value("Local"));
  EXPECT_EQ(readAll(farFile), farStored);
  EXPECT_EQ(readAll(file), stored);
  EXPECT_NO_THROW(host.unload());
}

}  // namespace
