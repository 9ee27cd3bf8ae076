// The default arena end to end: the folder end point and the plain-text protocols loaded by the loader
// from the build's plug-in folder, behind a Stream, on real folders.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "environment/Environment.h"
#include "environment/Inventory.h"
#include "environment/testing/LoadedPlugins.h"
#include "include/LibraryFactory.h"
#include "plugins/endpoints/pathendpoint/PathNames.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/Thrown.h"
#include "stream/EndPoint.h"
#include "stream/Protocol.h"
#include "stream/Stream.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;

namespace {

// Runs the default arena end to end: the folder end point and the PlainText protocol are loaded
// from the build's plug-in folder and reached through a Stream rooted at a fresh folder per test.
// The FolderArena fixture builds persistence attributes with Stream::setupPersistenceAttributes,
// and the tests save and load through the Stream, then check the files and folders on disk with
// the sandbox helpers. The tests cover loading and unloading plug-ins, audited editions, round
// trips of each cell kind, protocol detection from a file's first line, refused names and tables,
// the longest saveable name under different host names, and edition numbering.
bool loaded(char const* file) { return isLoaded(locatedPlugin(file)); }

Str text(Cell const& cell) {
  Str out;
  // The read status is ignored, so callers compare whatever text the cell gave.
  cell.get(out, 0).ignore();
  return out;
}

std::vector<std::string> listed(Ptr<Table> const& listing) {
  std::vector<std::string> out;
  // Row 0 of a listing holds the column heading, so entries start at index 1.
  for (std::size_t j = 1; j < listing->items(); ++j) out.push_back(text(listing->get(size_t(0), j)).str());
  return out;
}

// Every line of a file written through the sink ends with CR LF.
bool windowsLineEnds(std::string const& bytes) {
  // A bare LF fails the check: "a\r\nb\n" returns false at the last byte, and so does an LF at
  // index 0, which has no byte before it.
  for (std::size_t k = 0; k < bytes.size(); ++k)
    if (bytes[k] == '\n' && (k == 0 || bytes[k - 1] != '\r')) return false;
  // An empty file has no lines, so it does not count as having Windows line ends.
  return !bytes.empty();
}

// Each test gets a new empty folder as its arena root, so files left by one test cannot be seen by
// another.
class FolderArena : public ::testing::Test {
protected:
  void SetUp() override { root = freshFolder("arena"); }

  // Builds the attribute table for a "Dravel" object of the given genre, category levels, name and
  // type; audit asks for an edition folder, and edition is -1 unless a test asks to load one
  // edition.
  Ptr<Table> attributes(Str const& genre, std::vector<char const*> const& levels, Str const& name,
                        Str const& type = Str("Dravels"), bool audit = false, int edition = -1) {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    // Touching row 0 creates the Categories column first, so an empty levels list still gives a
    // categories table rather than no table.
    categories->at(Str("Categories"), 0);
    for (char const* level : levels) categories->at(Str("Categories"), npos) = Cell(Str(level));
    Ptr<Table> result;
    // Failure is reported here but the test goes on, with whatever result the call left.
    EXPECT_TRUE(
        Stream::setupPersistenceAttributes(categories, result, Str("Dravel"), genre, name, type, -1, edition, audit)
            .ok());
    return result;
  }
  // Returns the nested Persistence table from row 1; tests change fields in it and then save the
  // outer table, so the change must reach the save.
  Ptr<Table> persistenceOf(Ptr<Table> const& attributes) {
    Ptr<Table> persistence;
    attributes->get(Str("Persistence"), 1).get(persistence).ignore();
    return persistence;
  }
  Stream stream(int protocolRevision = 2) {
    // The protocol revision defaults to 2, the PlainText revision that can also read;
    // RevisionOneIsWrittenNotRead passes 1.
    return Stream(Str("Test"), Str(root), Str("PlainText"), Str("Folder"), 1, protocolRevision);
  }
  Status save(Stream& on, Ptr<Table> table, Ptr<Table> const& attributes) { return on.save(table, attributes); }

  std::string root;
};

// A two-row table with the Tenor and Rate columns; the first index of at is the column and the
// second is the row.
Ptr<Table> rates(char const* name = "Rates") {
  Ptr<Table> table = makePtr<Table>(Str(name));
  table->at(size_t(0), 0) = Cell("Tenor");
  table->at(size_t(0), 1) = Cell("1Y");
  table->at(size_t(1), 0) = Cell("Rate");
  // 0.1 + 0.2 is not exactly 0.3 as a double, so the stored number has a long binary form.
  table->at(size_t(1), 1) = Cell(0.1 + 0.2);
  return table;
}

}  // namespace

TEST(FolderPlugins, LoadRegisterAndUnload) {
  // Unloading first means the create below must load the library itself; the status is ignored
  // because the library may not be loaded yet.
  Inventory::unload(Str("FolderEndPoint"), 1).ignore();
  ASSERT_FALSE(loaded("FolderEndPoint.1"));
  {
    Ptr<EndPoint> endPoint = LibraryFactory<EndPoint>::create(Str("Folder"), 1);
    ASSERT_FALSE(endPoint.isNull());
    EXPECT_TRUE(loaded("FolderEndPoint.1"));
    EXPECT_EQ(endPoint->name(), Str("Folder"));
    EXPECT_EQ(endPoint->version(), 1.0);
    // The block's location tells which kind of library the object came from; the protocol below
    // reports "protocoldll".
    EXPECT_STREQ(endPoint.block()->location(), "endpointdll");

    Ptr<Table> inventory;
    ASSERT_TRUE(Inventory::list(inventory).ok());
    bool found = false;
    for (std::size_t j = 1; j < inventory->items(); ++j) {
      if (text(inventory->get(Str("Name"), j)) != Str("FolderEndPoint")) continue;
      found = true;
      EXPECT_EQ(text(inventory->get(Str("Revision"), j)), Str("1"));
      // The build date is the library's own fixed stamp, read from its inventory row.
      EXPECT_EQ(text(inventory->get(Str("Build Date"), j)), Str("2020/11/18 19:32:46"));
    }
    EXPECT_TRUE(found);
  }
  {
    // The arena's properties list the protocols that write for it, and nothing of the path end point's.
    Ptr<EndPoint> endPoint = LibraryFactory<EndPoint>::create(Str("Folder"), 1);
    Ptr<Table> properties = makePtr<Table>(Str("Arena"));
    ASSERT_TRUE(endPoint->getAttributes(properties).ok());
    Ptr<Table> classes;
    ASSERT_TRUE(properties->get(Str("Protocol Classes"), 1).get(classes).ok());
    std::vector<std::string> names;
    for (std::size_t j = 1; j < classes->items(); ++j) names.push_back(text(classes->get(Str("Protocols"), j)).str());
    EXPECT_NE(std::find(names.begin(), names.end(), "PlainText"), names.end());
    // A single index means Protocol Classes is the only property the arena reports.
    EXPECT_EQ(properties->indices(), 1u);
  }
  // Once no Ptr holds the end point it can be unloaded, and a later create loads it again.
  Inventory::unload(Str("FolderEndPoint"), 1).ignore();
  EXPECT_FALSE(loaded("FolderEndPoint.1"));
  Ptr<EndPoint> again = LibraryFactory<EndPoint>::create(Str("Folder"), 1);
  EXPECT_TRUE(loaded("FolderEndPoint.1"));
  again.release();

  // Two revisions of one protocol under one name; each unloads on its own.
  {
    Ptr<Protocol> two = LibraryFactory<Protocol>::create(Str("PlainText"), 2);
    Ptr<Protocol> one = LibraryFactory<Protocol>::create(Str("PlainText"), 1);
    EXPECT_EQ(two->name(), Str("PlainText"));
    EXPECT_EQ(two->version(), 2.0);
    // Revision 1 reports an empty name while revision 2 reports "PlainText", so name() alone does
    // not tell the two apart.
    EXPECT_EQ(one->name(), Str());
    EXPECT_EQ(one->version(), 1.0);
    EXPECT_STREQ(one.block()->location(), "protocoldll");
    auto& factory = LibraryFactory<Protocol>::instance();
    Ptr<Protocol> shared = factory.internalCreateClass(Str("PlainText"), 2);
    // Repeated internalCreateClass calls return one shared object, which is a different object
    // from the one create returned.
    EXPECT_EQ(shared.get(), factory.internalCreateClass(Str("PlainText"), 2).get());
    EXPECT_NE(shared.get(), two.get());
  }
  // Unloading revision 1 leaves revision 2 loaded, and the factory list keys become
  // "Name/revision" entries without "PlainText/1".
  Inventory::unload(Str("PlainTextProtocol"), 1).ignore();
  EXPECT_FALSE(loaded("PlainTextProtocol.1"));
  EXPECT_TRUE(loaded("PlainTextProtocol.2"));
  std::vector<Str> keys;
  LibraryFactory<Protocol>::list(keys).ignore();
  EXPECT_NE(std::find(keys.begin(), keys.end(), Str("PlainText/2")), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), Str("PlainText/1")), keys.end());
  // Creating revision 1 again loads its library again.
  EXPECT_FALSE(LibraryFactory<Protocol>::create(Str("PlainText"), 1).isNull());
  EXPECT_TRUE(loaded("PlainTextProtocol.1"));
}

TEST_F(FolderArena, AuditedSavesMakeTheFolderTree) {
  Stream on = stream();
  // Three audited saves of the same name make editions 1, 2 and 3 next to the current Rates.tbl.
  for (int k = 0; k < 3; ++k) {
    Status saved = save(on, rates(), attributes(Str("Curves"), {"EUR", "Daily"}, Str("Rates"), Str("Dravels"), true));
    ASSERT_TRUE(saved.ok()) << saved.message(true);
  }
  std::string folder = root + "/Curves/EUR/Daily";
  std::string bytes = fileBytes(folder + "/Rates.tbl");
  // rfind with position 0 checks for a prefix: the file starts with the protocol line, an empty
  // attribute block and then Data.
  EXPECT_EQ(bytes.rfind("TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\n", 0), 0u);
  EXPECT_TRUE(windowsLineEnds(bytes));
  EXPECT_EQ(entries(folder + "/Rates"), (std::set<std::string>{"Rates.1.edt", "Rates.2.edt", "Rates.3.edt"}));
  // The edition folder Rates sits beside Rates.tbl, and .hidden names it so that category listings
  // skip it.
  EXPECT_EQ(entries(folder), (std::set<std::string>{".hidden", "Rates", "Rates.tbl"}));
  EXPECT_EQ(fileBytes(folder + "/.hidden"), "Rates\n");

  Ptr<Table> listing;
  ASSERT_TRUE(on.listGenres(listing).ok());
  EXPECT_EQ(listed(listing), std::vector<std::string>{"Curves"});
  ASSERT_TRUE(on.listCategories(Str("Curves"), {Str("EUR"), Str("Daily")}, {}, listing, Str("Dravels")).ok());
  // With type Dravels, the hidden Rates folder is not a category; with type Editions (next call)
  // it is listed.
  EXPECT_TRUE(listed(listing).empty());
  ASSERT_TRUE(on.listCategories(Str("Curves"), {Str("EUR"), Str("Daily")}, {}, listing, Str("Editions")).ok());
  EXPECT_EQ(listed(listing), std::vector<std::string>{"Rates"});
  Ptr<Table> query = attributes(Str("Curves"), {"EUR", "Daily"}, Str("Rates"));
  // The genre, categories and name come from the query attributes here, not from the empty
  // arguments.
  ASSERT_TRUE(on.listObjects(Str(), {}, {}, query, listing, Str("Dravels")).ok());
  EXPECT_EQ(listed(listing), std::vector<std::string>{"Rates"});
  ASSERT_TRUE(on.listObjects(Str(), {}, {}, query, listing, Str("Editions")).ok());
  std::vector<std::string> editions = listed(listing);
  // Sorting makes the check independent of listing order.
  std::sort(editions.begin(), editions.end());
  EXPECT_EQ(editions, (std::vector<std::string>{"Rates.1", "Rates.2", "Rates.3"}));

  // The second edition is read from the hidden folder, stamped as it was saved.
  Ptr<Table> second = attributes(Str("Curves"), {"EUR", "Daily"}, Str("Rates"), Str("Dravels"), false, 2);
  // This local hides the file's loaded helper for the rest of the test.
  Ptr<Table> loaded;
  ASSERT_TRUE(on.load(second, loaded).ok());
  Cell edition;
  // Edition 2 was asked for in the request, and the loaded table carries the Persistence stamps
  // written by that save.
  loaded->getAttribute(Str("Persistence/Edition"), edition).ignore();
  EXPECT_EQ(text(edition), Str("2"));
  Cell updater;
  loaded->getAttribute(Str("Persistence/Updater"), updater).ignore();
  EXPECT_FALSE(text(updater).empty());
}

TEST_F(FolderArena, EveryKindRoundTrips) {
  Ptr<Table> nested = makePtr<Table>(Str("Stock"));
  nested->at(size_t(0), 0) = Cell("Qty");
  nested->at(size_t(0), 1) = Cell(3.0);
  Ptr<Table> table = makePtr<Table>(Str("Fruit"));
  table->at(size_t(0), 0) = Cell("Item");
  table->at(size_t(0), 1) = Cell("Apple");
  // A value with line breaks, including a trailing one, must come back unchanged across the
  // line-based format.
  table->at(size_t(0), 2) = Cell("two\nlines\n");
  // A string shaped like the format's own table tag, as in "Table TBL##1" in a file's data, must
  // still read back as a plain string.
  table->at(size_t(0), 3) = Cell("TBL##2");
  // A Status cell has to keep its text through the file.
  table->at(size_t(0), 4) = Cell(Status(Str("broken"), Status::error, 3));
  table->at(size_t(1), 0) = Cell("Value");
  // EXPECT_EQ below needs 1/3 and -1e-300 back bit for bit, so the writer must print enough
  // digits.
  table->at(size_t(1), 1) = Cell(1.0 / 3.0);
  table->at(size_t(1), 2) = Cell(nested);
  table->at(size_t(1), 3) = Cell(-1e-300);
  table->setAttribute(Str("Owner"), Cell("desk")).ignore();

  Stream on = stream();
  ASSERT_TRUE(save(on, table, attributes(Str("Fruit"), {}, Str("Fruit"))).ok());
  EXPECT_TRUE(exists(root + "/Fruit/Fruit.tbl"));
  Ptr<Table> back;
  Ptr<Table> request = attributes(Str("Fruit"), {}, Str("Fruit"));
  ASSERT_TRUE(on.load(request, back).ok());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->name(), Str("Fruit"));
  // Two columns by five rows; column 1, row 4 was never set, so empty cells are checked too.
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 5; ++j) {
      Cell const& was = table->get(i, j);
      Cell const& is = back->get(i, j);
      EXPECT_EQ(is.isA(), was.isA()) << i << "," << j;
      if (was.isA() == NumericCell) {
        double a = 0, b = 1;
        was.get(a).ignore();
        is.get(b).ignore();
        EXPECT_EQ(a, b);
      } else if (was.isA() != TableCell) {
        EXPECT_EQ(text(is), text(was)) << i << "," << j;
      }
    }
  }
  Ptr<Table> stock;
  ASSERT_TRUE(back->get(size_t(1), 2).get(stock).ok());
  EXPECT_EQ(stock->name(), Str("Stock"));
  Cell owner;
  back->getAttribute(Str("Owner"), owner).ignore();
  EXPECT_EQ(text(owner), Str("desk"));
  Cell genre;
  // Loading adds Persistence attributes that the saved table did not set itself.
  back->getAttribute(Str("Persistence/Genre/Genre"), genre).ignore();
  EXPECT_EQ(text(genre), Str("Fruit"));
}

TEST_F(FolderArena, RevisionOneIsWrittenNotRead) {
  Stream older = stream(1);
  Ptr<Table> table = makePtr<Table>(Str("Prices"));
  table->at(size_t(0), 0) = Cell("Item");
  table->at(size_t(0), 1) = Cell("Apple");
  ASSERT_TRUE(save(older, table, attributes(Str("Shop"), {}, Str("Prices"))).ok());
  std::string bytes = fileBytes(root + "/Shop/Prices.tbl");
  // Revision 1 writes its own header revision and CR LF line ends as well.
  EXPECT_EQ(bytes.rfind("TableProtocol PlainText 1\r\nAttributes\r\n", 0), 0u);
  std::string data = bytes.substr(bytes.find("Data\r\n"));
  // Revision 1 writes rows last to first, and the table line carries orientation and name.
  EXPECT_EQ(data,
            "Data\r\nTable TBL##1 Orientation Column Name Prices\r\nRow 1: Col 0 - Apple\r\nRow 0: Col 0 - Item\r\n"
            "End\r\nData End\r\n");
  Cell persistence;
  table->getAttribute(Str("Persistence"), persistence).ignore();
  // Saving does not add a Persistence attribute to the caller's table.
  EXPECT_EQ(persistence.isA(), EmptyCell);

  Ptr<Table> back;
  Ptr<Table> request = attributes(Str("Shop"), {}, Str("Prices"));
  // A revision-2 stream cannot read the file; the protocol's error and the stream's error are
  // joined with no separator.
  Status status = stream().load(request, back);
  EXPECT_EQ(status.text, Str("Protocol::getProtocolStream - not overridden"
                             "Dravel not created using Protocol PlainText:1"));
}

TEST_F(FolderArena, FirstLineNamesTheProtocol) {
  // A file as a Windows peer writes it, and the same with Linux line ends: both load without a hint.
  std::string windows =
      "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\n"
      "Table TBL##1 Name Peer\r\nRow 1: Col 0 - [String]=3 a\r\nb\r\nRow 0: Col 0 - Key\r\nEnd\r\n"
      "Data End\r\n";
  std::string linux = windows;
  // The Linux copy is the same file with every CR removed.
  linux.erase(std::remove(linux.begin(), linux.end(), '\r'), linux.end());
  ::mkdir((root + "/Peer").c_str(), 0777);
  for (std::string const& bytes : {windows, linux}) {
    writeBytes(root + "/Peer/Peer.tbl", bytes);
    Ptr<Table> back;
    Ptr<Table> request = attributes(Str("Peer"), {}, Str("Peer"));
    Stream on = stream();
    ASSERT_TRUE(on.load(request, back).ok());
    EXPECT_EQ(back->name(), Str("Peer"));
    EXPECT_EQ(text(back->get(size_t(0), 1)), Str("a\nb"));
  }
  // No header and no hint: nothing can read it.
  writeBytes(root + "/Peer/Peer.tbl", "Data\r\n");
  Ptr<Table> back;
  Ptr<Table> request = attributes(Str("Peer"), {}, Str("Peer"));
  Stream on = stream();
  // With no header line, the stream reports protocol ":-1", meaning no name and no revision were
  // found.
  EXPECT_EQ(on.load(request, back).text,
            Str("Unable to identify protocol from Dravel - provide hint within Moniker to attempt loading"
                "Dravel not created using Protocol :-1"));
  // A header naming something that is no plug-in name never reaches the loader.
  writeBytes(root + "/Peer/Peer.tbl", "TableProtocol ../../tmp/x 1\r\n");
  // A name that holds path parts is refused with an exception before any library lookup.
  EXPECT_NE(thrown([&] { on.load(request, back).ignore(); }).find("is not the name of a protocol"), std::string::npos);
}

TEST_F(FolderArena, Refusals) {
  Stream on = stream();
  // Genre and category names that are no plain file or folder names throw; a bad table name comes
  // back as a failed Status instead.
  EXPECT_EQ(thrown([&] { save(on, rates(), attributes(Str(".."), {}, Str("Rates"))).ignore(); }),
            "Genre name '..' cannot be used as a file name");
  EXPECT_EQ(thrown([&] { save(on, rates(), attributes(Str("Curves"), {"EUR/../../.."}, Str("Rates"))).ignore(); }),
            "Category 'EUR/../../..' cannot be used as a folder name");
  EXPECT_EQ(save(on, rates(), attributes(Str("Curves"), {}, Str("../Rates"))).text,
            Str("Table name '../Rates' cannot be used as a file name"));
  // None of the refused saves created anything under the root.
  EXPECT_TRUE(entries(root).empty());

  // A refused save leaves the stored table as it was.
  ASSERT_TRUE(save(on, rates(), attributes(Str("Curves"), {}, Str("Rates"))).ok());
  std::string stored = fileBytes(root + "/Curves/Rates.tbl");
  Ptr<Table> loop = rates();
  // The table holds itself as a cell, which the writer refuses.
  loop->at(size_t(2), 1) = Cell(loop);
  EXPECT_EQ(save(on, loop, attributes(Str("Curves"), {}, Str("Rates"))).text,
            Str("Unable to save a table that contains itself"));
  // Clears the self-reference once the refusal has been checked.
  loop->at(size_t(2), 1) = Cell();
  EXPECT_EQ(save(on, rates("two\nlines"), attributes(Str("Curves"), {}, Str("Rates"))).text,
            Str("Unable to save a table whose name holds a line break"));
  // Both refused saves leave the stored file byte for byte as it was, and, being unaudited, they
  // add no edition folder.
  EXPECT_EQ(fileBytes(root + "/Curves/Rates.tbl"), stored);
  EXPECT_EQ(entries(root + "/Curves"), std::set<std::string>{"Rates.tbl"});

  // Validation refuses categories that are no table; an attribute object, which skips it, meets the folder's refusal.
  Ptr<Table> noCategories = attributes(Str("Curves"), {}, Str("Rates"));
  Ptr<Table> genre;
  persistenceOf(noCategories)->get(Str("Genre"), 1).get(genre).ignore();
  // Categories as a string, not a table: the attribute check fails the save with a Status.
  genre->at(Str("Categories"), 1) = Cell("EUR");
  EXPECT_FALSE(save(on, rates(), noCategories).ok());
  // With type Attributes the check is skipped, so the folder end point itself throws when it
  // builds the folder.
  persistenceOf(noCategories)->at(Str("Type"), 1) = Cell("Attributes");
  EXPECT_EQ(thrown([&] { save(on, rates(), noCategories).ignore(); }), "Categories undefined in attributes");
}

// The longest name a save takes is the same on every host: it saves, with its edition, on a host of a 1-byte name
// and on one of 64 bytes (the most Linux gives), up to the last edition number, whose file's name takes the whole
// 255 bytes of a file name; one byte more is refused before anything is written, and so is a save back under the
// 242-byte name an earlier build took, while a table stored under it still loads. Each host is this test run
// again in a process of its own, started before it saved anything, with a host name of its own in a UTS namespace
// of its own (HostVariable names it).
constexpr char HostVariable[] = "VX_TEST_HOST_NAME";

// Runs in one of two modes: with HostVariable set, it is a child under that host name and saves;
// without it, it starts those children.
TEST_F(FolderArena, TheLongestNameSavesOnEveryHost) {
  if (char const* host = std::getenv(HostVariable)) {
    // A private UTS namespace lets sethostname change the name for this process only.
    ASSERT_EQ(::unshare(CLONE_NEWUTS), 0) << std::strerror(errno);
    ASSERT_EQ(::sethostname(host, std::strlen(host)), 0) << std::strerror(errno);
    // The name's length is fixed by PathNames and not by the host name: one character repeated
    // LongestSavedName times.
    std::string const longest(PathNames::LongestSavedName, 'T');
    Stream on = stream();
    Status saved = save(on, rates(), attributes(Str("Curves"), {}, Str(longest), Str("Dravels"), true));
    ASSERT_TRUE(saved.ok()) << saved.message(false);
    std::string const folder = root + "/Curves";
    std::string const editions = folder + "/" + longest;
    // The next edition is the last an int numbers.
    std::string const last = longest + ".2147483647.edt";
    // ".2147483647.edt" is 15 bytes, so a full 255-byte file name leaves 240 bytes for the table
    // name, two fewer than the earlier 242.
    ASSERT_EQ(last.size(), PathNames::FileNameBytes);
    // Copying edition 1 as edition 2147483646 makes the next audited save number its edition
    // INT_MAX.
    std::filesystem::copy_file(editions + "/" + longest + ".1.edt", editions + "/" + longest + ".2147483646.edt");
    saved = save(on, rates(), attributes(Str("Curves"), {}, Str(longest), Str("Dravels"), true));
    ASSERT_TRUE(saved.ok()) << saved.message(false);
    EXPECT_EQ(entries(editions), (std::set<std::string>{longest + ".1.edt", longest + ".2147483646.edt", last}));
    // Stored under the name an earlier build took.
    std::string const earlier(242, 'T');
    std::filesystem::copy_file(folder + "/" + longest + ".tbl", folder + "/" + earlier + ".tbl");
    std::set<std::string> const files = entries(folder);
    EXPECT_EQ(files, (std::set<std::string>{".hidden", longest, longest + ".tbl", earlier + ".tbl"}));
    Ptr<Table> request = attributes(Str("Curves"), {}, Str(earlier));
    Ptr<Table> back;
    ASSERT_TRUE(on.load(request, back).ok());
    ASSERT_FALSE(back.isNull());
    // Both a name one byte over the limit and the 242-byte name are refused with the same message,
    // and the folder listing stays as it was.
    for (std::string const& longer : {longest + "T", earlier}) {
      EXPECT_EQ(save(on, back, attributes(Str("Curves"), {}, Str(longer), Str("Dravels"), true)).text.str(),
                "Table name '" + longer + "' is " + std::to_string(longer.size()) +
                    " bytes long: a save takes a name of at most " + std::to_string(longest.size()) + " bytes");
      EXPECT_EQ(entries(folder), files);
    }
    // A child stops here so it does not start children of its own.
    return;
  }
  // A throwaway child tries unshare first, so hosts that forbid it skip the test instead of
  // failing.
  pid_t const probe = ::fork();
  ASSERT_GE(probe, 0);
  // _exit ends the forked copy without running the test framework's exit handling.
  if (probe == 0) ::_exit(::unshare(CLONE_NEWUTS) == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(probe, &status, 0), probe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    GTEST_SKIP() << "A process may not take a host name of its own here (unshare(CLONE_NEWUTS) refused)";
  // readlink does not add a terminator; the zeroed buffer and the size - 1 limit keep one.
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  for (std::string const& host : {std::string("a"), std::string(64, 'h')}) {
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv(HostVariable, host.c_str(), 1);
      ::execl(self, self, "--gtest_filter=FolderArena.TheLongestNameSavesOnEveryHost", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Each child's exit status carries its own test result back to this process.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "on a host of a " << host.size() << "-byte name";
  }
}

// A save that the writer refuses leaves no folder it made: neither the genre's, the categories' and the hidden
// edition folder, nor the arena's own folders when the save made them, in an arena of each form.
TEST_F(FolderArena, ARefusedSaveLeavesNoFolderItMade) {
  Ptr<Table> loop = rates();
  // A table that contains itself makes each writer refuse the save after the save has begun.
  loop->at(size_t(2), 1) = Cell(loop);
  // The nested arena does not exist yet, so the save has to create root/new/arena before it is
  // refused.
  std::string const arena = root + "/new/arena";
  for (auto const& [protocol, revision] : {std::pair<char const*, int>{"PlainText", 2}, {"TaggedXML", 1}}) {
    for (std::string const& base : {root, arena}) {
      SCOPED_TRACE(std::string(protocol) + " in " + base);
      Stream on(Str("Test"), Str(base), Str(protocol), Str("Folder"), 1, revision);
      EXPECT_FALSE(
          save(on, loop, attributes(Str("Curves"), {"EUR", "Daily"}, Str("Rates"), Str("Dravels"), true)).ok());
      // Not even the "new" folder may remain, whichever protocol and arena form was used.
      EXPECT_TRUE(entries(root).empty());
    }
  }
  loop->at(size_t(2), 1) = Cell();
}

TEST_F(FolderArena, StrayEditionFilesDoNotRestartTheNumbering) {
  std::string folder = root + "/Curves/T";
  ASSERT_TRUE(Environment::createDirectory(Str(folder), true).ok());
  // Stray files: numbers 2 and 10 and a name that is not a number.
  for (char const* name : {"T.2.edt", "T.10.edt", "T.x.edt"}) writeBytes(folder + "/" + name, "kept");
  Stream on = stream();
  ASSERT_TRUE(save(on, rates("T"), attributes(Str("Curves"), {}, Str("T"), Str("Dravels"), true)).ok());
  // The next edition is the highest number plus one, 10 + 1 = 11: numbers are compared as numbers,
  // not as text, and T.x is skipped.
  EXPECT_TRUE(exists(folder + "/T.11.edt"));
  for (char const* name : {"T.2.edt", "T.10.edt", "T.x.edt"}) EXPECT_EQ(fileBytes(folder + "/" + name), "kept");
}

TEST_F(FolderArena, SynchronisedGenreNumbersEditions) {
  Stream on = stream();
  // The genre's own attribute object asks for audited, synchronised saves.
  Ptr<Table> genreObject = attributes(Str("Sync"), {}, Str("Sync"), Str("Attributes"), true);
  Ptr<Table> genre;
  persistenceOf(genreObject)->get(Str("Genre"), 1).get(genre).ignore();
  // Synchronised is set on the genre object's own Genre table, which is saved as Sync.att.
  genre->at(Str("Synchronised"), 1) = Cell(1.0);
  ASSERT_TRUE(save(on, makePtr<Table>(Str("Sync")), genreObject).ok());
  EXPECT_TRUE(exists(root + "/Sync/Sync.att"));

  ASSERT_TRUE(save(on, rates("T"), attributes(Str("Sync"), {"A"}, Str("T"))).ok());
  // The first save finds no edition and needs none given, so it writes edition 1.
  EXPECT_TRUE(exists(root + "/Sync/A/T/T.1.edt"));
  // Once an edition exists, a synchronised save must state which edition it follows.
  EXPECT_EQ(thrown([&] { save(on, rates("T"), attributes(Str("Sync"), {"A"}, Str("T"))).ignore(); }),
            "Unable to establish valid edition number");

  Ptr<Table> atFirst = attributes(Str("Sync"), {"A"}, Str("T"));
  // Stating the latest edition, 1, lets the save write edition 2.
  persistenceOf(atFirst)->at(Str("Edition"), 1) = Cell(1.0);
  ASSERT_TRUE(save(on, rates("T"), atFirst).ok());
  EXPECT_TRUE(exists(root + "/Sync/A/T/T.2.edt"));
  Ptr<Table> stale = attributes(Str("Sync"), {"A"}, Str("T"));
  persistenceOf(stale)->at(Str("Edition"), 1) = Cell(1.0);
  // Stating 1 again, when 2 is now the latest, is refused.
  EXPECT_EQ(thrown([&] { save(on, rates("T"), stale).ignore(); }), "Attempting to save edition 1 over 2");

  // The stored table carries its audit stamps.
  Ptr<Table> back;
  Ptr<Table> request = attributes(Str("Sync"), {"A"}, Str("T"));
  ASSERT_TRUE(on.load(request, back).ok());
  for (char const* field : {"Persistence/Edition", "Persistence/Last Saved", "Persistence/Updater"}) {
    Cell value;
    back->getAttribute(Str(field), value).ignore();
    EXPECT_FALSE(text(value).empty()) << field;
  }
}
