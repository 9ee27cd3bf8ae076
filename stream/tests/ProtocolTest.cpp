/*
 * Checks what the Protocol base class, DravelQuery's security methods and MemorySink answer when
 * nothing overrides them, the file suffix chosen for each object type, and the fixed strings
 * XMLProtocol builds its output from. Each refusal tested is an error status with code -1 and a
 * fixed text, which expectRefusal checks in one place.
 */
#include <gtest/gtest.h>

#include <istream>

#include "stream/DravelQuery.h"
#include "stream/Protocol.h"
#include "stream/Sink.h"
#include "stream/XMLProtocol.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"

using namespace VX;
using VX::testing::MemorySink;

namespace {

// Re-declares XMLProtocol's constants with using-declarations so the test can read them from
// outside the class.
struct XMLConstants : XMLProtocol {
  using XMLProtocol::Ampersand;
  using XMLProtocol::Apostrophe;
  using XMLProtocol::Encoding8859;
  using XMLProtocol::Escape;
  using XMLProtocol::EscapeTerminator;
  using XMLProtocol::GreaterThan;
  using XMLProtocol::LessThan;
  using XMLProtocol::Quote;
  using XMLProtocol::Space;
  using XMLProtocol::XMLDeclaration;
  using XMLProtocol::XMLEndDeclaration;
  using XMLProtocol::XMLStartDeclaration;
  using XMLProtocol::XMLVersion;
};

// Gives DravelQuery's four listing methods plain OK answers, so an instance can be made and the
// inherited getUsers and setUser can be called.
struct Query : DravelQuery {
  Status getGenres(Ptr<Table>&) override { return Status(); }
  Status getCategories(Str const&, std::vector<Str> const&, std::vector<Str> const&, Ptr<Table>&, Str const&) override {
    return Status();
  }
  Status getObjects(Ptr<Table const> const&, Str const&, Ptr<Table>&, Str const&) override { return Status(); }
  Status getEditions(Ptr<Table const> const&, Str const&, Ptr<Table>&) override { return Status(); }
};

void expectRefusal(Status const& status, char const* text) {
  EXPECT_EQ(status.state, Status::error) << text;
  EXPECT_EQ(status.code, -1) << text;
  EXPECT_EQ(status.text, Str(text));
}

}  // namespace

// Only the exact text Editions gives edt; case matters and a prefix is not enough, so editions,
// Edit and the empty type all fall back to tbl.
TEST(Protocol, FileSuffixByObjectType) {
  Protocol protocol;
  struct Case {
    char const* type;
    char const* suffix;
  } const cases[] = {{"Editions", "edt"}, {"editions", "tbl"},   {"Edit", "tbl"},
                     {"Dravels", "tbl"},  {"Attributes", "tbl"}, {"", "tbl"}};
  for (auto const& c : cases) EXPECT_EQ(protocol.getType(Str(c.type)), Str(c.suffix)) << c.type;
}

TEST(Protocol, Defaults) {
  Protocol protocol;
  EXPECT_TRUE(protocol.checkInterface(1));
  EXPECT_TRUE(protocol.name().empty());
  Ptr<Sink> sink(makePtr<MemorySink>());
  Ptr<Table> table(makePtr<Table>(Str("T")));
  Ptr<Table> result;
  EXPECT_TRUE(protocol.setAttributes(table).ok());
  EXPECT_TRUE(protocol.setProtocolStream(sink, table, table).ok());
  // The base accepts attributes and stream setup but refuses to read a protocol stream, and
  // properties leaves the result null.
  expectRefusal(protocol.getProtocolStream(sink, table, result, true), "Protocol::getProtocolStream - not overridden");
  expectRefusal(protocol.properties(result), "Not implemented");
  EXPECT_TRUE(result.isNull());
  EXPECT_TRUE(protocol.getQuery(sink, Str("Arena")).isNull());

  Query query;
  expectRefusal(query.getUsers(Str(), Str(), Str(), result), "Security model not implemented");
  expectRefusal(query.setUser(Str(), Str(), Str(), Str(), Str(), Str()), "Security model not implemented");

  MemorySink textSink;
  Ptr<Table const> constTable(table);
  expectRefusal(textSink.write(constTable, false), "Table write Not implemented");
  expectRefusal(textSink.read(Str("select"), result), "Not implemented");
  expectRefusal(textSink.read(result), "Not implemented");
  expectRefusal(textSink.execute(Str("proc"), constTable, result), "Not implemented");
  // MemorySink keeps neither genre nor categories: what is set here is not returned by the
  // getters.
  textSink.genre(Str("Prices"));
  EXPECT_TRUE(textSink.genre().empty());
  textSink.categories(table);
  EXPECT_TRUE(textSink.categories().isNull());
}

TEST(XMLProtocol, Constants) {
  EXPECT_EQ(XMLConstants::XMLDeclaration.str(), "<?xml version=\"1.0\"?>");
  EXPECT_EQ(XMLConstants::XMLDeclaration.size(), 21u);
  EXPECT_EQ(XMLConstants::XMLVersion.size(), 17u);
  EXPECT_EQ(XMLConstants::Encoding8859.str(), " encoding=\"ISO-8859-1\"");
  EXPECT_EQ(XMLConstants::Encoding8859.size(), 22u);
  // Joined in this order the pieces show that the entity names carry neither the leading escape
  // mark nor the terminator, so a caller wraps each name itself.
  Str const entities = XMLConstants::Escape + XMLConstants::Ampersand + XMLConstants::EscapeTerminator +
                       XMLConstants::LessThan + XMLConstants::GreaterThan + XMLConstants::Space +
                       XMLConstants::Apostrophe + XMLConstants::Quote;
  EXPECT_EQ(entities.str(), "&amp;ltgtspaposquot");
  XMLProtocol xml;
  EXPECT_TRUE(xml.checkInterface(1));
}
