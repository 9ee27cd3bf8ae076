// A set of the user's property file that cannot be copied when the file is read (16 million items, read under a
// limit on the address space that holds them once), through the real add-in in a process of its own, so that no
// memory another test left to reuse lets the copy through: each worksheet call that needs the set answers its name
// and why, at the default location too, where a set the file lacks reads as its built-in default, and every other
// set stays usable.
#include "dataservices/propertyservice/tests/SharedSets.h"
#include "interfaces/xlgrid/tests/ArenaHome.h"
#include "platform/xlhost/AddinHost.h"
#include "table/Cell.h"
#include "table/testing/AddressLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace xlhost;
using VX::testing::AddressLimit;
using VX::testing::sanitized;
namespace fs = std::filesystem;
using xlgridtest::arenaHome;
using xlgridtest::homeOptions;
using xlgridtest::readAll;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

TEST(LeftOutSet, EachCallThatNeedsASetLeftOutNamesIt) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  fs::path const home = arenaHome("left-out");
  AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, homeOptions(home))) << host.loadError();
  // Changed once the add-in runs, so that the next call reads it again, under the limit.
  fs::path const location = home / ".config/Morvane Software";
  fs::path const file = location / "XLGrid/XLGridProperties.tbl";
  VX::test::addSets(file.string(), {"Huge"}, "Huge", "Row 16000000: Col 0 - x\r\nRow 0: Col 0 - K\r\n");
  std::string const stored = readAll(file);

  Value stream, huge, written;
  {
    AddressLimit limit(std::size_t(384) << 20);  // 256 MB read, and as much again copied
    ASSERT_TRUE(limit.holds());
    stream = host.call("VXTable_Properties", {"P", "Stream"}, Caller::cell("Calc", "A1"));
    huge = host.call("VXTable_Properties", {"P", "Huge"}, Caller::cell("Calc", "A2"));
    written = host.call("VXTable_SetProperties", {"S", stream, "Stream"}, Caller::cell("Calc", "A3"));
  }
  ASSERT_EQ(stream.text().rfind("::[", 0), 0u) << stream.literal();
  std::string const leftOut = "Property set 'Huge' of " + location.string() + " is left out: out of memory";
  EXPECT_EQ(huge, Value("#Err - Failed to get properties : " + leftOut));
  EXPECT_EQ(written, Value("#Err - Failed to update properties : " + leftOut + ", and writing the file would lose it"));
  EXPECT_EQ(readAll(file), stored);
  EXPECT_NO_THROW(host.unload());
}

}  // namespace
