// The installer's settings and its work on the start-up list: version, slot choice, value texts and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "table/Except.h"
#include "tools/xlsetup/ExcelProperties.h"
#include "tools/xlsetup/tests/InstallerRegistry.h"

namespace {

using namespace VX::XlSetup;
using namespace VX::XlSetup::testing;
using VX::Status;
using VX::Str;
using VX::Reg::Hive;

// Renders a status through its full message text, so the tests compare exactly what the installer
// would print, such as "OK\n" on success.
std::string shown(Status const& status) { return status.message(true).str(); }

// These cases accept a per-user flag that is a non-empty prefix of "yes" in any case, and reject
// the empty text, a longer text such as "YESS" and any other word.
TEST(ExcelPropertiesText, PerUserFlagXllAndValueNames) {
  for (char const* yes : {"y", "Ye", "YES", "yes"}) EXPECT_TRUE(ExcelProperties(yes, "a.xll").perUser()) << yes;
  for (char const* no : {"", "YESS", "no", "Yx"}) EXPECT_FALSE(ExcelProperties(no, "a.xll").perUser()) << no;

  // Only an ".xll" extension in any case counts; a bare "xll", ".xll" followed by a further
  // extension, or an empty name does not.
  for (char const* xll : {"xlGrid.xll", "xlGrid.XLL", "a.b.Xll"}) EXPECT_TRUE(ExcelProperties("", xll).isXll()) << xll;
  for (char const* other : {"Grid_xla.xlam", "xll", "a.xll.bak", "a.xl", ""})
    EXPECT_FALSE(ExcelProperties("", other).isXll()) << other;

  // Slot 0 and any negative slot both map to the plain "OPEN" name; slot n above zero appends n,
  // so slot 100 gives "OPEN100".
  EXPECT_EQ(ExcelProperties::openValueName(-1), Str("OPEN"));
  EXPECT_EQ(ExcelProperties::openValueName(0), Str("OPEN"));
  EXPECT_EQ(ExcelProperties::openValueName(1), Str("OPEN1"));
  EXPECT_EQ(ExcelProperties::openValueName(100), Str("OPEN100"));
}

// A match ignores an optional "/R " switch in either case, optional quotes, folders split by "/"
// or "\", and the case of the file name; a trailing separator, a different name after the last
// separator, an empty value or a bare switch do not match.
TEST(ExcelPropertiesText, MatchesEveryValueFormThatNamesTheAddin) {
  ExcelProperties grid("", "xlGrid.xll");
  for (char const* value : {"/R \"/opt/vx/bin/xlGrid.xll\"", "/R \"C:\\AddIns\\XLGRID.XLL\"", "/R \"xlGrid.xll\"",
                            "\"xlGrid.xll\"", "xlGrid.xll", "/r \"/a/b\\xlgrid.xll\"", "/opt/xlGrid.xll"})
    EXPECT_TRUE(grid.matchesAddin(value)) << value;
  for (char const* value : {"/R \"/opt/vx/bin/other.xll\"", "\"xlGrid.xlam\"", "/R \"/opt/xlGrid.xll/\"",
                            "\"/opt/my xlGrid.xll\"", "", "/R "})
    EXPECT_FALSE(grid.matchesAddin(value)) << value;
  // An add-in with an empty name cannot be matched at all, and asking throws instead of returning
  // false.
  EXPECT_THROW(ExcelProperties("", "").matchesAddin("\"xlGrid.xll\""), VX::Except);
}

class Properties : public InstallerRegistry {};

TEST_F(Properties, ReadsTheVersionOrFailsWithItsCode) {
  struct Case {
    char const* curVer;  // nullptr: no CurVer key; "-": no Excel.Application key; "@": CurVer without value
    char const* status;
    int version;
  } const cases[] = {
      {"Excel.Application.16", "OK\n", 16},
      {"Excel.Application.15", "OK\n", 15},
      {"-", "#Err: 1 Could not get CLSID for Excel - check if installed", 0},
      {nullptr, "#Err: 2 Could not find Current Excel version - check installation", 0},
      {"@", "#Err: 2 Could not read Current Excel version - check installation", 0},
      {"Excel", "#Err: 2 Could not read Current Excel version - check installation", 0},
      {"Excel.Application.x", "#Err: Cell translation to integer not supported for this type", 0},
      {"Excel.Application.1e-1", "#Err: Integer not equivalent to number", 0},
  };
  // Each case starts from empty hives, so a key laid out by an earlier case cannot answer for this
  // one.
  for (Case const& c : cases) {
    freshRegistry();
    std::string const curVer = c.curVer ? c.curVer : "";
    // The "@" and "-" markers are tested on the copied text, while the missing-key case is told
    // apart by the null pointer itself.
    if (curVer == "@")
      VX::Reg::createKey(Hive::Classes, "Excel.Application\\CurVer");
    else if (c.curVer == nullptr)
      VX::Reg::createKey(Hive::Classes, "Excel.Application");
    else if (curVer != "-")
      set(Hive::Classes, "Excel.Application\\CurVer", "", curVer);
    ExcelProperties properties("", "xlGrid.xll");
    Status status = properties.readExcelVersion("Excel.Application");
    EXPECT_EQ(shown(status), c.status) << curVer;
    // On every failure the version stays at 0; it is set only when the whole read succeeds.
    EXPECT_EQ(properties.excelVersion(), c.version) << curVer;
  }
  // A version text longer than the read's buffer of 255 bytes cannot be read.
  freshRegistry();
  set(Hive::Classes, "Excel.Application\\CurVer", "", std::string(260, 'x') + ".16");
  // Only the code is checked here: 2, as for the other unreadable versions.
  EXPECT_EQ(ExcelProperties("", "a.xll").readExcelVersion("Excel.Application").code, 2);
}

// Registration of xlGrid.xll with the list as given; the list afterwards.
Values registered(Values const& before, char const* addin = "xlGrid.xll") {
  // The entries are written in the given order, and values() reports them in first-written order,
  // so each case's expected list also records where a new value landed.
  for (auto const& [name, value] : before) set(Hive::User, Options, name, value);
  ExcelProperties properties("", addin);
  // The version must be read first: it chooses the Office version folder of the Options key that
  // registerAddin then works in.
  EXPECT_TRUE(properties.readExcelVersion("Excel.Application").ok());
  Status status = properties.registerAddin();
  EXPECT_TRUE(status.ok()) << shown(status);
  return values(Hive::User, Options);
}

// A slot is free when its value is missing or empty, so a gap such as OPEN1 between OPEN and OPEN2
// is filled before any slot past the end; yet an existing value naming the add-in is rewritten in
// place even when a free slot comes before it.
TEST_F(Properties, RegistrationFillsTheFirstFreeSlotOrRewritesTheAddinsOwn) {
  std::string const grid = "/R \"/opt/vx/bin/xlGrid.xll\"";
  struct Case {
    Values before;
    Values after;
  } const cases[] = {
      {{}, {{"OPEN", grid}}},
      {{{"OPEN", "\"a.xlam\""}, {"OPEN1", "\"b.xlam\""}},
       {{"OPEN", "\"a.xlam\""}, {"OPEN1", "\"b.xlam\""}, {"OPEN2", grid}}},
      {{{"OPEN", ""}, {"OPEN1", "\"b.xlam\""}}, {{"OPEN", grid}, {"OPEN1", "\"b.xlam\""}}},
      {{{"OPEN", "\"a\""}, {"OPEN2", "\"c\""}, {"OPEN3", "\"d\""}},
       {{"OPEN", "\"a\""}, {"OPEN2", "\"c\""}, {"OPEN3", "\"d\""}, {"OPEN1", grid}}},
      // The add-in's own entry, in another case and folder and after a free slot, is brought up to date.
      {{{"OPEN1", "\"b\""}, {"OPEN2", "/R \"C:\\Old\\XLGRID.XLL\""}}, {{"OPEN1", "\"b\""}, {"OPEN2", grid}}},
      {{{"OPEN", "/R \"xlGrid.xll\""}}, {{"OPEN", grid}}},
  };
  for (Case const& c : cases) {
    freshRegistry();
    installExcel();
    set(Hive::Machine, Dravels, "InstallationDirectory", "/opt/vx/bin/");
    EXPECT_EQ(registered(c.before), c.after);
  }
  // A second run finds its own value and makes no new one.
  EXPECT_EQ(registered({}), (Values{{"OPEN", grid}}));
}

// An .xll value takes "/R " and quotes and its folder from the InstallationDirectory of one key;
// an .xlam value takes only quotes and its folder from the AddinDirectory of another. The per-user
// flag stops the machine hive from being read, the user hive is read either way, and a key of the
// wrong kind is ignored.
TEST_F(Properties, ValueTextsTakeTheFolderOfTheAddinsKind) {
  struct Case {
    char const* addin;
    Hive hive;
    char const* key;   // nullptr: no key of the maker
    char const* name;  // nullptr: the key without the folder value
    char const* value;
    bool perUser;
    char const* written;
  } const cases[] = {
      {"xlGrid.XLL", Hive::Machine, Dravels.c_str(), "InstallationDirectory", "/m/", false, "/R \"/m/xlGrid.XLL\""},
      {"Grid_xla.xlam", Hive::Machine, Addins.c_str(), "AddinDirectory", "/a/", false, "\"/a/Grid_xla.xlam\""},
      {"xlGrid.xll", Hive::User, Dravels.c_str(), "InstallationDirectory", "/u/", false, "/R \"/u/xlGrid.xll\""},
      {"xlGrid.xll", Hive::Machine, Dravels.c_str(), "InstallationDirectory", "/m/", true, "/R \"xlGrid.xll\""},
      {"xlGrid.xll", Hive::User, Dravels.c_str(), "InstallationDirectory", "/u/", true, "/R \"/u/xlGrid.xll\""},
      {"xlGrid.xll", Hive::Machine, Addins.c_str(), "AddinDirectory", "/a/", false, "/R \"xlGrid.xll\""},
      {"xlGrid.xll", Hive::Machine, Dravels.c_str(), nullptr, nullptr, false,
       "/R \"" VX_XLSETUP_DEFAULT_ADDIN_DIR "xlGrid.xll\""},
      {"Grid_xla.xlam", Hive::Machine, nullptr, nullptr, nullptr, false, "\"Grid_xla.xlam\""},
  };
  for (Case const& c : cases) {
    freshRegistry();
    installExcel();
    // A key with a value, a key without the value, or no key at all; the default add-in folder is
    // used only in the middle case, while a missing key leaves the bare file name.
    if (c.key && c.name) set(c.hive, c.key, c.name, c.value);
    if (c.key && !c.name) VX::Reg::createKey(c.hive, c.key);
    // "Y" is enough to turn the per-user flag on, as the flag cases show.
    ExcelProperties properties(c.perUser ? "Y" : "", c.addin);
    ASSERT_TRUE(properties.readExcelVersion("Excel.Application").ok());
    EXPECT_TRUE(properties.registerAddin().ok());
    EXPECT_EQ(values(Hive::User, Options), (Values{{"OPEN", c.written}})) << c.addin << " " << c.value;
  }
}

TEST_F(Properties, OptionsKeyFollowsTheVersion) {
  // Version 15 lays Options out under the 15.0 folder, which is the only place the slot search may
  // look.
  installExcel("Excel.Application.15", "Software\\Microsoft\\Office\\15.0\\Excel\\Options");
  ExcelProperties properties("", "xlGrid.xll");
  ASSERT_TRUE(properties.readExcelVersion("Excel.Application").ok());
  // Starting at -1 shows that findOpenSlot really wrote the slot: slot 0 is free in an empty key.
  int slot = -1;
  EXPECT_TRUE(properties.findOpenSlot(slot).ok());
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(properties.optionsKey(), Str("Software\\Microsoft\\Office\\15.0\\Excel\\Options"));
}

TEST_F(Properties, RemovalDeletesOnlyTheAddinsOwnValue) {
  installExcel();
  set(Hive::User, Options, "OPEN", "\"a.xlam\"");
  set(Hive::User, Options, "OPEN1", "");
  set(Hive::User, Options, "OPEN2", "/R \"/old/XLGRID.xll\"");
  ExcelProperties properties("", "xlGrid.xll");
  ASSERT_TRUE(properties.readExcelVersion("Excel.Application").ok());
  // Only OPEN2 names the add-in (a different folder, with the name in upper case); the empty OPEN1
  // is a free slot, not the add-in's entry, so it stays.
  EXPECT_TRUE(properties.removeAddin().ok());
  EXPECT_EQ(values(Hive::User, Options), (Values{{"OPEN", "\"a.xlam\""}, {"OPEN1", ""}}));

  // Not listed: the empty value in the first free slot stays, and the run fails.
  Status again = properties.removeAddin();
  EXPECT_EQ(shown(again), "#Err: Key " + Options + "\\OPEN1 not removed from registry - return code 2");
  // The failure is carried by the message text alone; the numeric code stays 0, so callers cannot
  // tell it apart by code.
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(values(Hive::User, Options), (Values{{"OPEN", "\"a.xlam\""}, {"OPEN1", ""}}));
}

TEST_F(Properties, AFullListIsNeitherOverwrittenNorDeleted) {
  installExcel();
  Values full;
  // The bound is inclusive, so the loop fills LastSlot + 1 values, OPEN through OPEN<LastSlot>,
  // and leaves no slot free.
  for (int slot = 0; slot <= ExcelProperties::LastSlot; ++slot)
    full.emplace_back(ExcelProperties::openValueName(slot).str(), "\"other" + std::to_string(slot) + ".xlam\"");
  for (auto const& [name, value] : full) set(Hive::User, Options, name, value);
  ExcelProperties properties("", "xlGrid.xll");
  ASSERT_TRUE(properties.readExcelVersion("Excel.Application").ok());
  // A braced list evaluates its elements from left to right, so registration runs first and
  // removal runs on the list as registration left it.
  for (Status status : {properties.registerAddin(), properties.removeAddin()}) {
    EXPECT_EQ(shown(status), "#Err: No free OPEN slot under " + Options);
    EXPECT_EQ(status.code, 0);
  }
  EXPECT_EQ(values(Hive::User, Options), full);
}

TEST_F(Properties, MissingKeysOnTheWayToOptionsStopBeforeAnyWrite) {
  struct Case {
    // Each case stops the chain of keys one level earlier; the message names the path built up to
    // the first missing key, with its trailing separator.
    char const* present;  // the deepest key that exists
    char const* builtSoFar;
  } const cases[] = {
      {nullptr, ""},
      {"Software\\Microsoft\\Office", "Software\\Microsoft\\Office\\"},
      {"Software\\Microsoft\\Office\\16.0\\Excel", "Software\\Microsoft\\Office\\16.0\\Excel\\"},
  };
  for (Case const& c : cases) {
    freshRegistry();
    set(Hive::Classes, "Excel.Application\\CurVer", "", "Excel.Application.16");
    if (c.present) VX::Reg::createKey(Hive::User, c.present);
    ExcelProperties properties("", "xlGrid.xll");
    ASSERT_TRUE(properties.readExcelVersion("Excel.Application").ok());
    Status status = properties.registerAddin();
    EXPECT_EQ(shown(status), std::string("#Err: Failed to extract registry location at ") + c.builtSoFar +
                                 " from HKCU 2147483649 error code 2");
    EXPECT_EQ(status.code, 0);
    // No key or value is created on the way, so the Options key stays absent.
    EXPECT_TRUE(values(Hive::User, Options).empty());
  }
}

TEST_F(Properties, UnusableHivesFailWithThePlatformCode) {
  installExcel();
  set(Hive::User, Options, "OPEN", "/R \"xlGrid.xll\"");
  ExcelProperties properties("", "xlGrid.xll");
  ASSERT_TRUE(properties.readExcelVersion("Excel.Application").ok());

  // A write that cannot take the hive's lock: the list stays as it was.
  std::filesystem::path lock = registryDir + "/user.reg.lock";
  // A directory where the hive's lock file belongs keeps any writer from taking the lock; an old
  // lock is removed first so that the directory can be made.
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  Status write = properties.registerAddin();
  EXPECT_EQ(shown(write), "#Err: Key " + Options + "\\OPEN not set in registry");
  Status remove = properties.removeAddin();
  // The return code after the fixed prefix is not checked; rfind from position 0 only tests that
  // the message starts with the prefix.
  EXPECT_EQ(shown(remove).rfind("#Err: Key " + Options + "\\OPEN not removed from registry - return code ", 0), 0u)
      << shown(remove);
  // Both failures still report code 0, checked together as a sum.
  EXPECT_EQ(write.code + remove.code, 0);
  std::filesystem::remove(lock);
  EXPECT_EQ(values(Hive::User, Options), (Values{{"OPEN", "/R \"xlGrid.xll\""}}));

  // The user's hive cannot be opened at all: a folder stands where its file should be.
  std::filesystem::rename(registryDir + "/user.reg", registryDir + "/user.saved");
  std::filesystem::create_directory(registryDir + "/user.reg");
  Status root = properties.registerAddin();
  EXPECT_EQ(shown(root), "#Err: Failed to open Current User from HKCU 2147483649 error code 5");
  EXPECT_EQ(root.code, 0);
}

}  // namespace
