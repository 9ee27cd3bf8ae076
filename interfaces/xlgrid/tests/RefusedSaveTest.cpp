// A save the arena refuses leaves its table as it was: the next Save without a Moniker goes where the last good
// save went, not where the refused one meant to.
#include "interfaces/xlgrid/tests/AddinFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

class RefusedSave : public AddinFixture {
protected:
  // One folder arena, "Local", under the home, selected.
  void setArena() {
    Value arenas =
        Value::array(2, 7,
                     {"Arena", "Base", "EndPoint", "Protocol", "EndPoint Revision", "Protocol Revision", "Selection",
                      "Local", Value((home / "local").string()), "Folder", "PlainText", 1, 2, "Selected"});
    ASSERT_EQ(host.call("VXTable_SetProperties", {"Set", arenas, "Stream"}, at).text().rfind("Set::", 0), 0u);
  }
  Value save(Value const& table, Value const& moniker, Value const& settings = Value::missing()) {
    return host.call("VXTable_Save", {table, "Rates", moniker, settings}, at);
  }
  // The table's attribute at path, as the worksheet reads it.
  Value attribute(Value const& table, char const* path) {
    Value attributes = host.call("VXTable_Attributes", {"Attributes", table}, Caller::cell("Desk", "B1"));
    return host.call("VXTable_AtXPath", {attributes, path}, Caller::cell("Desk", "B2"));
  }

  Caller const at = Caller::cell("Desk", "A1");
};

}  // namespace

TEST_F(RefusedSave, AFolderSaveRefusedAtASymbolicLinkLeavesTheTableInItsGenre) {
  setArena();
  Value rates = host.call("VXTable_Create", {"Rates", Value::array(2, 1, {"k", 1})}, Caller::cell("Desk", "A2"));
  ASSERT_EQ(save(rates, "\\\\Good\\Europe").text().rfind("Rates saved", 0), 0u);

  // A link where the table's file in genre Bad would go: the save is refused at its commit, and the table keeps
  // the genre of its last good save.
  fs::path const bad = home / "local" / "Bad";
  fs::create_directories(bad / "Europe");
  fs::create_symlink(home / "target", bad / "Europe" / "Rates.tbl");
  Value settings = host.call("VXTable_Create", {"Settings", Value::array(2, 1, {"Separator", ";"})}, at);
  Value refused = save(rates, "\\\\Bad\\Europe", settings);
  EXPECT_EQ(refused.text().rfind("#Err", 0), 0u) << refused.literal();
  EXPECT_EQ(attribute(rates, "Persistence/Genre/Genre"), Value("Good"));
  // Nor does it keep the protocol settings it was given.
  Value carried = attribute(rates, "Protocol");
  EXPECT_EQ(carried.text().rfind("#Err", 0), 0u) << carried.literal();

  Value again = save(rates, "");
  EXPECT_EQ(again.text().rfind("Rates saved", 0), 0u) << again.literal();
  // Nothing went to genre Bad: its folder holds the link alone, and nothing was written through it.
  std::size_t inBad = 0;
  for (auto const& entry : fs::recursive_directory_iterator(bad)) inBad += entry.is_directory() ? 0 : 1;
  EXPECT_EQ(inBad, 1u);
  EXPECT_FALSE(fs::exists(home / "target"));
}
