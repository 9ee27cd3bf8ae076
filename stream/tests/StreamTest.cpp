// The stream over an end point and protocols registered in process; the plug-in folder of this test is
// empty, so nothing but these is found.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "stream/Stream.h"
#include "table/Except.h"

using namespace VX;
using namespace VX::test;

namespace {

// What the recording end point was asked, in order, and what it answers.
struct Script {
  // Every call the recording end point receives, as text, appended by note; the tests compare it
  // with the expected order.
  std::vector<std::string> calls;
  Status open;  // answer of open(false); open(true) always refuses
  // The save and load answers; a load also hands back a fresh table named Loaded, but only when
  // its status is OK.
  Status save;
  Status load;
  // Close refuses by default, which lets the tests show that close's answer neither replaces a
  // save's failure nor spoils a successful load.
  Status close = refusal("Close failed");
  std::vector<Status> roles;  // answers of setUserRole, in order
  // The persistence table last handed to save or load, kept so a test can check it is the caller's
  // own table and not a copy.
  Ptr<Table> lastPersistence;
};
// One global shared by the fixture and every RecordingEndPoint the registered factory makes; SetUp
// resets it before each test.
Script script;

// End point that records each call through note and answers from script, letting the tests check
// what Stream asks of an end point and in which order.
class RecordingEndPoint : public EndPoint {
public:
  // Named Recorder like its registration and like the entry in the Simple protocol's list of end
  // points.
  RecordingEndPoint() : EndPoint(1) { name(Str("Recorder")); }

  Status checkArena() override { return note("checkArena"), Status(); }
  // Construction and the listing calls meet the refusing open(true); save meets open(false) and
  // its scripted answer.
  Status open(bool mustExist) override {
    note(mustExist ? "open(true)" : "open(false)");
    return mustExist ? refusal("No such arena yet") : script.open;
  }
  Status close() const override { return note("close"), script.close; }
  Status setRoot(Str const& arena, Str const& root) override {
    note("setRoot:" + arena.str() + "," + root.str());
    return EndPoint::setRoot(arena, root);
  }
  Status save(Ptr<Table>& persistence, Ptr<Table>&, Str const& type) const override {
    script.lastPersistence = persistence;
    return note("save:" + type.str()), script.save;
  }
  Status load(Ptr<Table>& persistence, Ptr<Table>& result, Str const& type) const override {
    script.lastPersistence = persistence;
    note("load:" + type.str());
    if (script.load.ok()) result = makePtr<Table>(Str("Loaded"));
    return script.load;
  }
  Status getGenres(Ptr<Table>&) const override { return note("getGenres"), Status(); }
  Status getCategories(Str const& genre, std::vector<Str> const& a, std::vector<Str> const& b, Ptr<Table>&,
                       Str const& type) const override {
    return note("getCategories:" + genre.str() + "," + std::to_string(a.size()) + "," + std::to_string(b.size()) + "," +
                type.str()),
           Status();
  }
  // Records the query's Genre item; the expected calls show it is the genre name, so Stream passes
  // the Genre sub-table of the persistence tree here.
  Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>&, Str const& filter) const override {
    return note("getObjects:" + text(query->at(Str("Genre"), 1)).str() + "," + type.str() + "," + filter.str()),
           Status();
  }
  Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>&) const override {
    return note("getEditions:" + text(query->at(Str("Genre"), 1)).str() + "," + name.str()), Status();
  }
  // Fills schema and edition so the test can see Stream hand back the end point's values.
  Status canValidate(Ptr<Table>&, Ptr<Table>&, Str&, Str&, Str& schema, int& edition) override {
    schema = Str("Schema");
    edition = 3;
    return note("canValidate"), Status();
  }
  Status getUsers(Str const& a, Str const& b, Str const& c, Ptr<Table>&) override {
    return note("getUsers:" + a.str() + "," + b.str() + "," + c.str()), Status();
  }
  Status setUserRole(Str const& user, Str const& genre, Str const& category, Str const& role, Str const& action,
                     Str const& prior) override {
    note("setUserRole:" + user.str() + "," + genre.str() + "," + category.str() + "," + role.str() + "," +
         action.str() + "," + prior.str());
    // Counts the setUserRole calls recorded so far, this one included, and answers roles[count -
    // 1]; once the count passes the scripted answers, or with none scripted, it answers OK. For
    // example, the second call with two answers scripted gets roles[1].
    std::size_t call = 0;
    for (auto const& c : script.calls) call += c.rfind("setUserRole:", 0) == 0;
    return call <= script.roles.size() ? script.roles[call - 1] : Status();
  }

private:
  // Static so the const overrides can record too; it writes only to the global script.
  static void note(std::string const& call) { script.calls.push_back(call); }
};

class StreamTest : public ::testing::Test {
protected:
  // A fresh Script gives open, save and load OK answers and close its refusal, so no test sees
  // another's calls or answers.
  void SetUp() override { script = Script(); }

  // Revision 1 is the one the registrations below provide; asking for 9 reaches the factory's
  // failure.
  Stream make(char const* protocol = "Simple", int revision = 1) {
    return Stream(Str("Arena"), Str("/root"), Str(protocol), Str("Recorder"), 1, revision);
  }
  static std::vector<std::string> calls() { return script.calls; }

  // Simple lists Recorder among its end points and Elsewhere does not, which is what makes a
  // stream with Elsewhere fail to construct.
  Registered<EndPoint> recorder{"Recorder", 1, [] { return Ptr<EndPoint>(makePtr<RecordingEndPoint>()); }};
  Registered<Protocol> simple{"Simple", 1, [] { return listing("Simple", {"Other", "Recorder"}); }};
  Registered<Protocol> elsewhere{"Elsewhere", 1, [] { return listing("Elsewhere", {"Other"}); }};
};

// Runs a construction that must throw and returns the report text, after checking the failure is
// an error with code -1 from stream; returns constructed when nothing is thrown.
std::string constructionFailure(std::function<Stream()> const& make) {
  try {
    make();
  } catch (Except const& e) {
    EXPECT_EQ(e.report.state, Status::error);
    EXPECT_EQ(e.report.code, -1);
    EXPECT_EQ(e.report.file, Str("stream"));
    return e.report.text.str();
  }
  return "constructed";
}

// Builds the attribute tree for Prices, category Daily, name Today in class Class, without
// revision or audit; an edition of -1 adds no Edition entry, while a given edition stores the type
// as Editions.
Ptr<Table> attributeTree(char const* type = "Dravels", int edition = -1) {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("Categories"), npos) = Cell(Str("Daily"));
  Ptr<Table> attributes;
  EXPECT_TRUE(Stream::setupPersistenceAttributes(categories, attributes, Str("Class"), Str("Prices"), Str("Today"),
                                                 Str(type), -1, edition, false)
                  .ok());
  return attributes;
}

}  // namespace

TEST_F(StreamTest, ConstructionBindsEndPointAndProtocol) {
  Stream stream = make();
  // open(true) refused, and the stream was made all the same.
  EXPECT_EQ(calls(), (std::vector<std::string>{"setRoot:Arena,/root", "open(true)"}));
  // check succeeds on the recorder even though the arena was never opened.
  EXPECT_TRUE(stream.check().ok());

  EXPECT_EQ(constructionFailure([this] { return make("Elsewhere"); }),
            "Protocol Elsewhere not supported by EndPoint Recorder");
  // Protocol names are matched with case, so simple is not Simple.
  EXPECT_EQ(constructionFailure([this] { return make("simple"); }),
            "Protocol simple not supported by EndPoint Recorder");
  std::string noEndPoint =
      constructionFailure([] { return Stream(Str("Arena"), Str("/root"), Str("Simple"), Str("Nowhere"), 1, 1); });
  // rfind with position 0 tests only for a prefix, since the loader's message goes on after it.
  EXPECT_EQ(noEndPoint.rfind("Unable to create EndPoint Failed to load library : NowhereEndPoint", 0), 0u)
      << noEndPoint;
  // A listed protocol whose revision has no plug-in fails in the factory.
  std::string noRevision = constructionFailure([this] { return make("Simple", 9); });
  EXPECT_EQ(noRevision.rfind("Unable to set Protocol Failed to load library : SimpleProtocol", 0), 0u) << noRevision;
}

TEST_F(StreamTest, SaveChecksItsArgumentsFirst) {
  Stream stream = make();
  script.calls.clear();
  Ptr<Table> data = makePtr<Table>(Str("Prices"));
  Ptr<Table> none;
  // Both checks run before the end point is touched, null data first, then missing attributes.
  Status status = stream.save(none, none);
  EXPECT_EQ(status.text, Str("Missing Table to save"));
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(stream.save(data, none).text, Str("No attributes specified"));
  EXPECT_TRUE(calls().empty());

  // A failing open, or a mere warning, stops the save before the end point saves or closes.
  for (Status opened :
       {refusal("Cannot make folder"), Status(Str("Odd folder"), Status::warning, 0), Status(Str(), Status::OK, 3)}) {
    script.calls.clear();
    script.open = opened;
    Status result = stream.save(data, attributeTree());
    // Each answer shown stops the save, even an OK state with code 3, and the stream returns
    // open's status unchanged.
    EXPECT_EQ(result.state, opened.state);
    EXPECT_EQ(result.code, opened.code);
    EXPECT_EQ(calls(), std::vector<std::string>{"open(false)"});
  }

  script.open = Status();
  Ptr<Table> noPersistence = makePtr<Table>(Str("Attributes"));
  // Attributes without a Persistence entry throw rather than return a status.
  EXPECT_THROW(stream.save(data, noPersistence), Except);
}

TEST_F(StreamTest, SaveAndLoadTakeTheTypeFromThePersistenceTable) {
  Stream stream = make();
  Ptr<Table> data = makePtr<Table>(Str("Prices"));
  Ptr<Table> attributes = attributeTree();
  Ptr<Table> persistence = persistenceOf(attributes);
  // Setting Type to Attributes in the persistence table is what reaches the end point as the save
  // type.
  persistence->at(Str("Type"), 1) = Cell(Str("Attributes"));
  script.calls.clear();
  script.save = refusal("Disk full");
  EXPECT_EQ(stream.save(data, attributes).text, Str("Disk full"));  // close's refusal does not replace it
  EXPECT_EQ(calls(), (std::vector<std::string>{"open(false)", "save:Attributes", "close"}));
  EXPECT_TRUE(script.lastPersistence.get() == persistence.get());

  // No type at all: "Dravels", and the tree gains an empty "Type".
  Ptr<Table> untyped = makePtr<Table>(Str("Attributes"));
  Ptr<Table> bare = makePtr<Table>(Str("Persistence"));
  untyped->at(Str("Persistence"), 1) = Cell(bare);
  script.calls.clear();
  script.save = Status();
  EXPECT_TRUE(stream.save(data, untyped).ok());
  EXPECT_EQ(calls(), (std::vector<std::string>{"open(false)", "save:Dravels", "close"}));
  EXPECT_TRUE(hasKey(bare, "Type"));
  EXPECT_TRUE(item(bare, "Type").empty());

  // A load never opens; a failure goes to log VX at level 6.
  Ptr<Table> untypedLoad = makePtr<Table>(Str("Attributes"));
  Ptr<Table> bareLoad = makePtr<Table>(Str("Persistence"));
  untypedLoad->at(Str("Persistence"), 1) = Cell(bareLoad);
  script.calls.clear();
  script.load = refusal("No such table Today");
  Ptr<Table> result;
  {
    LogCapture log("VX", 6);
    EXPECT_EQ(stream.load(untypedLoad, result).text, Str("No such table Today"));
    EXPECT_EQ(log.count("VX-Level 6: No such table Today"), 1) << log.text();
  }
  // The failed load still calls close.
  EXPECT_EQ(calls(), (std::vector<std::string>{"load:Dravels", "close"}));
  EXPECT_TRUE(hasKey(bareLoad, "Type"));
  EXPECT_TRUE(result.isNull());

  script.load = Status();
  {
    LogCapture log("VX", 6);
    // Close is still scripted to refuse here, yet the load reports OK and logs nothing.
    ASSERT_TRUE(stream.load(attributes, result).ok());
    EXPECT_EQ(log.text(), "");
  }
  EXPECT_EQ(result->name(), Str("Loaded"));

  // A load without persistence attributes leaves an empty entry behind.
  Ptr<Table> empty = makePtr<Table>(Str("Attributes"));
  EXPECT_THROW(stream.load(empty, result), Except);
  EXPECT_TRUE(hasKey(empty, "Persistence"));
  Ptr<Table> none;
  EXPECT_THROW(stream.load(none, result), Except);
}

TEST_F(StreamTest, PersistenceAttributeTree) {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  Ptr<Table> attributes;
  // Arguments run categories, output tree, class, genre, name, type, revision, edition, audit;
  // revision 2, edition 3 and audit true appear below as Revision 2, Edition 3 and Audit 1, and
  // the given edition stores the type as Editions though Dravels was passed.
  ASSERT_TRUE(Stream::setupPersistenceAttributes(categories, attributes, Str("Curves"), Str("Prices"), Str("123"),
                                                 Str("Dravels"), 2, 3, true)
                  .ok());
  EXPECT_EQ(attributes->name(), Str("Attributes"));
  Ptr<Table> persistence = persistenceOf(attributes);
  EXPECT_EQ(persistence->name(), Str("Persistence"));
  EXPECT_EQ(item(persistence, "Name").isA(), StringCell);  // a name that reads as a number is still a name
  EXPECT_EQ(text(item(persistence, "Name")), Str("123"));
  EXPECT_EQ(text(item(persistence, "Edition")), Str("3"));
  EXPECT_EQ(text(item(persistence, "Type")), Str("Editions"));
  // Entries in the order of the tree.
  EXPECT_EQ(text(persistence->at(0, 0)), Str("Name"));
  EXPECT_EQ(text(persistence->at(1, 0)), Str("Edition"));
  EXPECT_EQ(text(persistence->at(2, 0)), Str("Type"));
  EXPECT_EQ(text(persistence->at(3, 0)), Str("Genre"));
  Ptr<Table> genre;
  ASSERT_TRUE(item(persistence, "Genre").get(genre).ok());
  EXPECT_EQ(genre->name(), Str("Genre"));
  EXPECT_EQ(text(item(genre, "Class")), Str("Curves"));
  EXPECT_EQ(text(item(genre, "Genre")), Str("Prices"));
  EXPECT_EQ(text(item(genre, "Audit")), Str("1"));
  EXPECT_EQ(text(item(genre, "Revision")), Str("2"));
  Ptr<Table> shared;
  ASSERT_TRUE(item(genre, "Categories").get(shared).ok());
  // The Genre table holds the caller's categories table itself, not a copy.
  EXPECT_TRUE(shared.get() == categories.get());

  // Rebuilt over the same attribute table: a new persistence table, no edition, no revision, no audit.
  ASSERT_TRUE(Stream::setupPersistenceAttributes(categories, attributes, Str("Curves"), Str("Prices"), Str("Today"),
                                                 Str("Dravels"), -1, -1, false)
                  .ok());
  Ptr<Table> rebuilt = persistenceOf(attributes);
  EXPECT_FALSE(rebuilt.get() == persistence.get());
  // The rebuild replaces the Persistence entry, so the attribute table still has a single key.
  EXPECT_EQ(attributes->indices(), 1u);
  EXPECT_FALSE(hasKey(rebuilt, "Edition"));
  EXPECT_EQ(text(item(rebuilt, "Type")), Str("Dravels"));
  ASSERT_TRUE(item(rebuilt, "Genre").get(genre).ok());
  EXPECT_FALSE(hasKey(genre, "Revision"));
  EXPECT_FALSE(hasKey(genre, "Audit"));

  Ptr<Table> untouched;
  Status refused = Stream::setupPersistenceAttributes(Ptr<Table>(), untouched, Str("C"), Str("G"), Str("N"),
                                                      Str("Dravels"), -1, -1, false);
  EXPECT_EQ(refused.text, Str("Categories not specified"));
  EXPECT_TRUE(untouched.isNull());
}

TEST_F(StreamTest, ListObjectsOrEditions) {
  Stream stream = make();
  struct Case {
    char const* type;
    char const* call;
  } const cases[] = {
      {"Ed", "getEditions:Prices,Today"},    {"Editions", "getEditions:Prices,Today"},
      {"ed", "getObjects:Prices,ed,"},       {"Dravels", "getObjects:Prices,Dravels,"},
      {"", "getObjects:Prices,Attributes,"},  // from the persistence table
  };
  // Given types Ed and Editions go to getEditions, lower-case ed does not, and an empty type falls
  // back to the Type in the persistence tree, here Attributes; the filter reaches the end point
  // empty.
  for (auto const& c : cases) {
    Ptr<Table> attributes = attributeTree("Attributes");
    script.calls.clear();
    Ptr<Table> result;
    ASSERT_TRUE(stream.listObjects(Str(), {}, {}, attributes, result, Str(c.type)).ok());
    EXPECT_EQ(calls(), std::vector<std::string>{c.call}) << c.type;
  }
  // An edition tree lists editions when no type is given; a genre argument rewrites the shared genre table.
  Ptr<Table> editions = attributeTree("Dravels", 4);
  script.calls.clear();
  Ptr<Table> result;
  ASSERT_TRUE(stream.listObjects(Str("Curves"), {}, {}, editions, result, Str()).ok());
  EXPECT_EQ(calls(), std::vector<std::string>{"getEditions:Curves,Today"});
  // The genre argument is written into the tree's own Genre table, so the caller sees the change
  // afterwards.
  EXPECT_EQ(text(persistenceOf(editions)->atXPath(Str("Genre/Genre"), Cell(), '/')), Str("Curves"));

  Ptr<Table> empty = makePtr<Table>(Str("Attributes"));
  // A tree without Persistence yields a status, but a Persistence table without Genre throws.
  EXPECT_EQ(stream.listObjects(Str(), {}, {}, empty, result, Str()).text, Str("Persistence attributes not found"));
  Ptr<Table> noGenre = makePtr<Table>(Str("Attributes"));
  noGenre->at(Str("Persistence"), 1) = Cell(makePtr<Table>(Str("Persistence")));
  EXPECT_THROW(stream.listObjects(Str(), {}, {}, noGenre, result, Str()), Except);
}

TEST_F(StreamTest, UserRolesApplyEveryRow) {
  Stream stream = make();
  Ptr<Table> roles = makePtr<Table>(Str("Roles"));
  Status starting = stream.setUserRole(Str("ann"), Str("Prices"), Str("Daily"), roles);
  // A roles table with no rows is refused with this text.
  EXPECT_EQ(starting.text, Str("Unable to establish EndPoint Characteristics"));

  roles->at(Str("Role"), npos) = Cell(Str("Reader"));
  roles->at(Str("Role"), npos) = Cell(Str("Writer"));
  roles->at(Str("Action"), npos) = Cell(Str("Grant"));
  roles->at(Str("Action"), npos) = Cell(Str("Revoke"));
  // Only the second row has a prior role, so the first row is sent with an empty one.
  roles->at(Str("Prior Role"), 2) = Cell(Str("Reader"));
  script.calls.clear();
  script.roles = {refusal("No such role Reader"), Status()};
  // The first row's refusal is returned, yet the second row is still sent to the end point.
  EXPECT_EQ(stream.setUserRole(Str("ann"), Str("Prices"), Str("Daily"), roles).text, Str("No such role Reader"));
  EXPECT_EQ(calls(), (std::vector<std::string>{"setUserRole:ann,Prices,Daily,Reader,Grant,",
                                               "setUserRole:ann,Prices,Daily,Writer,Revoke,Reader"}));
  script.roles = {Status(), Status()};
  // The calls were not cleared, so these are the third and fourth setUserRole calls and both get
  // the default OK.
  EXPECT_TRUE(stream.setUserRole(Str("ann"), Str("Prices"), Str("Daily"), roles).ok());
}

TEST_F(StreamTest, ForwardsListingsAndArenaProperties) {
  Stream stream = make();
  script.calls.clear();
  Ptr<Table> result;
  EXPECT_TRUE(stream.listGenres(result).ok());
  EXPECT_TRUE(stream.listCategories(Str("Prices"), {Str("a")}, {}, result, Str("Dravels")).ok());
  EXPECT_TRUE(stream.listArenaUsers(Str("Prices"), Str("Daily"), Str("Reader"), result).ok());
  Ptr<Table> attributes;
  Str arena, genreClass, schema;
  int edition = -1;
  EXPECT_TRUE(stream.canValidate(attributes, result, arena, genreClass, schema, edition).ok());
  EXPECT_EQ(schema, Str("Schema"));
  EXPECT_EQ(edition, 3);
  // A single open(true) precedes the forwarded calls and its refusal stops none of them;
  // listCategories' two lists appear in this record as sizes 1 and 0.
  EXPECT_EQ(calls(), (std::vector<std::string>{"open(true)", "getGenres", "getCategories:Prices,1,0,Dravels",
                                               "getUsers:Prices,Daily,Reader", "canValidate"}));

  Ptr<Table> properties;
  ASSERT_TRUE(stream.arenaProperties(properties).ok());
  EXPECT_EQ(properties->name(), Str("Arena Properties"));
  Ptr<Table> classes;
  ASSERT_TRUE(item(properties, "Protocol Classes").get(classes).ok());
  EXPECT_EQ(text(item(classes, "Protocols")), Str("Simple"));

  // Copies share the end point.
  Stream copy(stream);
  script.calls.clear();
  // check forwards to the end point's checkArena.
  EXPECT_TRUE(copy.check().ok());
  EXPECT_EQ(calls(), std::vector<std::string>{"checkArena"});
}

TEST_F(StreamTest, ResetForgetsEveryEndPointVendor) {
  make();
  // After reset this fixture's Recorder registration is no longer found, so a stream over it
  // cannot be made.
  Stream::reset();
  std::string failure = constructionFailure([this] { return make(); });
  EXPECT_EQ(failure.rfind("Unable to create EndPoint ", 0), 0u) << failure;
}
