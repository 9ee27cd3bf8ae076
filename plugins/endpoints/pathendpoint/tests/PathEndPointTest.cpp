// The path end point over a small layout of its own (genre folder, table file, hidden edition folder) and
// a protocol registered in this process: the order of a save, what a failed save leaves, protocol
// detection from the first line, validation data and the base's answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <istream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "environment/Environment.h"
#include "environment/Logs.h"
#include "environment/testing/RegisteredProtocol.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/PathEndPoint.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/Thrown.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;

namespace {

// The files written, in order, by every fake protocol.
std::vector<std::string> written;

// Writes "TableProtocol Fake 1" and the table's name; a table named "Half" fails after the first line (one
// named "Late" so only in the table's file, after its edition copy was written whole),
// one named "Throw" throws, and one named "Crowd" fails once another file has come beside its own (as
// another save's would). Reads back a table named after the rest of the file.
class FakeProtocol : public Protocol {
public:
  // The name "Fake" is what the fixture's setWriteProtocol and the load tests' Protocol hints
  // refer to.
  FakeProtocol() { name(Str("Fake")); }
  // The header line goes to the sink before any of the failure branches are checked. A failing
  // table therefore fails after some text has reached the sink, so the tests show that a partly
  // written save never reaches the stored file. The path is recorded only when the sink is a
  // FileSink, in the order the end point asks for sinks.
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& table) const override {
    Ptr<FileSink> file = sink.dynamicCast<FileSink>();
    if (!file.isNull()) written.push_back(file->path().str());
    Status result = sink->write(Str("TableProtocol Fake 1\n"), false);
    if (!result.ok()) return result;
    if (table->name() == Str("Half")) return Status(Str("Protocol gave up"), Status::error, -1);
    // Only a path without ".edt" fails. For an audited save of Prices, the edition copy
    // Prices/Prices.3.edt is written whole and Prices.tbl is refused.
    if (table->name() == Str("Late") && file->path().str().find(".edt") == std::string::npos)
      return Status(Str("Protocol gave up"), Status::error, -1);
    if (table->name() == Str("Throw")) VX_THROW("Protocol threw");
    // The neighbour goes into the folder of the file being written. For an audited save that is
    // the hidden edition folder: Prices/Prices.3.edt puts Neighbour.tbl into F/Prices, which the
    // save then finds filled when it fails.
    if (table->name() == Str("Crowd")) {
      std::string const path = file->path().str();
      writeBytes(path.substr(0, path.rfind('/')) + "/Neighbour.tbl", "theirs");
      return Status(Str("Protocol gave up"), Status::error, -1);
    }
    // Through the file sink's text mode, the stored file reads "TableProtocol Fake 1\r\nT\r\n" for
    // a table named T.
    return sink->write(table->name() + "\n", false);
  }
  // The stream is read from wherever the end point left it after detecting the protocol. The first
  // line is never part of the name, so "TableProtocol Fake 1\r\nbody" gives "body", and a file of
  // one line with no line end gives an empty name.
  Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& table, bool) const override {
    std::istream* in = nullptr;
    Status result = sink->read(in);
    if (!result.ok()) return result;
    std::string rest((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    table = makePtr<Table>(Str(rest));
    return result;
  }
  // The listed end point, TestPath, is the name TestPathEndPoint gives itself. An existing
  // properties table is added to, not replaced.
  Status properties(Ptr<Table>& properties) const override {
    if (properties.isNull()) properties = makePtr<Table>(Str("Protocol Properties"));
    Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
    endPoints->at(Str("EndPoint"), npos) = Cell(Str("TestPath"));
    properties->at(Str("EndPoints"), npos) = Cell(endPoints);
    return Status();
  }
};

// Exposes protected members of PathEndPoint to the tests. It overrides the folder, edition and
// genre hooks with values a test sets directly, so a save runs against the sandbox without a real
// arena layout.
class TestPathEndPoint : public PathEndPoint {
public:
  TestPathEndPoint() { name(Str("TestPath")); }
  using PathEndPoint::canValidate;
  using PathEndPoint::createDirectory;
  using PathEndPoint::createMoniker;
  using PathEndPoint::genreAttributesLocation;
  using PathEndPoint::getLatestEdition;

  // With no protocol the suffix is "tbl", so folder root/F and name D give root/F/D.tbl. Otherwise
  // the suffix comes from the protocol's getType for the type.
  Ptr<Sink> createSink(Ptr<Protocol> protocol, Str const& folder, Str const& name, Str const& type) const override {
    struct Named : FileSink {
      explicit Named(Str const& path) { setName(path); }
    };
    Str suffix = protocol.isNull() ? Str("tbl") : protocol->getType(type);
    return Ptr<Sink>(makePtr<Named>(folder + "/" + name + "." + suffix));
  }

  // Mutable because readGenreAttributes is const. It counts how often the base read the genre's
  // attributes.
  mutable int genreReads = 0;
  // The edition number getLatestEdition reports. At 0 or below it reports "Not found" instead.
  int latest = 0;
  // A folder whose creation is made to look like another save's. It is empty unless a test sets
  // it.
  Str othersMake;
  // When set, this replaces whatever loadGenreAttributes would return. Only the validation test
  // sets it.
  Ptr<Table> genreAttributes;

protected:
  // The folder is root plus the genre's "Genre" value. persistenceFor sets that value to "F",
  // which is the folder the file helper builds paths under.
  Status createMoniker(Ptr<Table const> genre, Str& folder) const override {
    Str name;
    genre->at(Str("Genre"), 1).get(name, 0).ignore();
    folder = root() + "/" + name;
    return Status();
  }
  Status createDirectory(Str const& path, bool mustExist, bool hidden) const override {
    // Another save makes the folder just before this one would.
    if (path == othersMake) {
      // The folder is made under a separate FoldersMadeHere with its own list, standing for
      // another save. The failing save must then leave the folder, as
      // AFailedSaveLeavesAFolderAnotherSaveMade checks.
      std::vector<Str> theirs;
      Environment::FoldersMadeHere other(theirs);
      Environment::createDirectory(path, hidden).ignore();
    }
    // The existence check comes after the simulated creation. The folder made by the "other" save
    // is therefore found here, and this save does not make it again.
    if (Environment::checkExistence(path)) return Status();
    if (mustExist) return Status() << "File location " << path << " does not exist";
    return Environment::createDirectory(path, hidden);
  }
  // The arguments are ignored. With latest at 2, an audited save writes edition 3, as in
  // Prices/Prices.3.edt.
  Status getLatestEdition(Str const&, Str const&, Ptr<Protocol>, int& edition) const override {
    edition = latest;
    return latest > 0 ? Status() : Status(Str("Not found"), Status::error, -1);
  }
  // Counting, then deferring to the base, keeps real behaviour while letting
  // SaveRefusesEditionTypesFirst see that a refused type reads no genre attributes.
  Status readGenreAttributes(Ptr<Table>& persistence) const override {
    ++genreReads;
    return PathEndPoint::readGenreAttributes(persistence);
  }
  // Without a set value the base's loading runs unchanged.
  Status loadGenreAttributes(Ptr<Table const> persistence, Ptr<Table>& result) const override {
    if (genreAttributes.isNull()) return PathEndPoint::loadGenreAttributes(persistence, result);
    result = genreAttributes;
    return Status();
  }
};

// Builds the persistence table every test saves or loads with. The genre's "Genre" of "F" chooses
// the folder. "Audit" at 1 makes a save write an edition copy before the table's file. An empty
// name leaves "Name" out, for the no-name and unnamed-file cases.
Ptr<Table> persistenceFor(Str const& name, bool audit = false) {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("Categories"), 0);
  Ptr<Table> genre = makePtr<Table>(Str("Genre"));
  genre->at(Str("Class"), 1) = Cell("Dravel");
  genre->at(Str("Genre"), 1) = Cell("F");
  genre->at(Str("Categories"), 1) = Cell(categories);
  if (audit) genre->at(Str("Audit"), 1) = Cell(1.0);
  Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
  if (!name.empty()) persistence->at(Str("Name"), 1) = Cell(name);
  persistence->at(Str("Type"), 1) = Cell("Dravels");
  persistence->at(Str("Genre"), 1) = Cell(genre);
  return persistence;
}

class PathEndPointTest : public ::testing::Test {
protected:
  // Registered once for the whole suite; each test only selects it as the write protocol.
  static void SetUpTestSuite() { registerFakeProtocol<FakeProtocol>(); }
  // Each test gets a fresh root, and written is cleared because it is one global shared by every
  // FakeProtocol and every test.
  void SetUp() override {
    root = freshFolder("path");
    // No protocol plug-ins from the build: the write protocol is the one registered here.
    onlyRegisteredProtocols(freshFolder("noplugins"));
    endPoint.setRoot(Str("Test"), Str(root)).ignore();
    ASSERT_TRUE(endPoint.setWriteProtocol(Str("Fake"), 1).ok());
    written.clear();
  }
  // Puts back the plug-in locations that onlyRegisteredProtocols replaced, so later suites see the
  // build's protocols.
  void TearDown() override { restorePluginLocations(); }

  // The persistence's Name chooses the file, while the table's name chooses what FakeProtocol
  // does. So save(persistenceFor("T"), "Half") targets T.tbl and fails after the header.
  Status save(Ptr<Table> persistence, Str const& name, Str const& type = Str("Dravels")) {
    Ptr<Table> table = makePtr<Table>(name);
    return endPoint.save(persistence, table, type);
  }
  // F is the genre folder that createMoniker derives from persistenceFor.
  std::string file(std::string const& leaf) { return root + "/F/" + leaf; }

  std::string root;
  TestPathEndPoint endPoint;
};

}  // namespace

TEST_F(PathEndPointTest, SaveRefusesEditionTypesFirst) {
  // Every spelling of an edition type throws before any genre attributes are read, which the
  // counter confirms next.
  for (char const* type : {"Editions", "edit", "E"}) {
    EXPECT_EQ(thrown([&] { save(persistenceFor("T"), Str("T"), Str(type)).ignore(); }),
              "Updates to editions not permitted");
  }
  EXPECT_EQ(endPoint.genreReads, 0);
  EXPECT_TRUE(save(persistenceFor("T"), Str("T"), Str()).ok());
  EXPECT_EQ(endPoint.genreReads, 1);
  // A second save with type "a" succeeds without another read, so the count stays at 1.
  EXPECT_TRUE(save(persistenceFor("T"), Str("T"), Str("a")).ok());
  EXPECT_EQ(endPoint.genreReads, 1);
  EXPECT_EQ(fileBytes(file("T.tbl")), "TableProtocol Fake 1\r\nT\r\n");

  Ptr<Table> noGenre = makePtr<Table>(Str("Persistence"));
  noGenre->at(Str("Name"), 1) = Cell("T");
  // Saves without a genre or a name throw rather than return an error. Loads, by contrast, accept
  // an empty name.
  EXPECT_EQ(thrown([&] { save(noGenre, Str("T")).ignore(); }), "Genre details not found");
  EXPECT_EQ(thrown([&] { save(persistenceFor(Str()), Str("T")).ignore(); }),
            "No name specified for file save operation");
}

TEST_F(PathEndPointTest, NamesThatWouldLeaveTheArenaAreRefused) {
  // Each of these names is refused with an error status, not a throw, and no file appears outside
  // the genre folder. The load of "../Escape" fails too.
  for (char const* name : {"../Escape", "a/b", "a\\b", "..", "."}) {
    Status refused = save(persistenceFor(name), Str("T"));
    EXPECT_EQ(refused.state, Status::error) << name;
    EXPECT_EQ(refused.text, Str(std::string("Table name '") + name + "' cannot be used as a file name"));
  }
  EXPECT_FALSE(exists(root + "/Escape.tbl"));
  Ptr<Table> persistence = persistenceFor("../Escape");
  Ptr<Table> table;
  EXPECT_FALSE(endPoint.load(persistence, table, Str("Dravels")).ok());
}

TEST_F(PathEndPointTest, AuditedSaveWritesTheEditionFirst) {
  std::ostringstream lines;
  // Log lines go to this stream at level 5, so the save's messages about its folder can be
  // searched.
  Logs::setStream(Str("VX"), &lines, false).ignore();
  Logs::setLevel(Str("VX"), 5).ignore();
  endPoint.latest = 2;
  Ptr<Table> persistence = persistenceFor("Prices", true);
  ASSERT_TRUE(save(persistence, Str("Prices")).ok());
  // The edition copy is written before the table's own file. The genre folder's .hidden file lists
  // the hidden edition folder by name.
  EXPECT_EQ(written, (std::vector<std::string>{file("Prices/Prices.3.edt"), file("Prices.tbl")}));
  EXPECT_TRUE(exists(file("Prices/Prices.3.edt")));
  EXPECT_EQ(fileBytes(root + "/F/.hidden"), "Prices\n");
  EXPECT_NE(lines.str().find("PathEndPoint: save to " + root + "/F"), std::string::npos) << lines.str();

  // An edition is never replaced: the save stops before the current copy.
  writeBytes(file("Prices.tbl"), "kept");
  // latest is still 2, so this save aims at the same Prices.3.edt. It stops there and leaves the
  // current copy as "kept".
  Status again = save(persistenceFor("Prices", true), Str("Prices"));
  EXPECT_EQ(again.text, Str("Edition file " + file("Prices/Prices.3.edt") + " already exists"));
  EXPECT_EQ(fileBytes(file("Prices.tbl")), "kept");
  EXPECT_NE(lines.str().find("PathEndPoint: failed to save to " + root + "/F : Edition file"), std::string::npos);
  // Detaches the log stream before lines is destroyed, so later logging does not write to a dead
  // stream.
  Logs::setStream(Str("VX"), nullptr, false).ignore();
}

TEST_F(PathEndPointTest, AFailedSaveLeavesTheStoredTable) {
  ASSERT_TRUE(save(persistenceFor("T"), Str("Stored")).ok());
  std::string before = fileBytes(file("T.tbl"));
  // "Half" fails after its header has been written and "Throw" throws mid-save. In both cases the
  // stored T.tbl is unchanged and no leftover file remains.
  EXPECT_EQ(save(persistenceFor("T"), Str("Half")).text, Str("Protocol gave up"));
  EXPECT_EQ(fileBytes(file("T.tbl")), before);
  EXPECT_EQ(thrown([&] { save(persistenceFor("T"), Str("Throw")).ignore(); }), "Protocol threw");
  EXPECT_EQ(fileBytes(file("T.tbl")), before);
  EXPECT_EQ(entries(root + "/F"), std::set<std::string>{"T.tbl"});
}

// A failed save removes the folders it made (genre, hidden edition folder, and the root when open(false) made
// it), keeps those that were there, and keeps any that something else has filled meanwhile.
TEST_F(PathEndPointTest, AFailedSaveLeavesNoFolderItMade) {
  std::string const arena = root + "/new/arena";
  struct Case {
    char const* what;
    char const* table;
    bool audit;
    // When true, F already holds Other.tbl and the hidden Other folder, and .hidden names Other.
    bool genreThere;             // F there before, with another table's file and hidden folder
    bool rootMissing;            // the save opens an arena whose folders do not exist yet
    std::set<std::string> left;  // under root afterwards, as "F" and "F/<name>"
  };
  // What genreThere builds: a failed save must leave exactly this.
  std::set<std::string> const before = {"F", "F/.hidden", "F/Other", "F/Other.tbl"};
  Case const cases[] = {
      {"a refusal into a new genre", "Half", false, false, false, {}},
      {"a refusal of the edition copy", "Half", true, false, false, {}},
      {"a protocol that throws", "Throw", true, false, false, {}},
      {"a refusal of the table's file after its edition", "Late", true, false, false, {}},
      {"the table's file refused beside another table", "Late", true, true, false, before},
      {"into a new arena", "Half", true, false, true, {}},
      {"beside another table", "Half", true, true, false, before},
      {"a folder filled meanwhile",
       "Crowd",
       true,
       false,
       false,
       {"F", "F/.hidden", "F/Prices", "F/Prices/Neighbour.tbl"}},
  };
  // Each case starts with F and new removed and a fresh end point, so no folder or edition state
  // carries over from the case before.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root + "/F");
    std::filesystem::remove_all(root + "/new");
    if (c.genreThere) {
      ASSERT_TRUE(Environment::createDirectory(Str(root + "/F/Other"), true).ok());
      writeBytes(file("Other.tbl"), "kept");
    }
    TestPathEndPoint on;
    on.latest = 2;
    on.setRoot(Str("Test"), Str(c.rootMissing ? arena : root)).ignore();
    ASSERT_TRUE(on.setWriteProtocol(Str("Fake"), 1).ok());
    // open(false) makes the missing arena. The expected empty result shows the failed save removes
    // root/new as well.
    if (c.rootMissing) {
      ASSERT_TRUE(on.open(false).ok());
      ASSERT_TRUE(exists(arena));
    }
    Ptr<Table> table = makePtr<Table>(Str(c.table));
    Ptr<Table> persistence = persistenceFor("Prices", c.audit);
    // The throwing protocol's exception is caught so the folder check still runs.
    try {
      on.save(persistence, table, Str("Dravels")).ignore();
    } catch (Except const&) {
    }
    std::set<std::string> left;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root))
      left.insert(std::filesystem::relative(entry.path(), root).string());
    EXPECT_EQ(left, c.left);
    // The other table's .hidden keeps only "Other": the failed save's hidden folder is gone from
    // it.
    if (c.genreThere) {
      EXPECT_EQ(fileBytes(root + "/F/.hidden"), "Other\n");
    }
  }
}

// A folder that another save made, although it was missing when this one began, is that save's: this one's
// failure leaves it and its name.
TEST_F(PathEndPointTest, AFailedSaveLeavesAFolderAnotherSaveMade) {
  endPoint.latest = 2;
  // The hidden edition folder F/Prices is "made by another save" just as this save would make it.
  endPoint.othersMake = Str(root + "/F/Prices");
  EXPECT_EQ(save(persistenceFor("Prices", true), Str("Half")).text, Str("Protocol gave up"));
  // F stays because it holds the other save's folder, and .hidden still names Prices.
  EXPECT_EQ(entries(root + "/F"), (std::set<std::string>{".hidden", "Prices"}));
  EXPECT_EQ(fileBytes(root + "/F/.hidden"), "Prices\n");
  EXPECT_TRUE(entries(file("Prices")).empty());
}

// A table's file that cannot be put in place after its edition was takes the edition back: the stored
// editions and their numbering stay as they were.
TEST_F(PathEndPointTest, AnEditionWhoseTableCannotFollowIsTakenBack) {
  // With latest at 1 this save writes edition 2. Prices.tbl is a symbolic link, so its commit is
  // refused after Prices.2.edt has been written.
  endPoint.latest = 1;
  ASSERT_TRUE(Environment::createDirectory(Str(root + "/F/Prices"), true).ok());
  writeBytes(file("Prices/Prices.1.edt"), "first");
  writeBytes(root + "/elsewhere", "kept");
  ASSERT_EQ(::symlink((root + "/elsewhere").c_str(), file("Prices.tbl").c_str()), 0);
  Status failed = save(persistenceFor("Prices", true), Str("Prices"));
  EXPECT_EQ(failed.text, Str("Unable to save file " + file("Prices.tbl") + " : the file is a symbolic link"));
  EXPECT_EQ(written, (std::vector<std::string>{file("Prices/Prices.2.edt"), file("Prices.tbl")}));
  // Only edition 1 remains, and the link's target is not written through.
  EXPECT_EQ(entries(file("Prices")), std::set<std::string>{"Prices.1.edt"});
  EXPECT_EQ(fileBytes(root + "/F/.hidden"), "Prices\n");
  EXPECT_EQ(fileBytes(root + "/elsewhere"), "kept");
}

TEST_F(PathEndPointTest, LoadFindsTheProtocolInTheFirstLine) {
  ::mkdir((root + "/F").c_str(), 0777);
  struct Case {
    char const* bytes;
    char const* hint;   // persistence "Protocol", or none
    char const* table;  // name of the table read, or the failure
  };
  // A name in the file wins over the hint, as "Other" shows. A bare "TableProtocol" line, an empty
  // file or an unknown first line falls back to the hint.
  Case const cases[] = {
      {"TableProtocol Fake 1\r\nbody", "Other", "body"},
      {"TableProtocol\nbody", "Fake", "body"},
      {"", "Fake", ""},
      {"no line end", "Fake", ""},
      {"something else\nbody", "Fake", "body"},
      {"{ \"Dravel\" : { \"Protocol\" : \"Fake\" , \"Revision\" : 1 } }\nbody", nullptr, "body"},
      {"<?xml version=\"1.0\"?>\n<Dravel Protocol=\"Fake\" Revision=\"1\">body", nullptr, "body"},
      // No name in the file and no hint: the two texts meet with nothing between them.
      {"TableProtocol\nbody", nullptr,
       "Unable to identify protocol from Dravel - provide hint within Moniker to attempt loading"
       "Dravel not created using Protocol :-1"},
      {"", nullptr,
       "Unable to identify protocol from Dravel - provide hint within Moniker to attempt loading"
       "Dravel not created using Protocol :-1"},
  };
  for (Case const& c : cases) {
    writeBytes(file("T.tbl"), c.bytes);
    Ptr<Table> persistence = persistenceFor("T");
    // A hint is the persistence's Protocol plus Revision 1.
    if (c.hint) {
      persistence->at(Str("Protocol"), 1) = Cell(c.hint);
      persistence->at(Str("Revision"), 1) = Cell(1.0);
    }
    Ptr<Table> table;
    Status status = endPoint.load(persistence, table, Str("Dravels"));
    if (status.ok()) {
      EXPECT_EQ(table->name(), Str(c.table)) << c.bytes;
    } else {
      EXPECT_EQ(status.text, Str(c.table)) << c.bytes;
    }
  }
  // A name from a file never reaches the loader unless it is a plain name.
  for (char const* header :
       {"TableProtocol ../x 1\n", "TableProtocol a/b 1\n", "<?xml version=\"1.0\"?>\n<Other/>\n"}) {
    writeBytes(file("T.tbl"), header);
    Ptr<Table> persistence = persistenceFor("T");
    Ptr<Table> table;
    EXPECT_NE(thrown([&] {
                endPoint.load(persistence, table, Str("Dravels")).ignore();
              }).find("is not the name of a protocol"),
              std::string::npos)
        << header;
  }
  // A missing file's load leaves no table either, and says so the same way: with a hint, after the failure to
  // read it; without one, after the protocol that could not be identified.
  ::unlink(file("T.tbl").c_str());
  struct Missing {
    char const* hint;
    std::string failure;
  };
  // With a hint, the open failure is followed by the protocol's own message. Without one, the
  // result is identical to an unidentified protocol in an existing file.
  Missing const missing[] = {
      {"Fake", "Unable to open file " + file("T.tbl") + "Dravel not created using Protocol Fake:1"},
      {nullptr,
       "Unable to identify protocol from Dravel - provide hint within Moniker to attempt loading"
       "Dravel not created using Protocol :-1"},
  };
  for (Missing const& m : missing) {
    Ptr<Table> persistence = persistenceFor("T");
    if (m.hint) {
      persistence->at(Str("Protocol"), 1) = Cell(m.hint);
      persistence->at(Str("Revision"), 1) = Cell(1.0);
    }
    Ptr<Table> table;
    Status status = endPoint.load(persistence, table, Str("Dravels"));
    EXPECT_EQ(status.state, Status::error);
    EXPECT_EQ(status.text, Str(m.failure)) << (m.hint ? m.hint : "no hint");
    EXPECT_TRUE(table.isNull());
  }
}

TEST_F(PathEndPointTest, DetectionOfEachForm) {
  struct Case {
    char const* line;
    char const* name;
    int revision;
    bool ok;
  };
  Case const cases[] = {
      {"TableProtocol PlainText 2\n", "PlainText", 2, true},
      {"TableProtocol PlainText two\n", "PlainText", -1, true},
      {"TableProtocol\n", "TableProtocol", -1, false},
      {"<?xml version=\"1.0\"?>\n<Dravel Protocol=\"TaggedXML\" Revision=\"1\">", "TaggedXML", 1, true},
      {"<?xml version=\"1.0\"?>\n<Other a=\"b\">", "<?xml", -1, true},
      {"{ \"Dravel\" : { \"Protocol\" : \"JSON\" , \"Revision\" : 1\n", "JSON", 1, true},
      {"{ \"Dravel\" : { \"Protocol\" : \"JSON\"\n", "JSON", -1, true},
      {"{ \"Dravel\" : {\n", "", -1, true},
      {"plain words\n", "plain", -1, false},
  };
  ::mkdir((root + "/F").c_str(), 0777);
  for (Case const& c : cases) {
    writeBytes(file("D.tbl"), c.line);
    // A null protocol makes the sink root/F/D.tbl.
    Ptr<Sink> sink = endPoint.createSink(Ptr<Protocol>(), Str(root + "/F"), Str("D"), Str("Dravels"));
    Str name;
    // The preset -1 is the revision every case without a readable revision expects.
    int revision = -1;
    Status status = endPoint.getReadProtocolName(sink, name, revision);
    EXPECT_EQ(name, Str(c.name)) << c.line;
    EXPECT_EQ(revision, c.revision) << c.line;
    // A bare "TableProtocol" or a plain first line fails even though a name is reported. An XML
    // file with another root, or JSON without a name, still answers OK.
    EXPECT_EQ(status.ok(), c.ok) << c.line;
    if (!c.ok) {
      EXPECT_EQ(status.text, Str("Unrecognised input stream data: no known protocol detected"));
    }
  }
}

TEST_F(PathEndPointTest, EmptyNameLoadsTheUnnamedFile) {
  ::mkdir((root + "/F").c_str(), 0777);
  // An empty Name loads the file called "[Not Named]".
  writeBytes(file("[Not Named].tbl"), "TableProtocol Fake 1\nunnamed");
  Ptr<Table> persistence = persistenceFor(Str());
  Ptr<Table> table;
  ASSERT_TRUE(endPoint.load(persistence, table, Str("Dravels")).ok());
  EXPECT_EQ(table->name(), Str("unnamed"));
  // An edition is read from the hidden folder.
  ::mkdir((root + "/F/T").c_str(), 0777);
  // Edition 4 of T is read from F/T/T.4.tbl, inside the hidden folder.
  writeBytes(file("T/T.4.tbl"), "TableProtocol Fake 1\nfourth");
  persistence = persistenceFor("T");
  persistence->at(Str("Edition"), 1) = Cell(4.0);
  ASSERT_TRUE(endPoint.load(persistence, table, Str("Dravels")).ok());
  EXPECT_EQ(table->name(), Str("fourth"));
}

TEST_F(PathEndPointTest, ValidationData) {
  Ptr<Table> validation = makePtr<Table>(Str("Validation"));
  // Each row is a genre revision, a schema edition and a schema named after that edition. Revision
  // 2 has two rows, 20 and 21.
  double const rows[][2] = {{1, 10}, {2, 20}, {2, 21}};
  validation->at(Str("Genre Revision"), 0);
  for (std::size_t k = 0; k < 3; ++k) {
    validation->at(Str("Genre Revision"), k + 1) = Cell(rows[k][0]);
    validation->at(Str("Schema Edition"), k + 1) = Cell(rows[k][1]);
    validation->at(Str("Validation Schema"), k + 1) = Cell(Str("Schema") + Str::asString(static_cast<int>(rows[k][1])));
  }
  Ptr<Table> genre = makePtr<Table>(Str("Genre"));
  genre->at(Str("Class"), 1) = Cell("Curve");
  genre->at(Str("Revision"), 1) = Cell(2.0);
  genre->at(Str("Validation"), 1) = Cell(validation);
  Ptr<Table> genreAttributes = makePtr<Table>(Str("Persistence"));
  genreAttributes->at(Str("Genre"), 1) = Cell(genre);
  endPoint.genreAttributes = genreAttributes;

  auto attributesWith = [](Cell const& revision) {
    Ptr<Table> persistence = persistenceFor("T");
    Ptr<Table> genreOfTable;
    persistence->at(Str("Genre"), 1).get(genreOfTable).ignore();
    genreOfTable->at(Str("Revision"), 1) = revision;
    Ptr<Table> attributes = makePtr<Table>(Str("Attributes"));
    attributes->at(Str("Persistence"), 1) = Cell(persistence);
    return attributes;
  };
  // With the genre at revision 2 and a table revision of -1, the answer is edition 20, Schema20,
  // the first of the two rows for revision 2. The third output stays as given.
  Ptr<Table> attributes = attributesWith(Cell(-1.0));
  Ptr<Table> categories;
  Str untouched("as given"), className, schema;
  int edition = 0;
  ASSERT_TRUE(endPoint.canValidate(attributes, categories, untouched, className, schema, edition).ok());
  EXPECT_EQ(edition, 20);
  EXPECT_EQ(schema, Str("Schema20"));
  EXPECT_EQ(className, Str("Curve"));
  EXPECT_EQ(untouched, Str("as given"));

  // Revision 7 has no row. Revision 0 and a genre cell that is not a table each give their own
  // messages.
  attributes = attributesWith(Cell(7.0));
  schema = Str();
  EXPECT_EQ(endPoint.canValidate(attributes, categories, untouched, className, schema, edition).text,
            Str("No validation data found"));
  attributes = attributesWith(Cell(0.0));
  EXPECT_EQ(endPoint.canValidate(attributes, categories, untouched, className, schema, edition).text,
            Str("No validation data supplied"));
  genreAttributes->at(Str("Genre"), 1) = Cell("not a table");
  attributes = attributesWith(Cell(1.0));
  EXPECT_EQ(endPoint.canValidate(attributes, categories, untouched, className, schema, edition).text,
            Str("Unable to access genre data in attributes"));
}

TEST_F(PathEndPointTest, AttributesAndBaseAnswers) {
  Ptr<Table> attributes = makePtr<Table>(Str("Arena"));
  // A second call on the same table also succeeds. The end point's name and protocol are read from
  // row 2.
  ASSERT_TRUE(endPoint.getAttributes(attributes).ok());
  ASSERT_TRUE(endPoint.getAttributes(attributes).ok());
  Str text;
  attributes->get(Str("EndPoint Name"), 2).get(text, 0).ignore();
  EXPECT_EQ(text, Str("TestPath"));
  attributes->get(Str("Protocol"), 2).get(text, 0).ignore();
  EXPECT_EQ(text, Str("Fake"));

  // A plain PathEndPoint, so the base's default answers are seen without this file's overrides.
  struct Base : PathEndPoint {
    using PathEndPoint::createDirectory;
    using PathEndPoint::createMoniker;
    using PathEndPoint::createSink;
    using PathEndPoint::getLatestEdition;
  } base;
  Ptr<Table> untouched;
  // Both succeed and leave the table null.
  EXPECT_TRUE(base.getGenres(untouched).ok());
  EXPECT_TRUE(base.getEditions(Ptr<Table const>(), Str(), untouched).ok());
  EXPECT_TRUE(untouched.isNull());
  EXPECT_EQ(base.getCategories(Str(), {}, {}, untouched, Str()).text,
            Str("PathEndPoint::getCategories Not implemented"));
  EXPECT_EQ(base.getObjects(Ptr<Table const>(), Str(), untouched, Str()).text,
            Str("PathEndPoint::getObjects Not implemented"));
  int edition = 0;
  EXPECT_EQ(base.getLatestEdition(Str(), Str(), Ptr<Protocol>(), edition).text, Str("Not implemented"));
  EXPECT_EQ(base.createDirectory(Str("/tmp"), false, false).text, Str("method should not be invoked"));
  Str folder;
  EXPECT_EQ(thrown([&] { base.createMoniker(Ptr<Table const>(), folder).ignore(); }),
            "Unsupported End Point Type to invoke CreateMoniker");
  EXPECT_EQ(base.open(true).text, Str("method should not be invoked"));
  EXPECT_TRUE(base.close().ok());
  // The base sink is a FileSink with an empty path.
  Ptr<Sink> sink = base.createSink(Ptr<Protocol>(), Str("/a"), Str("T"), Str("Dravels"));
  ASSERT_FALSE(sink.isNull());
  EXPECT_TRUE(sink.dynamicCast<FileSink>()->path().empty());
}

// A link that cannot be resolved leaves the root as written, but setRoot no longer answers OK for it.
TEST_F(PathEndPointTest, SetRootReportsALinkItCannotResolve) {
  // setRoot through the link gives root/F, the resolved path.
  std::string linked = root + "/data.lnk";
  std::filesystem::create_symlink(root, linked);
  EXPECT_TRUE(endPoint.setRoot(Str("Test"), Str(linked + "/F")).ok());
  EXPECT_EQ(endPoint.root(), Str(root + "/F"));

  // missing.lnk does not exist. setRoot fails naming it, yet the root is kept as written.
  std::string dangling = root + "/missing.lnk/F";
  Status status = endPoint.setRoot(Str("Test"), Str(dangling));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.text.str().find("Unresolved link at " + root + "/missing.lnk"), std::string::npos);
  EXPECT_EQ(endPoint.root(), Str(dangling));
}
