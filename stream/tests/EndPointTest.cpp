// The end point base with protocols registered in process; the plug-in folder of this test is empty.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "stream/testing/MemorySink.h"
#include "table/Except.h"

using namespace VX;
using namespace VX::test;

namespace {

// Every default refusal carries the error state and code -1, unlike setWriteProtocol's refusal,
// which has code 0.
void expectRefusal(Status const& status, char const* message) {
  EXPECT_EQ(status.text, Str(message));
  EXPECT_EQ(status.state, Status::error) << message;
  EXPECT_EQ(status.code, -1) << message;
}

// Reads items 1 up to the table's item count under "Protocols"; item 0 is skipped.
std::vector<std::string> protocolNames(Ptr<Table> const& table) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < table->items(); ++i) names.push_back(text(item(table, "Protocols", i)).str());
  return names;
}

}  // namespace

// The cases run in array order on one end point; none of them creates the result table.
TEST(EndPoint, DefaultsRefuse) {
  OpenEndPoint endPoint;
  Ptr<Table> table;
  Ptr<Table const> query;
  Str a, b, c;
  int n = 0;
  std::vector<Str> none;
  struct Case {
    Status status;
    char const* message;
  } const cases[] = {
      {endPoint.checkArena(), "Arena not accessible"},
      {endPoint.open(true), "Open Not Supported"},
      {endPoint.close(), "Close Not Supported"},
      {endPoint.save(table, table, Str("Dravels")), "Save Not Supported"},
      {endPoint.load(table, table, Str("Dravels")), "Load Not Supported"},
      {endPoint.getGenres(table), "EndPoint::getGenres - Not implemented"},
      {endPoint.getCategories(Str(), none, none, table, Str()), "EndPoint::getCategories - Not implemented"},
      {endPoint.getObjects(query, Str(), table, Str()), "EndPoint::getObjects - Not implemented"},
      {endPoint.getEditions(query, Str(), table), "EndPoint::getEditions - Not implemented"},
      {endPoint.canValidate(table, table, a, b, c, n), "Not implemented"},
      {endPoint.getUsers(Str(), Str(), Str(), table), "getUsers not implemented"},
      {endPoint.setUserRole(Str(), Str(), Str(), Str(), Str(), Str()), "setUser not implemented"},
      {endPoint.getLatestEdition(Str(), Str(), Ptr<Protocol>(), n), "getLatestEdition not implemented"},
  };
  for (auto const& c : cases) expectRefusal(c.status, c.message);
  EXPECT_TRUE(table.isNull());

  // A refused getLatestEdition leaves the caller's edition (7) untouched.
  int edition = 7;
  endPoint.getLatestEdition(Str("folder"), Str("name"), Ptr<Protocol>(), edition).ignore();
  EXPECT_EQ(edition, 7);
  EXPECT_TRUE(endPoint.genreAttributesLocation().empty());

  EXPECT_TRUE(endPoint.setRoot(Str("Arena"), Str("/data/root")).ok());
  EXPECT_EQ(endPoint.root(), Str("/data/root"));
  EXPECT_EQ(endPoint.arena(), Str("Arena"));
}

TEST(EndPoint, ProtocolsListsThoseThatNameTheEndPoint) {
  // Each vendor stays registered only for this test's scope. Elsewhere names "open" in lower case,
  // which does not match the end point "Open", so it is not listed. Refuser falls back to the base
  // properties and Thrower throws from its factory; both are left out. Plain is listed despite its
  // revision of -1.
  Registered<Protocol> twice("Twice", 1, [] { return listing("Twice", {"Open", "Other", "Open"}); });
  Registered<Protocol> elsewhere("Elsewhere", 2, [] { return listing("Elsewhere", {"Other", "open"}); });
  Registered<Protocol> refuser("Refuser", 1, [] { return listing("Refuser", {"Open"}, true); });
  Registered<Protocol> thrower("Thrower", 1, []() -> Ptr<Protocol> { VX_THROW("cannot make a Thrower"); });
  Registered<Protocol> plain("Plain", -1, [] { return listing("Plain", {"Open"}); });

  // Level 5 makes the failure of Thrower reach the captured stream, where it is counted once.
  LogCapture log("VX", 5);
  OpenEndPoint endPoint;
  Ptr<Table> result;
  ASSERT_TRUE(endPoint.protocols(result).ok());
  ASSERT_FALSE(result.isNull());
  EXPECT_EQ(result->name(), Str("Protocol Classes"));
  // Listed once per mention, in key order; a refusing or failing protocol is left out.
  EXPECT_EQ(protocolNames(result), (std::vector<std::string>{"Plain", "Twice", "Twice"}));
  EXPECT_EQ(log.count("cannot make a Thrower"), 1);

  // A table that is given is filled, not replaced.
  Ptr<Table> given = makePtr<Table>(Str("Mine"));
  ASSERT_TRUE(endPoint.protocols(given).ok());
  EXPECT_EQ(given->name(), Str("Mine"));
  EXPECT_EQ(protocolNames(given).size(), 3u);
}

TEST(EndPoint, WriteProtocolMustNameTheEndPoint) {
  Registered<Protocol> twice("Twice", 1, [] { return listing("Twice", {"Open"}); });
  Registered<Protocol> elsewhere("Elsewhere", 1, [] { return listing("Elsewhere", {"Other"}); });
  OpenEndPoint endPoint;

  // Elsewhere is registered but does not name "Open", so it is refused with code 0 and no write
  // protocol is set.
  Status refused = endPoint.setWriteProtocol(Str("Elsewhere"), 1);
  EXPECT_EQ(refused.text, Str("Protocol Elsewhere not supported by EndPoint Open"));
  EXPECT_EQ(refused.state, Status::error);
  EXPECT_EQ(refused.code, 0);
  EXPECT_TRUE(endPoint.getWriteProtocol().isNull());
  // The protocol name is matched case by case: "twice" is not "Twice".
  EXPECT_EQ(endPoint.isValidProtocol(Str("twice"), 1).text, Str("Protocol twice not supported by EndPoint Open"));

  ASSERT_TRUE(endPoint.setWriteProtocol(Str("Twice"), 1).ok());
  ASSERT_FALSE(endPoint.getWriteProtocol().isNull());
  EXPECT_EQ(endPoint.getWriteProtocol()->name(), Str("Twice"));
  EXPECT_EQ(endPoint.getWriteProtocol()->version(), 1.0);

  // The revision is not part of the check: an absent revision fails in the factory.
  EXPECT_TRUE(endPoint.isValidProtocol(Str("Twice"), 9).ok());
  // Revision 9 is not registered, so the factory throws, and the write protocol set before
  // (version 1) stays.
  EXPECT_THROW(endPoint.setWriteProtocol(Str("Twice"), 9), Except);
  EXPECT_EQ(endPoint.getWriteProtocol()->version(), 1.0);
}

// With no protocol registered, every name is refused.
TEST(EndPoint, NoProtocolAtAllRefusesEveryName) {
  OpenEndPoint endPoint;
  EXPECT_EQ(endPoint.setWriteProtocol(Str("PlainText"), 2).text,
            Str("Protocol PlainText not supported by EndPoint Open"));
}

// Each call appends a new "Protocol Classes" table as the next item rather than replacing the
// first.
TEST(EndPoint, AttributesGrowOneItemPerCall) {
  Registered<Protocol> twice("Twice", 1, [] { return listing("Twice", {"Open"}); });
  OpenEndPoint endPoint;
  Ptr<Table> attributes = makePtr<Table>(Str("Arena Properties"));
  ASSERT_TRUE(endPoint.getAttributes(attributes).ok());
  ASSERT_TRUE(endPoint.getAttributes(attributes).ok());
  Ptr<Table> first, second;
  ASSERT_TRUE(item(attributes, "Protocol Classes", 1).get(first).ok());
  ASSERT_TRUE(item(attributes, "Protocol Classes", 2).get(second).ok());
  EXPECT_FALSE(first.get() == second.get());
  EXPECT_EQ(first->name(), Str("Protocol Classes"));
  EXPECT_EQ(protocolNames(second), std::vector<std::string>{"Twice"});
}

TEST(EndPoint, ReadProtocolIsTheWriteProtocol) {
  Registered<Protocol> twice("Twice", 1, [] { return listing("Twice", {"Open"}); });
  OpenEndPoint endPoint;
  Ptr<Sink> sink(makePtr<VX::testing::MemorySink>());
  Ptr<Sink> noSink;
  Ptr<Protocol const> protocol = listing("Stale", {});
  // Before any write protocol is set, the read protocol comes back null even with a sink, and the
  // stale pointer passed in is cleared.
  ASSERT_TRUE(endPoint.getReadProtocol(sink, protocol).ok());
  EXPECT_TRUE(protocol.isNull());

  ASSERT_TRUE(endPoint.setWriteProtocol(Str("Twice"), 1).ok());
  // Once set, the read protocol is that very write protocol object, with or without a sink.
  ASSERT_TRUE(endPoint.getReadProtocol(noSink, protocol).ok());
  EXPECT_TRUE(protocol.get() == endPoint.getWriteProtocol().get());
  ASSERT_TRUE(endPoint.getReadProtocol(sink, protocol).ok());
  EXPECT_TRUE(protocol.get() == endPoint.getWriteProtocol().get());

  // A copy shares the write protocol.
  OpenEndPoint copy(endPoint);
  EXPECT_TRUE(copy.getWriteProtocol().get() == endPoint.getWriteProtocol().get());

  Ptr<Protocol const> made;
  // getProtocol makes a new object each time instead of handing out the write protocol. An
  // unregistered name throws.
  ASSERT_TRUE(endPoint.getProtocol(Str("Twice"), 1, made).ok());
  EXPECT_FALSE(made.get() == endPoint.getWriteProtocol().get());
  EXPECT_THROW(endPoint.getProtocol(Str("Absent"), 1, made), Except);
}
