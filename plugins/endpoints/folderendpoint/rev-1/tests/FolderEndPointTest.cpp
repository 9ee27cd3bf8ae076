// The folder end point's own operations on real folders: suffixes, the folder of a genre, folder
// creation, the latest edition and the listings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "environment/Logs.h"
#include "plugins/endpoints/folderendpoint/rev-1/FolderEndPoint.h"
#include "plugins/endpoints/folderendpoint/rev-1/FolderSink.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/Thrown.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;

namespace {

// Checks the folder end point's own operations directly on real folders: file suffixes by object
// type, the folder for a genre and its categories, folder and arena creation, finding the latest
// edition, and the genre, category, object and edition listings. Probe makes the end point's
// protected methods callable from the tests, and each test that touches disk sets the probe's root
// to a fresh sandbox folder first. The helpers build genre and category tables, read listings from
// row 1 on, and set file times so that time-ordered listings come out in a fixed order.
struct Probe : FolderEndPoint {
  using FolderEndPoint::createDirectory;
  using FolderEndPoint::createMoniker;
  using FolderEndPoint::createSink;
  using FolderEndPoint::getLatestEdition;
};

// Suffixes without a write protocol come from the object type alone; a protocol's getType decides otherwise.
struct Tables : Protocol {};

// An empty cell leaves its field out entirely, so the tests can build genre tables that lack Genre
// or Categories.
Ptr<Table> genreTable(Cell const& genre, Cell const& categories) {
  Ptr<Table> table = makePtr<Table>(Str("Genre"));
  if (!genre.empty()) table->at(Str("Genre"), 1) = genre;
  if (!categories.empty()) table->at(Str("Categories"), 1) = categories;
  return table;
}

Ptr<Table> levels(std::vector<char const*> const& names) {
  Ptr<Table> table = makePtr<Table>(Str("Categories"));
  // Creates the column at row 0 first, so an empty list still gives a table with a Categories
  // column.
  table->at(Str("Categories"), 0);
  for (char const* name : names) table->at(Str("Categories"), npos) = Cell(Str(name));
  return table;
}

std::vector<std::string> listed(Ptr<Table> const& listing) {
  std::vector<std::string> out;
  // Row 0 is the listing's heading.
  for (std::size_t j = 1; j < listing->items(); ++j) {
    Str text;
    listing->get(size_t(0), j).get(text, 0).ignore();
    out.push_back(text.str());
  }
  return out;
}

// Sets both access and modification time to the given seconds, so listings ordered by time come
// out in a fixed order.
void touch(std::string const& path, long seconds) {
  writeBytes(path, "x");
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

TEST(FolderEndPoint, Suffixes) {
  Ptr<Protocol> protocol(makePtr<Tables>());
  struct Case {
    char const* type;
    bool withProtocol;
    char const* suffix;
  };
  // Without a protocol, any case and short forms such as "e" and "Drav" choose a suffix, while an
  // unknown or empty type gives none; with Tables, whose getType is Protocol's own, "Ed" and ""
  // both give tbl.
  Case const cases[] = {{"attr", true, "att"},
                        {"ATTRIBUTES", false, "att"},
                        {"c", true, "csv"},
                        {"Dravels", true, "tbl"},
                        {"Editions", true, "edt"},
                        {"Ed", true, "tbl"},
                        {"Editions", false, "edt"},
                        {"e", false, "edt"},
                        {"Drav", false, "tbl"},
                        {"Zed", false, ""},
                        {"", false, ""},
                        {"", true, "tbl"}};
  for (Case const& c : cases)
    EXPECT_EQ(FolderEndPoint::fileSuffix(Str(c.type), c.withProtocol ? protocol : Ptr<Protocol>()), Str(c.suffix))
        << c.type << " " << c.withProtocol;
  // The path is the folder, a slash, the name, a dot and the suffix.
  EXPECT_EQ(FolderSink(Str("/a"), Str("T"), Str("tbl")).path(), Str("/a/T.tbl"));
  Probe probe;
  EXPECT_EQ(probe.name(), Str("Folder"));
  probe.setRoot(Str("A"), Str("/r")).ignore();
  Ptr<Sink> sink = probe.createSink(protocol, Str("/r/G"), Str("T"), Str("Editions"));
  EXPECT_EQ(sink.dynamicCast<FileSink>()->path(), Str("/r/G/T.edt"));
  // An empty suffix still leaves the dot: "/r/G/T.".
  EXPECT_EQ(probe.createSink(Ptr<Protocol>(), Str("/r/G"), Str("T"), Str("Zed")).dynamicCast<FileSink>()->path(),
            Str("/r/G/T."));
}

TEST(FolderEndPoint, FolderOfAGenre) {
  Probe probe;
  probe.setRoot(Str("A"), Str("/arena")).ignore();
  Str folder;
  ASSERT_TRUE(probe.createMoniker(genreTable(Cell("Curves"), Cell(levels({"EUR", "Daily"}))), folder).ok());
  EXPECT_EQ(folder, Str("/arena/Curves/EUR/Daily"));
  // Backslashes split levels, and empty levels and double slashes are dropped: three levels become
  // four folders.
  ASSERT_TRUE(probe.createMoniker(genreTable(Cell("Curves"), Cell(levels({"EUR\\Daily", "", "a//b"}))), folder).ok());
  EXPECT_EQ(folder, Str("/arena/Curves/EUR/Daily/a/b"));
  ASSERT_TRUE(probe.createMoniker(genreTable(Cell("Curves"), Cell(levels({}))), folder).ok());
  EXPECT_EQ(folder, Str("/arena/Curves"));
  // A numeric genre becomes a folder named by its digits: 2021.0 gives "2021".
  ASSERT_TRUE(probe.createMoniker(genreTable(Cell(2021.0), Cell(levels({}))), folder).ok());
  EXPECT_EQ(folder, Str("/arena/2021"));

  struct Case {
    Ptr<Table> genre;
    char const* message;
  };
  // Categories must be a table, and each genre or level part must be a plain name, not "." or
  // "..".
  Case const cases[] = {
      {genreTable(Cell(), Cell(levels({}))), "Genre name undefined in attributes"},
      {genreTable(Cell("Curves"), Cell()), "Categories undefined in attributes"},
      {genreTable(Cell("Curves"), Cell("EUR")), "Categories undefined in attributes"},
      {genreTable(Cell(".."), Cell(levels({}))), "Genre name '..' cannot be used as a file name"},
      {genreTable(Cell("a/b"), Cell(levels({}))), "Genre name 'a/b' cannot be used as a file name"},
      {genreTable(Cell("Curves"), Cell(levels({"EUR/../.."}))), "Category 'EUR/../..' cannot be used as a folder name"},
      {genreTable(Cell("Curves"), Cell(levels({"."}))), "Category '.' cannot be used as a folder name"},
  };
  for (Case const& c : cases) EXPECT_EQ(thrown([&] { probe.createMoniker(c.genre, folder).ignore(); }), c.message);

  // An arena without a folder never puts files under "/".
  Probe rootless;
  EXPECT_EQ(thrown([&] { rootless.createMoniker(genreTable(Cell("G"), Cell(levels({}))), folder).ignore(); }),
            "File location  does not exist");
  EXPECT_EQ(rootless.open(false).text, Str("File location  does not exist"));
}

TEST(FolderEndPoint, FoldersAndArena) {
  std::string root = freshFolder("folders");
  Probe probe;
  probe.setRoot(Str("A"), Str(root + "/arena")).ignore();
  Status missing = probe.checkArena();
  // A missing arena folder is an error with code 0.
  EXPECT_EQ(missing.text,
            Str("Unable to access Arena : cannot open directory : " + root + "/arena through FolderEndPoint"));
  EXPECT_EQ(missing.state, Status::error);
  EXPECT_EQ(missing.code, 0);

  // open(true) requires the folder to exist already and creates nothing; open(false) creates it.
  Status mustExist = probe.open(true);
  EXPECT_EQ(mustExist.text, Str("File location " + root + "/arena does not exist"));
  EXPECT_EQ(mustExist.code, 0);
  EXPECT_FALSE(exists(root + "/arena"));
  ASSERT_TRUE(probe.open(false).ok());
  EXPECT_TRUE(probe.checkArena().ok());

  // With the hidden flag, only the parent of the last folder gets a .hidden file, naming that
  // folder.
  ASSERT_TRUE(probe.createDirectory(Str(root + "/arena/G/a/b/Hidden"), false, true).ok());
  EXPECT_EQ(fileBytes(root + "/arena/G/a/b/.hidden"), "Hidden\n");
  EXPECT_FALSE(exists(root + "/arena/G/a/.hidden"));
  // An existing folder is left as it is.
  ASSERT_TRUE(probe.createDirectory(Str(root + "/arena/G/a"), false, true).ok());
  EXPECT_FALSE(exists(root + "/arena/G/.hidden"));
  // A relative path reports success but creates no folder.
  EXPECT_TRUE(probe.createDirectory(Str("relative"), false, false).ok());
  EXPECT_FALSE(exists("relative"));
}

TEST(FolderEndPoint, LatestEdition) {
  std::string root = freshFolder("editions");
  Probe probe;
  probe.setRoot(Str("A"), Str(root)).ignore();
  int edition = -5;
  // With no edition folder the result is "Not found", and edition is reset to 0 rather than left
  // at -5.
  Status none = probe.getLatestEdition(Str(root), Str("T"), Ptr<Protocol>(), edition);
  EXPECT_EQ(none.text, Str("Not found"));
  EXPECT_EQ(edition, 0);

  ::mkdir((root + "/T").c_str(), 0777);
  for (char const* name : {"T.2.edt", "T.10.edt", "T.x.edt", "T.tbl", "Other.30.edt"})
    writeBytes(root + "/T/" + name, "");
  std::ostringstream lines;
  // Captures the VX log while scanning, and then detaches it again with nullptr.
  Logs::setStream(Str("VX"), &lines, false).ignore();
  Status found = probe.getLatestEdition(Str(root), Str("T"), Ptr<Protocol>(), edition);
  Logs::setStream(Str("VX"), nullptr, false).ignore();
  EXPECT_TRUE(found.ok()) << found.message(true);
  // Only numbered T.*.edt files count: T.tbl and Other.30.edt are skipped, and T.x.edt is logged
  // and skipped.
  EXPECT_EQ(edition, 10);
  EXPECT_NE(lines.str().find("Unable to establish edition from file " + root + "/T/T.x.edt"), std::string::npos)
      << lines.str();
}

TEST(FolderEndPoint, Listings) {
  std::string root = freshFolder("listings");
  Probe probe;
  probe.setRoot(Str("A"), Str(root)).ignore();
  Ptr<Table> listing;
  ASSERT_TRUE(probe.getGenres(listing).ok());
  EXPECT_EQ(listing->name(), Str("Genres"));
  EXPECT_TRUE(listed(listing).empty());

  for (char const* folder : {"/Curves", "/2021", "/Curves/EUR", "/Curves/EUR/Rates"})
    ::mkdir((root + folder).c_str(), 0777);
  writeBytes(root + "/Curves/EUR/.hidden", "Rates\n");
  // The root's .hidden names Secret, so the genre listing leaves that folder out.
  writeBytes(root + "/.hidden", "Secret\n");
  ::mkdir((root + "/Secret").c_str(), 0777);
  ASSERT_TRUE(probe.getGenres(listing).ok());
  EXPECT_EQ(listed(listing), (std::vector<std::string>{"2021", "Curves"}));
  EXPECT_EQ(listing->get(size_t(0), 1).isA(), StringCell);  // names, even where they read as numbers
  EXPECT_EQ(listing->get(size_t(0), 0).isA(), StringCell);

  ASSERT_TRUE(probe.getCategories(Str("Curves"), {Str("EUR")}, {}, listing, Str("Dravels")).ok());
  // Rates is named in EUR/.hidden, so it is a category only when listing Editions.
  EXPECT_TRUE(listed(listing).empty());
  ASSERT_TRUE(probe.getCategories(Str("Curves"), {Str("EUR")}, {}, listing, Str("Editions")).ok());
  EXPECT_EQ(listed(listing), std::vector<std::string>{"Rates"});
  ASSERT_TRUE(probe.getCategories(Str("Curves"), {}, {}, listing, Str("Dravels")).ok());
  EXPECT_EQ(listed(listing), std::vector<std::string>{"EUR"});
  // Genre and category names that reach outside the arena make the listing fail.
  EXPECT_FALSE(probe.getCategories(Str(".."), {}, {}, listing, Str("Dravels")).ok());
  EXPECT_FALSE(probe.getCategories(Str("Curves"), {Str("../..")}, {}, listing, Str("Dravels")).ok());
  EXPECT_EQ(listing->name(), Str("Categories"));

  // Objects and editions, oldest first, hidden files included, names without their suffix.
  touch(root + "/Curves/EUR/Young.tbl", 2000000000);
  touch(root + "/Curves/EUR/Old.tbl", 1000000000);
  // Times order the objects Old (1000000000), 1e3 (1500000000) and Young (2000000000), and "1e3"
  // stays a name, not a number.
  touch(root + "/Curves/EUR/1e3.tbl", 1500000000);
  // The .att file does not match the Dravels type, so it is not listed.
  touch(root + "/Curves/EUR/Skipped.att", 1200000000);
  touch(root + "/Curves/EUR/Rates/Rates.2.edt", 1700000000);
  touch(root + "/Curves/EUR/Rates/Rates.1.edt", 1600000000);
  Ptr<Table> genre = genreTable(Cell("Curves"), Cell(levels({"EUR"})));
  ASSERT_TRUE(probe.getObjects(genre, Str("Dravels"), listing, Str()).ok());
  EXPECT_EQ(listing->name(), Str("Dravels"));
  EXPECT_EQ(listed(listing), (std::vector<std::string>{"Old", "1e3", "Young"}));
  ASSERT_TRUE(probe.getEditions(genre, Str("Rates"), listing).ok());
  EXPECT_EQ(listing->name(), Str("Editions"));
  EXPECT_EQ(listed(listing), (std::vector<std::string>{"Rates.1", "Rates.2"}));
  // A name with no edition folder gives an empty listing, not an error.
  ASSERT_TRUE(probe.getEditions(genre, Str("Nothing"), listing).ok());
  EXPECT_TRUE(listed(listing).empty());
  EXPECT_FALSE(probe.getEditions(genre, Str("../Rates"), listing).ok());
}
