// Saves with editions into one genre of a folder arena, killed at every point between two of their system
// calls, or run by several processes side by side: the genre's ".hidden" list names every edition folder
// there is, a save that fails commits no edition, and what a killed save left goes with the next saves.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "environment/Environment.h"
#include "environment/testing/Processes.h"
#include "environment/testing/RegisteredProtocol.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/folderendpoint/rev-1/FolderEndPoint.h"
#include "plugins/endpoints/pathendpoint/EditionLock.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/SyscallStops.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;
namespace fs = std::filesystem;

namespace {

// Writes a first line and some lines of body. A table named "Refused" is refused before the first byte of
// the table's file; one named "Stopped" writes part of the table's file and is stopped there by the sink's
// limit. Both write their edition copies whole first.
class FakeProtocol : public Protocol {
public:
  FakeProtocol() { name(Str("Fake")); }
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const override {
    Ptr<FileSink> file = sink.dynamicCast<FileSink>();
    bool const edition = !file.isNull() && file->path().str().find(".edt") != std::string::npos;
    if (!edition && table->name() == Str("Refused")) return Status(Str("Refused"), Status::error, -1);
    Status result = sink->write(Str("TableProtocol Fake 1\n"), false);
    int number = 0;
    persistence->get(Str("Edition"), 1).get(number).ignore();
    for (int line = 0; result.ok() && line < 4; ++line) {
      if (!edition && line == 2 && table->name() == Str("Stopped")) sink->limit(0);
      result = sink->write(table->name() + " " + Cell(static_cast<double>(number)).text() + "\n", false);
    }
    return result;
  }
  Status getProtocolStream(Ptr<Sink>, Ptr<Table> const&, Ptr<Table>&, bool) const override {
    return Status::makeError("Not read here");
  }
  Status properties(Ptr<Table>& properties) const override {
    if (properties.isNull()) properties = makePtr<Table>(Str("Protocol Properties"));
    Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
    endPoints->at(Str("EndPoint"), npos) = Cell(Str("Folder"));
    properties->at(Str("EndPoints"), npos) = Cell(endPoints);
    return Status();
  }
};

Ptr<Table> persistenceFor(Str const& name) {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("Categories"), 0);
  Ptr<Table> genre = makePtr<Table>(Str("Genre"));
  genre->at(Str("Class"), 1) = Cell("Dravel");
  genre->at(Str("Genre"), 1) = Cell("G");
  genre->at(Str("Categories"), 1) = Cell(categories);
  genre->at(Str("Audit"), 1) = Cell(1.0);
  Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
  persistence->at(Str("Name"), 1) = Cell(name);
  persistence->at(Str("Type"), 1) = Cell("Dravels");
  persistence->at(Str("Genre"), 1) = Cell(genre);
  return persistence;
}

std::set<std::string> listed(std::string const& genre) {
  std::set<std::string> names;
  std::istringstream lines(fileBytes(genre + "/.hidden"));
  for (std::string line; std::getline(lines, line);) EXPECT_TRUE(names.insert(line).second) << line << " twice";
  return names;
}

// What a genre holds: every name under it, with the bytes of its files.
std::string contents(std::string const& genre) {
  std::set<std::string> lines;
  for (auto const& entry : fs::recursive_directory_iterator(genre)) {
    std::string const path = entry.path().string();
    lines.insert(path.substr(genre.size()) + (entry.is_regular_file() ? " " + fileBytes(path) : std::string()));
  }
  std::string text;
  for (std::string const& line : lines) text.append(line).append(1, '\n');
  return text;
}

std::set<std::string> folders(std::string const& genre) {
  std::set<std::string> found;
  for (auto const& entry : fs::directory_iterator(genre))
    if (entry.is_directory()) found.insert(entry.path().filename().string());
  return found;
}

class SaveKills : public ::testing::Test {
protected:
  static void SetUpTestSuite() { registerFakeProtocol<FakeProtocol>(); }
  void SetUp() override {
    sandbox = freshFolder("kills");
    // No protocol plug-ins from the build: the write protocol is the one registered here.
    onlyRegisteredProtocols(freshFolder("noplugins"));
  }
  void TearDown() override { restorePluginLocations(); }

  // An end point on an arena folder, ready to save.
  static bool ready(FolderEndPoint& endPoint, std::string const& arena) {
    endPoint.setRoot(Str("A"), Str(arena)).ignore();
    return endPoint.setWriteProtocol(Str("Fake"), 1).ok() && endPoint.open(false).ok();
  }
  static bool save(FolderEndPoint const& endPoint, Str const& name, Str const& content) {
    Ptr<Table> persistence = persistenceFor(name);
    Ptr<Table> table = makePtr<Table>(content);
    return endPoint.save(persistence, table, Str("Dravels")).ok();
  }

  std::string sandbox;
};

}  // namespace

// Each kind of save is killed at every point in turn, on a copy of one genre: another table's edition folder
// is there, and the saved table has one edition. Whatever the point, the list names the folders there are
// (a killed save's own folder may stay, named, and its name may outlast the folder); a refused or stopped
// save has committed no edition and left the table's file as it was; a successful one has put its edition in
// place before its table's file. The next saves of the table leave neither a stray file nor a gap.
TEST_F(SaveKills, EveryKillPointLeavesTheNamesAndEditionsWhole) {
  std::string const original = sandbox + "/original";
  {
    FolderEndPoint endPoint;
    ASSERT_TRUE(ready(endPoint, original));
    ASSERT_TRUE(save(endPoint, Str("Earlier"), Str("Kept")));
    ASSERT_TRUE(save(endPoint, Str("T"), Str("First")));
  }
  std::string const arena = sandbox + "/arena";
  std::string const genre = arena + "/G";
  std::string const table = fileBytes(original + "/G/T.tbl");
  std::set<std::string> const before = {".hidden", "Earlier", "Earlier.tbl", "T", "T.tbl"};
  ASSERT_EQ(entries(original + "/G"), before);
  ASSERT_EQ(listed(original + "/G"), (std::set<std::string>{"Earlier", "T"}));

  struct Kind {
    char const* what;
    char const* name;
    char const* content;
    bool succeeds;
  };
  Kind const kinds[] = {
      {"a refused save of a new table", "R", "Refused", false},
      {"a stopped save over the table", "T", "Stopped", false},
      {"a successful save over the table", "T", "Saved", true},
  };
  // Under the sanitizers every point costs far more: every seventh is taken there, from a point the seed gives.
  bool const sanitized = std::getenv("VX_SANITIZED") != nullptr;
  int const stride = sanitized ? 7 : 1;
  unsigned const seed = 20261216u;
  FolderEndPoint endPoint;
  for (Kind const& kind : kinds) {
    SCOPED_TRACE(kind.what);
    int killed = 0;
    std::set<std::string> followed;
    for (int stop = sanitized ? static_cast<int>(seed % stride) : 0;; stop += stride) {
      SCOPED_TRACE("killed at point " + std::to_string(stop) + " (seed " + std::to_string(seed) + ")");
      fs::remove_all(arena);
      fs::copy(original, arena, fs::copy_options::recursive);
      ASSERT_TRUE(ready(endPoint, arena));
      SyscallStops child([&] { return save(endPoint, Str(kind.name), Str(kind.content)) ? 0 : 1; });
      ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
      bool const stopped = child.stopAfter(stop);
      if (stopped) {
        child.kill();
        ++killed;
      } else {
        EXPECT_EQ(child.finish(), kind.succeeds ? 0 : 1);
      }

      // Every folder there is named; no name but the killed save's own outlasts its folder.
      std::set<std::string> names = listed(genre);
      std::set<std::string> there = folders(genre);
      EXPECT_TRUE(std::includes(names.begin(), names.end(), there.begin(), there.end()));
      names.erase("R");
      EXPECT_TRUE(std::includes(there.begin(), there.end(), names.begin(), names.end()));
      EXPECT_TRUE(there.count("Earlier") && there.count("T"));
      // A save killed between its commits leaves its note for the next save of the table, and one killed holding
      // the table's lock the name it held it under.
      std::set<std::string> editions = entries(genre + "/T");
      editions.erase(".vx-edition-note");
      editions.erase(EditionLock::HolderFile);
      if (kind.succeeds) {
        std::set<std::string> const both = {"T.1.edt", "T.2.edt"};
        if (fileBytes(genre + "/T.tbl") != table) {
          EXPECT_EQ(editions, both);
        } else {
          EXPECT_TRUE(editions == std::set<std::string>{"T.1.edt"} || editions == both);
        }
      } else {
        EXPECT_EQ(editions, std::set<std::string>{"T.1.edt"});
        EXPECT_EQ(fileBytes(genre + "/T.tbl"), table);
        std::set<std::string> const leftInR = exists(genre + "/R") ? entries(genre + "/R") : std::set<std::string>();
        EXPECT_TRUE(leftInR.empty() || leftInR == std::set<std::string>{EditionLock::HolderFile});
      }
      if (!stopped) {
        EXPECT_EQ(entries(genre), before);
        break;
      }

      // The next saves: the table saved, and a refused save of the killed save's table. Each state a kill
      // leaves is followed once: the same state leads to the same end.
      if (!followed.insert(contents(genre)).second) continue;
      bool const leftR = exists(genre + "/R");
      EXPECT_TRUE(save(endPoint, Str("T"), Str("Next")));
      EXPECT_FALSE(save(endPoint, Str("R"), Str("Refused")));
      std::set<std::string> expected = before;
      if (leftR) expected.insert("R");
      EXPECT_EQ(entries(genre), expected);
      EXPECT_EQ(listed(genre), folders(genre));
      std::set<std::string> numbered;
      std::size_t const count = entries(genre + "/T").size();
      for (std::size_t k = 1; k <= count; ++k) numbered.insert("T." + std::to_string(k) + ".edt");
      EXPECT_EQ(entries(genre + "/T"), numbered);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(killed, sanitized ? 5 : 40);
  }
}

// Processes of their own save into one genre side by side: each table saved with its edition, each beside a
// refused save that makes and removes a hidden folder of its own. The list ends naming exactly the tables
// saved, each once.
TEST_F(SaveKills, SaversInOneGenreLoseNoName) {
  std::string const arena = sandbox + "/arena";
  int const processes = 4;
  int const rounds = std::getenv("VX_SANITIZED") ? 10 : 30;
  {
    FolderEndPoint endPoint;
    ASSERT_TRUE(ready(endPoint, arena));
    ASSERT_TRUE(save(endPoint, Str("Earlier"), Str("Kept")));
  }
  ASSERT_NO_FATAL_FAILURE(inProcesses(processes, [&](int p) {
    FolderEndPoint endPoint;
    bool ok = ready(endPoint, arena);
    for (int i = 0; ok && i < rounds; ++i) {
      std::string const suffix = std::to_string(p) + "_" + std::to_string(i);
      ok = save(endPoint, Str("S" + suffix), Str("Saved")) && !save(endPoint, Str("R" + suffix), Str("Refused")) &&
           !save(endPoint, Str("U" + suffix), Str("Stopped"));
    }
    return ok;
  }));
  std::string const genre = arena + "/G";
  std::set<std::string> expected = {"Earlier"};
  for (int p = 0; p < processes; ++p)
    for (int i = 0; i < rounds; ++i) expected.insert("S" + std::to_string(p) + "_" + std::to_string(i));
  EXPECT_EQ(listed(genre), expected);
  EXPECT_EQ(folders(genre), expected);
  for (std::string const& name : expected)
    EXPECT_EQ(entries(genre + "/" + name), std::set<std::string>{name + ".1.edt"});
  EXPECT_FALSE(exists(genre + "/.hidden.new"));
}
