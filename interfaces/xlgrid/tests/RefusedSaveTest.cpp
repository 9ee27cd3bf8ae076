// A save an arena refuses leaves its table as it was: the next Save without a Moniker goes where the last good save
// went, not where the refused one meant to, and the protocol settings the refused save was given are not kept. The
// arenas: "Local", a folder tree under the home (selected), and "Desks", the table [Desks]..[Trades] of the
// project's ODBC driver through the flat protocol.
#include "interfaces/xlgrid/tests/AddinFixture.h"
#include "platform/odbc/testing/OdbcTestSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace xlhost;
namespace fs = std::filesystem;

namespace {

class RefusedSave : public AddinFixture {
protected:
  void SetUp() override {
    source.createDatabase("Desks");
    source.run("create table [Desks]..[Trades] ([Trade] nvarchar(20), [Desk] nvarchar(20))");
    AddinFixture::SetUp();
    Value arenas = Value::array(3, 7,
                                {"Arena",
                                 "Base",
                                 "EndPoint",
                                 "Protocol",
                                 "EndPoint Revision",
                                 "Protocol Revision",
                                 "Selection",
                                 "Local",
                                 Value((home / "local").string()),
                                 "Folder",
                                 "PlainText",
                                 1,
                                 2,
                                 "Selected",
                                 "Desks",
                                 Value(source.dataSource()),
                                 "Odbc",
                                 "SQLFlat",
                                 1,
                                 1,
                                 ""});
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
  // The table's files in the genre's folder of the arena Local.
  std::size_t filesIn(char const* genre) const {
    std::size_t files = 0;
    fs::path const folder = home / "local" / genre;
    if (!fs::exists(folder)) return 0;
    for (auto const& entry : fs::recursive_directory_iterator(folder))
      files += entry.is_regular_file() && entry.path().filename() == "Rates.tbl" ? 1 : 0;
    return files;
  }

  VX::OdbcTestSource source{"VxTest"};
  Caller const at = Caller::cell("Desk", "A1");
};

}  // namespace

TEST_F(RefusedSave, ARefusedSaveLeavesTheTableInTheGenreOfItsLastGoodSave) {
  // A link where the table's file in genre Bad would go, refused at the commit; a row outside the slice Rates[Desk]
  // of [Desks]..[Trades], refused before anything is written.
  fs::create_directories(home / "local" / "Bad" / "Europe");
  fs::create_symlink(home / "target", home / "local" / "Bad" / "Europe" / "Rates.tbl");
  struct Refusal {
    char const* moniker;
    char const* genre;
    char const* why;  // in the refusal's text
  };
  for (Refusal const refusal :
       {Refusal{"\\\\Bad\\Europe", "Bad", "the file is a symbolic link"},
        Refusal{"Desks:\\\\Trades\\Rates[Desk]", "Trades", "not the category's value 'Rates'"}}) {
    Value rates = host.call("VXTable_Create", {"Rates", Value::array(2, 2, {"Trade", "Desk", "T1", "Credit"})}, at);
    ASSERT_EQ(save(rates, "\\\\Good\\Europe").text().rfind("Rates saved", 0), 0u);

    Value settings = host.call("VXTable_Create", {"Settings", Value::array(2, 1, {"Separator", ";"})}, at);
    Value refused = save(rates, refusal.moniker, settings);
    EXPECT_NE(refused.text().find(refusal.why), std::string::npos) << refused.literal();
    EXPECT_EQ(attribute(rates, "Persistence/Genre/Genre").text(), "Good") << refusal.genre;
    Value carried = attribute(rates, "Protocol");
    EXPECT_EQ(carried.text().rfind("#Err", 0), 0u) << carried.literal();

    // Without a Moniker the table goes to its genre, without categories.
    fs::path const good = home / "local" / "Good" / "Rates.tbl";
    fs::remove(good);
    Value again = save(rates, "");
    EXPECT_EQ(again.text().rfind("Rates saved", 0), 0u) << again.literal();
    EXPECT_TRUE(fs::is_regular_file(good)) << refusal.genre;
    EXPECT_EQ(filesIn(refusal.genre), 0u) << refusal.genre;
  }
  EXPECT_FALSE(fs::exists(home / "target"));
}
