// Property files on real folders through the folder end point and the plain-text protocol from the build's
// plug-in folder. Each test has a fresh default location (XDG_CONFIG_HOME on a fresh folder).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "environment/Inventory.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::test::ArenaRow;
using VX::test::arenaTable;
using VX::test::tableIn;
using VX::test::textOf;

namespace {

// Each test gets a fresh config folder named by XDG_CONFIG_HOME, so the default location (an empty
// location string) resolves inside it and reads and writes there stay inside the test's folders.
// VX logging goes to an in-memory stream at level 5, which lets tests check which files were
// searched, loaded or skipped.
class PropertyFiles : public ::testing::Test {
protected:
  void SetUp() override {
    config = freshFolder("config");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The default location: the built-in defaults name paths under it, and the tests check that a
    // read never creates it.
    home = config + "/Morvane Software";
    Logs::setStream("VX", &log, false).ignore();
    // Level 5 is needed for the "Searching for Property File" messages, which the caching test
    // counts.
    Logs::setLevel("VX", 5).ignore();
  }
  void TearDown() override {
    // Restores level 4 and standard output so the next test starts from the usual logging.
    Logs::setLevel("VX", 4).ignore();
    Logs::setStream("VX", &std::cout, false).ignore();
  }

  // A whole property table: its arenas and the locations it references.
  static Ptr<Table> properties(std::initializer_list<ArenaRow> arenas, std::vector<std::string> const& references) {
    // Row 1 of the "Configuration" set holds a table whose "Location" column lists the referenced
    // locations, and row 1 of "Stream" holds the arena table.
    Ptr<Table> table = makePtr<Table>(Str("Properties"));
    Ptr<Table> files = makePtr<Table>(Str("File Location"));
    // Creates the "Location" key at row 0 even with no references, so an empty list still stores
    // the column, as the rowless "Configuration" read in WritingOneSetKeepsTheOthers shows.
    files->at(Str("Location"), 0);
    for (std::size_t k = 0; k < references.size(); ++k) files->at(Str("Location"), k + 1) = Cell(Str(references[k]));
    table->at(Str("Configuration"), 1) = Cell(files);
    table->at(Str("Stream"), 1) = Cell(arenaTable(arenas));
    return table;
  }
  // An ASSERT inside a void helper ends only the helper, so a failed write lets the calling test
  // run on.
  static void write(std::string const& location, Ptr<Table> const& table, char const* set = "") {
    Ptr<Table> stored;
    Status status = Properties::setDefaults(table, stored, Str(location), Str(set));
    ASSERT_TRUE(status.ok()) << status.text;
  }
  static Ptr<Table> read(std::string const& location, char const* set, bool local = false) {
    Ptr<Table> out;
    // The set name comes before the location here, unlike setDefaults; a local read keeps to the
    // location's own file and leaves its references out.
    Status status = Properties::getDefaults(out, Str(set), Str(location), local);
    EXPECT_TRUE(status.ok()) << status.text;
    return out;
  }
  static std::vector<std::string> column(Ptr<Table> const& table, char const* key) {
    std::vector<std::string> values;
    // Row 0 holds the keys, so values start at row 1; items() counts that row too, which is why
    // one arena gives items() of 2.
    for (std::size_t j = 1; j < table->items(); ++j) values.push_back(textOf(table->get(Str(key), j)));
    return values;
  }
  bool logged(std::string const& text) const { return log.str().find(text) != std::string::npos; }

  std::string config;
  std::string home;
  std::ostringstream log;
};

using Strings = std::vector<std::string>;

// With no file at the default location the built-in Stream set has one arena, Local, stored under
// the default location.
TEST_F(PropertyFiles, BuiltInDefaultsAtTheDefaultLocationAndAFailureElsewhere) {
  Ptr<Table> stream = read("", "Stream");
  ASSERT_FALSE(stream.isNull());
  EXPECT_EQ(stream->name().str(), "Stream");
  EXPECT_EQ(stream->items(), 2u);
  EXPECT_EQ(column(stream, "Arena"), Strings{"Local"});
  EXPECT_EQ(column(stream, "Base"), Strings{home + "/Dravels/DataStore"});
  EXPECT_EQ(column(stream, "Protocol"), Strings{"PlainText"});
  EXPECT_EQ(column(stream, "EndPoint"), Strings{"Folder"});
  EXPECT_EQ(column(stream, "Protocol Revision"), Strings{"2"});
  EXPECT_EQ(column(stream, "EndPoint Revision"), Strings{"1"});
  EXPECT_EQ(column(stream, "Selection"), Strings{"Selected"});

  Ptr<Table> all = read("", "");
  EXPECT_EQ(all->name().str(), "Defaults");
  // The three built-in sets, in this order, at index positions 0 to 2.
  ASSERT_EQ(all->indices(), 3u);
  EXPECT_EQ(textOf(all->get(size_t(0), 0)), "Configuration");
  EXPECT_EQ(textOf(all->get(size_t(1), 0)), "Library");
  EXPECT_EQ(textOf(all->get(size_t(2), 0)), "Stream");
  EXPECT_EQ(column(tableIn(all->get(Str("Configuration"), 1)), "Location"), Strings{home});
  EXPECT_EQ(column(tableIn(all->get(Str("Library"), 1)), "Domain"), Strings{"Primary"});
  // An unknown set name at the default location is no failure: read's EXPECT passes and the result
  // is an empty "Defaults" table.
  Ptr<Table> unknown = read("", "Plugins");
  EXPECT_EQ(unknown->name().str(), "Defaults");
  EXPECT_EQ(unknown->indices(), 0u);

  EXPECT_FALSE(exists(home)) << "a read writes nothing";
  EXPECT_TRUE(logged("VX-Level 5: Searching for Property File in " + home));

  // Away from the default location a missing file is an error rather than the built-in defaults,
  // and the failed read creates nothing there.
  std::string elsewhere = freshFolder("elsewhere");
  Ptr<Table> out;
  Status status = Properties::getDefaults(out, Str("Stream"), Str(elsewhere), false);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.text.str().find("No property file found"), std::string::npos) << status.text;
  EXPECT_TRUE(entries(elsewhere).empty());
}

TEST_F(PropertyFiles, ReferencedArenasComeBeforeTheOwnRows) {
  std::string remote = freshFolder("remote");
  write(remote, properties({{"Remote", "/r", "Folder", 1, "PlainText", 2, "Selected"},
                            {"Local", "/r-local", "Folder", 1, "PlainText", 2}},
                           {}));
  // The file lists itself, in another case, and the remote one.
  std::string self = config + "/MORVANE SOFTWARE";
  // The own file lists itself under a path differing only in case, and the remote location; the
  // self reference logs no cycle.
  write("", properties({{"Local", "/mine", "Folder", 1, "PlainText", 2, "Selected"},
                        {"Shared", "/shared", "Folder", 1, "TaggedXML", 1}},
                       {self, remote}));
  // Snapshot of the stored file and its editions folder, compared after the reads to show they
  // wrote nothing.
  std::string stored = home + "/XLGrid/XLGridProperties.tbl";
  std::string before = fileBytes(stored);
  std::set<std::string> editions = entries(home + "/XLGrid/XLGridProperties");
  // Clears the log so only the reads below are checked.
  log.str("");

  Ptr<Table> merged = read("", "Stream");
  // Referenced rows come first, and one Local remains, carrying the own file's Base /mine rather
  // than the remote /r-local.
  EXPECT_EQ(column(merged, "Arena"), (Strings{"Remote", "Local", "Shared"}));
  EXPECT_EQ(column(merged, "Base"), (Strings{"/r", "/mine", "/shared"}));
  EXPECT_EQ(column(merged, "Selection"), (Strings{"", "Selected", ""})) << "the first mark in reading order wins";
  EXPECT_TRUE(logged("VX-Level 3: Loaded Property File from " + home));
  EXPECT_TRUE(logged("VX-Level 3: Loaded Property File from " + remote));
  EXPECT_FALSE(logged("reference cycle"));

  // A local read leaves the references out and returns the own rows alone.
  EXPECT_EQ(column(read("", "Stream", true), "Arena"), (Strings{"Local", "Shared"}));
  EXPECT_EQ(fileBytes(stored), before) << "nothing written by a read";
  EXPECT_EQ(entries(home + "/XLGrid/XLGridProperties"), editions);
}

TEST_F(PropertyFiles, AReferenceCycleIsReadOnceEach) {
  std::string other = freshFolder("other");
  // other references home and home references other; the merged read visits each once, logs the
  // cycle at level 4, and lists B before A.
  write(other, properties({{"B", "/b", "Folder", 1, "PlainText", 2, "Selected"}}, {home}));
  write("", properties({{"A", "/a", "Folder", 1, "PlainText", 2}}, {other}));
  log.str("");
  Ptr<Table> merged = read("", "Stream");
  EXPECT_EQ(column(merged, "Arena"), (Strings{"B", "A"}));
  EXPECT_TRUE(logged("VX-Level 4: Property file reference cycle at " + home));
  // The other file, read through the cycle, holds the first file's own rows.
  EXPECT_EQ(column(read(other, "Stream"), "Arena"), (Strings{"A", "B"}));
}

TEST_F(PropertyFiles, AnUnreadableReferenceIsLoggedAndSkipped) {
  std::string missing = freshFolder("missing");
  // The reference is a fresh empty folder with no property file; the merge keeps the own row and
  // logs the failure at level 4 without failing the read.
  write("", properties({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}}, {missing}));
  log.str("");
  EXPECT_EQ(column(read("", "Stream"), "Arena"), Strings{"A"});
  EXPECT_TRUE(logged("VX-Level 4: #Err: Failed to read default properties from " + missing + " reported error = "));
}

TEST_F(PropertyFiles, SelectionMarksAcrossFilesAndTheDictionaryArena) {
  // "Dictionary" is the answer while no read has found an arena carrying the Dictionary mark.
  EXPECT_EQ(Properties::dictionaryArena().str(), "Dictionary") << "before any read";
  std::string other = freshFolder("other");
  write(other, properties({{"Y", "/y", "Folder", 1, "PlainText", 2, "Selected"},
                           {"Schemas", "/z", "Folder", 1, "PlainText", 2, "Dictionary"}},
                          {}));
  write("", properties({{"X", "/x", "Folder", 1, "PlainText", 2, "selected"}, {"W", "/w", "Folder", 1, "PlainText", 2}},
                       {other}));
  EXPECT_EQ(Properties::dictionaryArena().str(), "Dictionary") << "a write forgets what was read";
  Ptr<Table> merged = read("", "Stream");
  // X's lowercase "selected" is kept and Y's Selected cleared, and after the read the arena marked
  // Dictionary becomes the dictionary arena.
  EXPECT_EQ(column(merged, "Arena"), (Strings{"Y", "Schemas", "X", "W"}));
  EXPECT_EQ(column(merged, "Selection"), (Strings{"", "Dictionary", "selected", ""}));
  EXPECT_EQ(Properties::dictionaryArena().str(), "Schemas");

  write(other, properties({{"Y", "/y", "Folder", 1, "PlainText", 2, "Dictionary"}}, {}));
  // Any write resets the remembered dictionary arena, even a write that adds a Dictionary mark,
  // until the next read.
  EXPECT_EQ(Properties::dictionaryArena().str(), "Dictionary");
}

TEST_F(PropertyFiles, ValidationRefusesAndWritesNothing) {
  struct Case {
    char const* key;
    Cell value;
    char const* message;
  };
  // Each case breaks one cell of arena B, row 2, in an otherwise good table; "one" is refused as a
  // revision, and "SELECTED" clashes with A's lowercase mark, so selection marks are compared
  // without regard to case.
  Case const cases[] = {
      {"Arena", Cell(), "Missing Arena Name in row 2"},
      {"Base", Cell(Str("")), "No location specified for arena B"},
      {"EndPoint", Cell(), "No end point specified for arena B"},
      {"Protocol", Cell(), "No protocol specified for arena B"},
      {"EndPoint Revision", Cell(Str("one")), "No end point revision specified for arena B"},
      {"Protocol Revision", Cell(), "No protocol revision specified for arena B"},
      {"Selection", Cell(Str("SELECTED")), "Multiple Arenas selected in local properties. Noted at B"},
  };
  std::string location = freshFolder("refused");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.key);
    Ptr<Table> arenas =
        arenaTable({{"A", "/a", "Folder", 1, "PlainText", 2, "selected"}, {"B", "/b", "Folder", 1, "PlainText", 2}});
    arenas->at(Str(c.key), 2) = c.value;
    Ptr<Table> out;
    // Every refused write leaves the location empty, which is checked once after the loop.
    Status status = Properties::setDefaults(arenas, out, Str(location), Str("Stream"));
    EXPECT_EQ(status.text.str(), c.message);
  }
  // The Dictionary check also runs on a whole-table write with an empty set name, and ignores case
  // as well.
  Ptr<Table> dictionaries = arenaTable(
      {{"A", "/a", "Folder", 1, "PlainText", 2, "Dictionary"}, {"B", "/b", "Folder", 1, "PlainText", 2, "dictionary"}});
  Ptr<Table> whole = makePtr<Table>(Str("Properties"));
  whole->at(Str("Stream"), 1) = Cell(dictionaries);
  Ptr<Table> out;
  EXPECT_EQ(Properties::setDefaults(whole, out, Str(location), Str("")).text.str(),
            "Multiple Arenas marked as Dictionary in local properties. Noted at B");
  EXPECT_TRUE(entries(location).empty());

  // A blank row (every value empty) between two good rows passes.
  Ptr<Table> blank = arenaTable({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"},
                                 {"", "", "", 0, "", 0},
                                 {"C", "/c", "Folder", 1, "PlainText", 2}});
  // The zeros given to arenaTable are cleared so the middle row holds no value at all.
  blank->at(Str("EndPoint Revision"), 2) = Cell();
  blank->at(Str("Protocol Revision"), 2) = Cell();
  write(location, blank, "Stream");
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), (Strings{"A", "", "C"}));
}

TEST_F(PropertyFiles, WritingOneSetKeepsTheOthers) {
  std::string location = freshFolder("sets");
  Ptr<Table> library = makePtr<Table>(Str("Plugins"));
  library->at(Str("Type"), 1) = Cell(Str("Protocol"));
  library->at(Str("Location"), 1) = Cell(Str(location));
  Ptr<Table> whole = properties({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}}, {});
  whole->at(Str("Library"), 1) = Cell(library);
  write(location, whole);

  // An empty set name with only "Library" replaces that set alone.
  Ptr<Table> onlyLibrary = makePtr<Table>(Str("Properties"));
  Ptr<Table> otherLibrary = library->clone();
  otherLibrary->at(Str("Type"), 1) = Cell(Str("EndPoint"));
  onlyLibrary->at(Str("Library"), 1) = Cell(otherLibrary);
  write(location, onlyLibrary);
  EXPECT_EQ(column(read(location, "Library"), "Type"), Strings{"EndPoint"});
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"A"});
  // Configuration was written with no references, so its Location column has no rows rather than
  // naming the default location.
  EXPECT_EQ(column(read(location, "Configuration"), "Location").size(), 0u);

  // A name none of the three is stored as given, unvalidated.
  Ptr<Table> plugins = arenaTable({{"", "", "", 1, "", 1, "Selected"}, {"", "", "", 1, "", 1, "Selected"}});
  write(location, plugins, "Plugins");
  EXPECT_EQ(read(location, "Plugins")->items(), 3u);

  // A rowless table resets its set alone; nothing at all resets the whole file.
  write(location, makePtr<Table>(Str("Stream")), "Stream");
  // The Stream set falls back to the built-in Local arena, while the Library set written earlier
  // stays.
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"Local"});
  EXPECT_EQ(column(read(location, "Library"), "Type"), Strings{"EndPoint"});
  // A null table under a set name removes that set: Plugins reads back with no keys.
  write(location, Ptr<Table>(), "Plugins");
  EXPECT_EQ(read(location, "Plugins")->indices(), 0u);
  write(location, Ptr<Table>(), "");
  // After the whole reset a local read gives the built-in Defaults, whose Configuration set names
  // the location itself, and no Plugins key.
  Ptr<Table> reset = read(location, "", true);
  EXPECT_EQ(reset->name().str(), "Defaults");
  EXPECT_EQ(column(tableIn(reset->get(Str("Configuration"), 1)), "Location"), Strings{location});
  EXPECT_EQ(reset->get(Str("Plugins"), 0).isA(), EmptyCell);
}

TEST_F(PropertyFiles, EveryWriteKeepsAnEdition) {
  // Two writes give two edition files numbered 1 and 2 beside the stored file, a hidden file in
  // the same folder names the stored file's stem, and the read returns the latest write.
  std::string location = freshFolder("editions");
  write(location, properties({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}}, {}));
  write(location, properties({{"B", "/b", "Folder", 1, "PlainText", 2, "Selected"}}, {}));
  std::string genre = location + "/XLGrid";
  EXPECT_TRUE(exists(genre + "/XLGridProperties.tbl"));
  EXPECT_EQ(entries(genre + "/XLGridProperties"),
            (std::set<std::string>{"XLGridProperties.1.edt", "XLGridProperties.2.edt"}));
  EXPECT_NE(fileBytes(genre + "/.hidden").find("XLGridProperties"), std::string::npos);
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"B"});
}

// A property file that is a symbolic link is not written through: the write is refused, naming the file.
TEST_F(PropertyFiles, AFileThatIsALinkIsNotWrittenThrough) {
  // The stored file is swapped for a link to a copy in another folder; the refused write must name
  // the link's path and leave the copy's bytes as they were.
  std::string location = freshFolder("linked");
  write(location, properties({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}}, {}));
  std::string file = location + "/XLGrid/XLGridProperties.tbl";
  std::string outside = freshFolder("outside") + "/elsewhere.tbl";
  writeBytes(outside, fileBytes(file));
  ASSERT_EQ(::unlink(file.c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), file.c_str()), 0);
  std::string const before = fileBytes(outside);

  Ptr<Table> stored;
  Status status = Properties::setDefaults(properties({{"B", "/b", "Folder", 1, "PlainText", 2, "Selected"}}, {}),
                                          stored, Str(location), Str(""));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.text.str().find("Unable to save file " + file + " : the file is a symbolic link"), std::string::npos)
      << status.text;
  EXPECT_EQ(fileBytes(outside), before);
}

// The location first, then each file its merged "Configuration" set names (the references' own references
// included), each once whatever its case.
TEST_F(PropertyFiles, TheFileListHoldsTheLocationThenEachMergedReferenceOnce) {
  // first names second twice, once with its path upper-cased, and itself; second names third. The
  // list gives first, then third before second, each once.
  std::string third = freshFolder("third"), second = freshFolder("second"), first = freshFolder("first");
  std::string shouted = second;
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  write(third, properties({{"C", "/c", "Folder", 1, "PlainText", 2, "Selected"}}, {}));
  write(second, properties({{"B", "/b", "Folder", 1, "PlainText", 2, "Selected"}}, {third}));
  write(first, properties({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}}, {second, shouted, first}));
  Ptr<Table> listed = makePtr<Table>(Str("Property Files"));
  ASSERT_TRUE(Properties::propertyFileList(listed, Str(first)).ok());
  EXPECT_EQ(column(listed, "Location"), (Strings{first, third, second}));

  // The default location without a file: itself alone.
  Ptr<Table> defaults = makePtr<Table>(Str("Property Files"));
  // An empty location means the default location, which has no file here, so the list holds only
  // that location.
  ASSERT_TRUE(Properties::propertyFileList(defaults, Str()).ok());
  EXPECT_EQ(column(defaults, "Location"), Strings{home});
}

// The file a location's properties are stored in, with its modification time set to the nanosecond.
std::string storedFile(std::string const& location) { return location + "/XLGrid/XLGridProperties.tbl"; }
// Sets access and modification times both to the same fixed second with the given nanoseconds, so
// successive calls differ only in the nanoseconds.
void touch(std::string const& path, long nanoseconds) {
  timespec const times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
// Replaces the first match only and returns the bytes unchanged when there is none; every
// replacement in these tests has equal length, so the file size stays the same.
std::string replaced(std::string bytes, std::string const& from, std::string const& to) {
  std::size_t at = bytes.find(from);
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

TEST_F(PropertyFiles, ReadOnceUntilAFileReadForThemChanges) {
  std::string const location = freshFolder("changing");
  write(location, properties({{"ArenaOne", "/one", "Folder", 1, "PlainText", 2, "Selected"}}, {}));
  std::string const file = storedFile(location);
  ASSERT_TRUE(exists(file));
  touch(file, 100);
  std::string const searching = "Searching for Property File in " + location;
  // Counts the "Searching" messages for this location in the whole log, one for each time the file
  // is looked for rather than served from what was read before.
  auto searches = [&] {
    std::string const text = log.str();
    int count = 0;
    for (std::size_t at = text.find(searching); at != std::string::npos; at = text.find(searching, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"ArenaOne"});
  int const once = searches();
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"ArenaOne"});
  EXPECT_EQ(searches(), once) << "an unchanged file is read once";

  // The same size, the same inode, the same second: only the nanoseconds tell.
  writeBytes(file, replaced(fileBytes(file), "ArenaOne", "ArenaTwo"));
  touch(file, 200);
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"ArenaTwo"});

  // Replaced by a rename, times and size equal: the inode tells.
  std::string const next = location + "/next.tmp";
  // The new file copies the current bytes with a same-length change and gets the same times before
  // it is renamed over the stored file.
  writeBytes(next, replaced(fileBytes(file), "ArenaTwo", "ArenaSix"));
  touch(next, 200);
  ASSERT_EQ(std::rename(next.c_str(), file.c_str()), 0);
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"ArenaSix"});

  // A request to unload the plug-ins (the add-in's Flush) reads again, a file or not.
  int const before = searches();
  // This unload request makes the next read search once more, even though the file has not changed
  // since the last read.
  Inventory::unload(Str(), 0).ignore();
  EXPECT_EQ(column(read(location, "Stream"), "Arena"), Strings{"ArenaSix"});
  EXPECT_EQ(searches(), before + 1);
}

TEST_F(PropertyFiles, AFileAppearingWhereNoneWasIsRead) {
  // The file is written at another location first so its bytes can be copied into the default
  // location later.
  std::string const source = freshFolder("source");
  write(source, properties({{"Arrived", "/a", "Folder", 1, "PlainText", 2, "Selected"}}, {}));
  EXPECT_EQ(column(read("", "Stream"), "Arena"), Strings{"Local"});  // the built-in defaults
  EXPECT_EQ(column(read("", "Stream"), "Arena"), Strings{"Local"});
  // The folders are made here because neither the reads above nor any write created them at the
  // default location.
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home + "/XLGrid").c_str(), 0700), 0);
  writeBytes(storedFile(home), fileBytes(storedFile(source)));
  EXPECT_EQ(column(read("", "Stream"), "Arena"), Strings{"Arrived"});
}

// A null table to fill is no failure, whatever the location.
TEST(PropertyFileList, AnswersOk) { EXPECT_TRUE(Properties::propertyFileList(Ptr<Table>(), Str("anywhere")).ok()); }

}  // namespace
