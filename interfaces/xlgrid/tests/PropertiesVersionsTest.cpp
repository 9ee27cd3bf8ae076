// Property files and versions through the real add-in where a workbook cannot show the point: the listing of
// property files (its entry point is not registered) and the texts that name folders of the machine.
#include "interfaces/xlgrid/tests/AddinFixture.h"
#include "table/Cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace xlhost;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

class PropertiesVersions : public AddinFixture {};

// The listed locations, read back through Get.
std::vector<std::string> listed(AddinHost& host, Value const& handle) {
  Value shown = host.call("VXTable_Get", {handle}, Caller::cell("Calc", "Z1:Z9"));
  std::vector<std::string> locations;
  if (!shown.is(Value::Kind::Multi)) return {shown.literal()};
  for (int row = 0; row < shown.rows(); ++row)
    if (shown.at(row, 0).is(Value::Kind::Str) && !shown.at(row, 0).text().empty())
      locations.push_back(shown.at(row, 0).text());
  return locations;
}

TEST_F(PropertiesVersions, ListPropertySetListsTheDefaultFileThenEachReferencedOneOnce) {
  std::string const own = propertyLocation().string();
  std::string const other = (home / "Shared").string(), upper = (home / "SHARED").string();
  // No property file yet: the default location alone.
  Value handle = host.callExport("VXTable_ListPropertySet", {"Files"}, Caller::cell("Calc", "A1"));
  ASSERT_EQ(handle.text().rfind("Files::[1@100001]::[TBL]", 0), 0u) << handle.literal();
  EXPECT_EQ(listed(host, handle), (std::vector<std::string>{"Location", own}));

  // The merged "Configuration" set names the default file again, another one, and that one in other case.
  Value configuration = Value::array(4, 1, {"Location", Value(own), Value(other), Value(upper)});
  Value set = host.call("VXTable_SetProperties", {"Set", configuration, "Configuration"}, Caller::cell("Calc", "B1"));
  ASSERT_EQ(set.text().rfind("Set::", 0), 0u) << set.literal();
  handle = host.callExport("VXTable_ListPropertySet", {"Files"}, Caller::cell("Calc", "A1"));
  EXPECT_EQ(listed(host, handle), (std::vector<std::string>{"Location", own, other}));

  EXPECT_EQ(host.callExport("VXTable_ListPropertySet", {Value::error(42)}, Caller::cell("Calc", "A2")).text(),
            "#Err - Failed to list property configuration files : Invalid Handle supplied input is Excel error");
  EXPECT_EQ(host.callExport("VXTable_ListPropertySet", {"Files"}, Caller::cell("Calc", "A3"), true), Value(true));
  // Without a name the handle is made from the calling cell alone.
  Value nameless = host.callExport("VXTable_ListPropertySet", {Value::missing()}, Caller::cell("Calc", "A4"));
  EXPECT_EQ(nameless.text().rfind("::[1@400001]::[TBL]", 0), 0u) << nameless.literal();
}

TEST_F(PropertiesVersions, PropertiesReadAFileAtAnotherLocation) {
  // A set written at a location of the user's choice is read back from there, and only from there.
  std::string const elsewhere = (home / "Elsewhere").string();
  Value arenas =
      Value::array(2, 7,
                   {"Arena", "Base", "EndPoint", "Protocol", "EndPoint Revision", "Protocol Revision", "Selection",
                    "Remote", Value((home / "remote").string()), "Folder", "PlainText", 1, 2, "Selected"});
  Value set =
      host.call("VXTable_SetProperties", {"Set", arenas, "Stream", Value(elsewhere)}, Caller::cell("Calc", "A1"));
  ASSERT_EQ(set.text().rfind("Set::", 0), 0u) << set.literal();
  Value there = host.call("VXTable_Properties", {"P", "Stream", Value(elsewhere), true}, Caller::cell("Calc", "B1"));
  EXPECT_EQ(host.call("VXTable_AtXPath", {there, "Arena[1]"}, Caller::cell("Calc", "C1")), Value("Remote"));
  Value here = host.call("VXTable_Properties", {"P", "Stream", Value(), true}, Caller::cell("Calc", "B2"));
  EXPECT_EQ(host.call("VXTable_AtXPath", {here, "Arena[1]"}, Caller::cell("Calc", "C2")), Value("Local"));
}

TEST_F(PropertiesVersions, AnEndPointRevisionWithoutItsPluginFileIsReported) {
  Value shown = host.call("VXTable_EndPointProperties", {"EP", "Folder", 7}, Caller::cell("Calc", "A1"));
  EXPECT_EQ(
      shown.text().rfind("#Err - Failed to extract Endpoint properties : Failed to load library : FolderEndPoint - "
                         "Unable to load library FolderEndPoint.7.so from ",
                         0),
      0u)
      << shown.literal();
}

}  // namespace
