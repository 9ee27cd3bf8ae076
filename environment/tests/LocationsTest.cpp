// The plug-in location and its table, the user's folders and name, and links inside paths.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "environment/Environment.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace fs = std::filesystem;
using VX::Cell;
using VX::Environment;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;

namespace {

// Sets (or, with no value, unsets) an environment variable for one scope.
class ScopedVariable {
public:
  ScopedVariable(char const* name, std::optional<std::string> value) : m_name(name) {
    if (char const* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

private:
  char const* m_name;
  std::optional<std::string> m_old;
};

std::string sandbox() { return std::getenv("VX_TEST_SANDBOX"); }

// A fresh folder in the test's sandbox.
fs::path freshFolder(char const* name) {
  fs::path folder = fs::path(sandbox()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Rows of Type, Name, Revision and Location; "" stands for a blank cell, a number for a numeric revision.
Ptr<Table const> locationTable(std::initializer_list<std::array<char const*, 4>> rows, bool withRevision = true) {
  Ptr<Table> table = VX::makePtr<Table>(Str("File Location"));
  for (auto const& row : rows) {
    table->at(Str("Type"), VX::npos) = Cell(Str(row[0]));
    table->at(Str("Name"), VX::npos) = Cell(Str(row[1]));
    if (withRevision) table->at(Str("Revision"), VX::npos) = Cell(Str(row[2]));
    table->at(Str("Location"), VX::npos) = Cell(Str(row[3]));
  }
  return Ptr<Table const>(table);
}

}  // namespace

// Run once per form of the setting, each in a process of its own (loader.cmake).
TEST(PluginLocation, FollowsTheRegistrySetting) {
  char const* expected = std::getenv("EXPECTED_PLUGIN_LOCATION");
  if (!expected) GTEST_SKIP() << "run by the environment_plugin_location_* tests";
  EXPECT_EQ(Environment::getPluginLocation(), Str(expected));
}

TEST(Locations, TableChoosesTheFolderByKindNameAndRevision) {
  Str const plugins = Environment::getPluginLocation();
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", 2, "Primary"), plugins);

  Environment::setLoadLibraryLocation(
      locationTable({{"Protocol", "PlainTextProtocol", "2", "/d1"}, {"Protocol", "", "", "/d2"}}))
      .ignore();
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", 2, "Primary"), Str("/d1"));
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "SQLFlatProtocol", 1, "Primary"), Str("/d2"));
  EXPECT_EQ(Environment::getLoadLibraryLocation("EndPoint", "FolderEndPoint", 1, "Primary"), plugins);
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", -1, "Primary"), Str("/d1"));

  // The last criterion decides: an exact revision beats an exact name.
  Environment::setLoadLibraryLocation(
      locationTable({{"Protocol", "PlainTextProtocol", "", "/by-name"}, {"Protocol", "", "2", "/by-revision"}}))
      .ignore();
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", 2, "Primary"), Str("/by-revision"));
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", 1, "Primary"), Str("/by-name"));

  // Without a Revision index no row is left for a lookup with a revision; an empty location is no folder.
  Environment::setLoadLibraryLocation(locationTable({{"Protocol", "", "", "/d2"}}, false)).ignore();
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", 0, "Primary"), plugins);
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", -1, "Primary"), Str("/d2"));
  Environment::setLoadLibraryLocation(locationTable({{"Protocol", "", "", ""}})).ignore();
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "X", 1, "Primary"), plugins);

  Environment::setLoadLibraryLocation(Ptr<Table const>()).ignore();
  EXPECT_EQ(Environment::getLoadLibraryLocation("Protocol", "PlainTextProtocol", 2, "Primary"), plugins);
}

TEST(Locations, UserNameIsTheEffectiveUsers) {
  passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Environment::getUserName(), Str(entry->pw_name));
}

TEST(Locations, ApplicationDataFoldersFollowXdgThenHome) {
  std::string home = std::getenv("HOME");
  EXPECT_EQ(Environment::getUserAppDataLocation(), Str(home + "/.config"));  // the sandbox sets both
  EXPECT_EQ(Environment::getUserMachineAppDataLocation(), Str(home + "/.local/share"));
  {
    ScopedVariable config("XDG_CONFIG_HOME", "/custom/config");
    ScopedVariable data("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    EXPECT_EQ(Environment::getUserAppDataLocation(), Str("/custom/config"));
    EXPECT_EQ(Environment::getUserMachineAppDataLocation(), Str(home + "/.local/share"));
  }
  {
    ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    ScopedVariable data("XDG_DATA_HOME", "");
    ScopedVariable otherHome("HOME", "/other/home");
    EXPECT_EQ(Environment::getUserAppDataLocation(), Str("/other/home/.config"));
    EXPECT_EQ(Environment::getUserMachineAppDataLocation(), Str("/other/home/.local/share"));
  }
  {
    // No home at all: the profile folder itself, from the password database.
    ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
    ScopedVariable noHome("HOME", std::nullopt);
    passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Environment::getUserAppDataLocation(), Str(entry->pw_dir));
  }
}

TEST(Locations, LinksInsidePathsAreExpanded) {
  fs::path root = freshFolder("links");
  fs::create_directories(root / "real" / "deep");
  fs::create_directory_symlink(root / "real", root / "Data.lnk");
  fs::create_directory_symlink("real", root / "Relative.lnk");                   // relative to the link's folder
  fs::create_directory_symlink(root / "Data.lnk" / "deep", root / "Outer.lnk");  // a target inside another link
  fs::create_directory_symlink(root / "Loop.lnk", root / "Loop.lnk");
  fs::create_directory(root / "Plain.lnk");  // a folder, not a link
  std::string r = root.string();

  struct Case {
    std::string path;
    std::string expanded;
    std::string error;
  } const cases[] = {
      {r + "/Data.lnk/sub", r + "/real/sub", ""},
      {r + "/Relative.lnk/sub", r + "/real/sub", ""},
      {r + "/Outer.lnk/x", r + "/real/deep/x", ""},
      {r + "/Data.LNK/sub", r + "/Data.LNK/sub", ""},  // the marker is looked for with its case
      {"/no/links/here", "/no/links/here", ""},
      {r + "/Missing.lnk/sub", r + "/Missing.lnk/sub", "Unresolved link at " + r + "/Missing.lnk with error 2"},
      {r + "/Data.lnk/Missing.lnk", r + "/real/Missing.lnk",
       "Unresolved link at " + r + "/real/Missing.lnk with error 2"},  // as far as it was expanded
      {r + "/Loop.lnk/x", r + "/Loop.lnk/x", "Unresolved link at " + r + "/Loop.lnk with error 40"},
      {r + "/Plain.lnk/x", r + "/Plain.lnk/x", "Unresolved link at " + r + "/Plain.lnk with error 22"},
  };
  for (Case const& c : cases) {
    Str expanded = "untouched";
    Status status = Environment::expandedPath(c.path, expanded);
    EXPECT_EQ(expanded, Str(c.expanded)) << c.path;
    if (c.error.empty()) {
      EXPECT_TRUE(status.ok()) << c.path << ": " << status.text;
    } else {
      EXPECT_EQ(status.state, Status::error) << c.path;
      EXPECT_EQ(status.text, Str(c.error));
    }
  }
}

TEST(Locations, DefaultStreamDetails) {
  Str protocol, endPoint;
  int protocolRevision = 0, endPointRevision = 0;
  EXPECT_TRUE(Environment::getDefaultStreamDetails(protocol, endPoint, protocolRevision, endPointRevision).ok());
  EXPECT_EQ(protocol, Str("PlainText"));
  EXPECT_EQ(endPoint, Str("Folder"));
  EXPECT_EQ(protocolRevision, 2);
  EXPECT_EQ(endPointRevision, 1);
}
