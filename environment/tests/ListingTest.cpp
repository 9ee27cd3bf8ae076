// Folder listings: the search's matching (without case), the order by path or by time, hidden entries, folders
// and recursion; and the table of library names and versions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "environment/Environment.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace fs = std::filesystem;
using VX::Environment;
using VX::Ptr;
using VX::Str;
using VX::Table;

namespace {

// Removing and recreating the folder under the sandbox keeps files from earlier runs out of the
// listings.
fs::path freshFolder(char const* name) {
  fs::path folder = fs::path(std::getenv("VX_TEST_SANDBOX")) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Writes one byte, creating the file or truncating an existing one.
void touch(fs::path const& path) { std::ofstream(path) << "x"; }

// Sets a file's last change to the given seconds and milliseconds after the epoch.
void changedAt(fs::path const& path, long seconds, long milliseconds = 0) {
  // Access and modification times are set alike; milliseconds become nanoseconds, so 2000 s and 1
  // ms gives {2000, 1000000}. Flag 0 follows links.
  timespec times[2] = {{seconds, milliseconds * 1000000}, {seconds, milliseconds * 1000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The listed paths relative to the folder.
std::vector<std::string> list(fs::path const& folder, char const* prefix, char const* extension,
                              bool directories = false, bool recurse = false, bool byDate = false,
                              bool skipHidden = false) {
  std::vector<Str> files;
  EXPECT_TRUE(Environment::listDirectoryContents(files, folder.string(), prefix, extension, directories, recurse,
                                                 byDate, skipHidden)
                  .ok());
  std::vector<std::string> relative;
  // Strips the folder and its separator, so "<folder>/README" becomes "README".
  for (Str const& file : files) relative.push_back(file.str().substr(folder.string().size() + 1));
  return relative;
}

using Names = std::vector<std::string>;

// Text at precision 0; a failed read is ignored and yields an empty string.
std::string text(VX::Cell const& cell) {
  Str value;
  cell.get(value, 0).ignore();
  return value.str();
}

}  // namespace

TEST(Listing, MatchesLikeTheFileSearchWithoutCase) {
  fs::path folder = freshFolder("plugins");
  // ".Hidden.so" starts with a dot and is never listed, even without skipHidden; "Protocol.sox"
  // fails the "so" extension.
  for (char const* name : {"PlainTextProtocol.2.so", "PlainTextProtocol.1.so", "OdbcEndPoint.1.so", "notes.txt",
                           "Protocol.sox", "FILE.SO", "README", "a[1].so", ".Hidden.so"})
    touch(folder / name);
  fs::create_directory(folder / "Folder.so");

  // The prefix matches the start of the name, without case, with "*" and "?" as wildcards; results
  // come sorted by path.
  EXPECT_EQ(list(folder, "*Protocol", "so"), (Names{"PlainTextProtocol.1.so", "PlainTextProtocol.2.so"}));
  EXPECT_EQ(list(folder, "plaintext", "SO"), (Names{"PlainTextProtocol.1.so", "PlainTextProtocol.2.so"}));
  // Extensions match without case, so "FILE.SO" is listed; byte order puts capitals before
  // "a[1].so".
  EXPECT_EQ(list(folder, "", "so"),
            (Names{"FILE.SO", "OdbcEndPoint.1.so", "PlainTextProtocol.1.so", "PlainTextProtocol.2.so", "a[1].so"}));
  EXPECT_EQ(list(folder, "a[1]", "so"), (Names{"a[1].so"}));  // only "*" and "?" are wildcards
  // An empty extension accepts any extension or none, so "README" matches "?eadm?".
  EXPECT_EQ(list(folder, "?eadm?", ""), (Names{"README"}));
  EXPECT_EQ(list(folder, "", ""), (Names{"FILE.SO", "OdbcEndPoint.1.so", "PlainTextProtocol.1.so",
                                         "PlainTextProtocol.2.so", "Protocol.sox", "README", "a[1].so", "notes.txt"}));
  // With directories set, only folders are listed, so "Folder.so" appears and the files do not.
  EXPECT_EQ(list(folder, "", "*", true), (Names{"Folder.so"}));  // folders only, never "." or ".."
  // A folder that does not exist yields an empty list and still reports success.
  EXPECT_TRUE(list(folder / "absent", "", "").empty());

  // The listing appends.
  std::vector<Str> files = {"kept"};
  EXPECT_TRUE(
      Environment::listDirectoryContents(files, folder.string(), "Odbc", "so", false, false, false, false).ok());
  EXPECT_EQ(files, (std::vector<Str>{"kept", Str((folder / "OdbcEndPoint.1.so").string())}));
}

TEST(Listing, ByDateOldestFirstWithTiesInNameOrder) {
  fs::path folder = freshFolder("dated");
  for (char const* name : {"a.tbl", "b.tbl", "c.tbl", "d.tbl", "e.tbl"}) touch(folder / name);
  changedAt(folder / "a.tbl", 3000);
  changedAt(folder / "b.tbl", 2000);
  changedAt(folder / "c.tbl", 1000);
  changedAt(folder / "d.tbl", 2000);
  changedAt(folder / "e.tbl", 2000, 1);  // one millisecond later
  // Oldest first: c at 1000 s; then b and d tie at 2000 s and keep name order; e at 2000.001 s; a
  // at 3000 s.
  EXPECT_EQ(list(folder, "", "tbl", false, false, true), (Names{"c.tbl", "b.tbl", "d.tbl", "e.tbl", "a.tbl"}));
  EXPECT_EQ(list(folder, "", "tbl"), (Names{"a.tbl", "b.tbl", "c.tbl", "d.tbl", "e.tbl"}));
}

TEST(Listing, RecursionPutsSubfoldersFirstAndHiddenEntriesAreSkipped) {
  fs::path folder = freshFolder("tree");
  fs::create_directories(folder / "sub" / "inner");
  fs::create_directories(folder / "secret");
  fs::create_directories(folder / ".dot");
  touch(folder / "top.so");
  touch(folder / "shy.so");
  touch(folder / "sub" / "a.so");
  touch(folder / "sub" / "inner" / "b.so");
  touch(folder / "secret" / "c.so");
  touch(folder / ".dot" / "d.so");
  // The folder's ".hidden" file names entries to hide, one per line.
  std::ofstream(folder / ".hidden") << "shy.so\nsecret\n";
  fs::create_directory_symlink(folder, folder / "sub" / "up");  // a way back up ends the descent

  // Each subfolder's contents come before the folder's own files: "secret" before "sub", and
  // "sub/inner" before "sub/a.so". The ".dot" folder is never searched.
  EXPECT_EQ(list(folder, "", "", false, true),
            (Names{"secret/c.so", "sub/inner/b.so", "sub/a.so", "shy.so", "top.so"}));
  // Hidden folders are still searched; hidden entries are left out.
  EXPECT_EQ(list(folder, "", "", false, true, false, true),
            (Names{"secret/c.so", "sub/inner/b.so", "sub/a.so", "top.so"}));
  // Folders alone, without recursion: "secret" is hidden by ".hidden" and ".dot" is never listed.
  EXPECT_EQ(list(folder, "", "", true, false, false, true), (Names{"sub"}));
  EXPECT_EQ(list(folder, "", "", true), (Names{"secret", "sub"}));
}

TEST(Listing, FilesTableNamesLibrariesAndVersions) {
  Str const dir = "/p/Protocols";
  std::vector<Str> files = {dir + "/PlainTextProtocol.1.so", dir + "/PlainTextProtocol.2.so", dir + "/Environment.so",
                            dir + "/a.b.c.so", "/elsewhere/X.1.so"};
  Ptr<Table> table;
  ASSERT_TRUE(Environment::listFiles(files, dir, table).ok());
  EXPECT_EQ(table->name(), Str("Files"));
  ASSERT_EQ(table->items(), 5u);
  Names names, versions;
  for (std::size_t item = 1; item < table->items(); ++item) {
    names.push_back(text(table->at(Str("File"), item)));
    versions.push_back(text(table->at(Str("Version"), item)));
  }
  EXPECT_EQ(names, (Names{"PlainTextProtocol", "PlainTextProtocol", "Environment", "a"}));
  EXPECT_EQ(versions, (Names{"1", "2", "", "b.c"}));
  // A version that reads as a number, such as "1", is stored as a numeric cell; "b.c" stays a
  // string.
  EXPECT_EQ(table->at(Str("Version"), 1).isA(), VX::NumericCell);
  EXPECT_EQ(table->at(Str("Version"), 4).isA(), VX::StringCell);

  // An empty list still yields a table named "Files", but with no columns.
  ASSERT_TRUE(Environment::listFiles({}, dir, table).ok());
  EXPECT_EQ(table->name(), Str("Files"));
  EXPECT_EQ(table->indices(), 0u);
}
