// A property file holding a set that cannot be copied while the file is read (its 16 million items, read under a
// limit on the address space that holds them once), in a program of its own, so that no memory another test left
// to reuse lets the copy through: the set is left out, every other set stays usable, and each call that needs the
// set answers its name and why, a write that would lose it included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/tests/PropertyFileEdits.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::service::tableAt;
using VX::test::textOf;

TEST(PropertyLeftOut, ASetLeftOutIsNamedByEachCallThatNeedsIt) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  ::setenv("XDG_CONFIG_HOME", freshFolder("config").c_str(), 1);
  std::ostringstream log;
  Logs::setStream("VX", &log, false).ignore();
  std::string const location = freshFolder("left out");
  test::writeProperties(location, "Kept", "");
  test::spoil(location, 0, 16000000);  // 256 MB read, and as much again copied
  std::string const file = fileBytes(location + "/" + test::PropertyFileName);

  Str const leftOut = Str("Property set 'Huge' of ") + Str(location) + " is left out: out of memory";
  Status stream, huge, whole, written;
  Ptr<Table> arenas, set, all, stored;
  {
    AddressLimit limit(std::size_t(384) << 20);
    ASSERT_TRUE(limit.holds());
    stream = Properties::getDefaults(arenas, Str("Stream"), Str(location), false);
    huge = Properties::getDefaults(set, Str("Huge"), Str(location), true);
    whole = Properties::getDefaults(all, Str(), Str(location), false);
    Ptr<Table> library = makePtr<Table>(Str("Plugins"));
    library->at(Str("Type"), 1) = Cell(Str("Protocol"));
    written = Properties::setDefaults(library, stored, Str(location), Str("Library"));
  }
  Logs::setStream("VX", &std::cout, false).ignore();
  ASSERT_TRUE(stream.ok()) << stream.message(true);
  EXPECT_EQ(textOf(arenas->get(Str("Arena"), 1)), "Kept");
  EXPECT_NE(log.str().find(leftOut.str()), std::string::npos) << log.str();
  EXPECT_EQ(huge.text, leftOut);
  EXPECT_EQ(whole.text, leftOut);
  EXPECT_EQ(written.text, leftOut + ", and writing the file would lose it");
  EXPECT_EQ(fileBytes(location + "/" + test::PropertyFileName), file);
  ASSERT_FALSE(stored.isNull());
  EXPECT_TRUE(tableAt(*stored, Str("Huge")).isNull());

  // With the memory to copy it, the set is read again and held.
  Ptr<Table> again;
  ASSERT_TRUE(Properties::getDefaults(again, Str("Huge"), Str(location), true).ok());
  EXPECT_EQ(textOf(static_cast<Table const&>(*again).at(std::size_t(0), 16000000)), "x");
}
