// The plug-in as the system meets it: loaded by the environment on the first request to the protocol
// factory, answering its identity and properties, writing and reading through its own objects, and gone
// again when the inventory unloads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "environment/Environment.h"
#include "environment/Inventory.h"
#include "environment/testing/LoadedPlugins.h"
#include "include/LibraryFactory.h"
#include "plugins/protocols/taggedxml/tests/XmlTestTables.h"
#include "stream/Protocol.h"
#include "stream/SimpleXMLParser.h"
#include "stream/testing/MemorySink.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using VX::testing::MemorySink;
using VX::xmltest::text;

namespace {

// True while the plug-in file found under "TaggedXMLProtocol.1" is loaded into the process; the
// tests check it before and after each unload and create.
bool loaded() { return VX::testing::isLoaded(VX::testing::locatedPlugin("TaggedXMLProtocol.1")); }

// The items of the inventory's index key as texts.
std::vector<std::string> column(Ptr<Table> const& inventory, char const* key) {
  std::vector<std::string> out;
  Table const& read = *inventory;
  // Starts at item 1, skipping item 0, so position k of the vector is item k+1; columns read this
  // way line up position for position.
  for (std::size_t j = 1; j < read.items(); ++j) out.push_back(text(read.at(Str(key), j)).str());
  return out;
}

// The file of the module whose code made the object behind the pointer.
template <class T>
std::string maker(Ptr<T> const& object) {
  Dl_info info{};
  // The deleter in the object's block is code from the module that made the object, so dladdr
  // names that module's file; an empty string comes back when dladdr finds nothing.
  if (!dladdr(reinterpret_cast<void*>(object.block()->deleter()), &info)) return std::string();
  return info.dli_fname;
}

}  // namespace

TEST(TaggedXMLPlugin, LoadsOnDemandAndUnloads) {
  // Unloads first so the test starts with the plug-in absent whatever ran before; the status is
  // ignored because the plug-in may not be loaded yet.
  Inventory::unload(Str("TaggedXMLProtocol"), 1).ignore();
  ASSERT_FALSE(loaded());
  {
    // This first request to the factory is what loads the plug-in.
    Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(Str("TaggedXML"), 1);
    ASSERT_FALSE(protocol.isNull());
    EXPECT_TRUE(loaded());
    EXPECT_EQ(protocol->name(), Str("TaggedXML"));
    EXPECT_EQ(protocol->version(), 1.0);
    // "protocoldll" as the block's location shows the object was made inside the plug-in, not by
    // the caller.
    EXPECT_STREQ(protocol.block()->location(), "protocoldll");
    EXPECT_NE(maker(protocol).find("TaggedXMLProtocol.1"), std::string::npos) << maker(protocol);

    Ptr<Table> inventory;
    ASSERT_TRUE(Inventory::list(inventory).ok());
    std::vector<std::string> names = column(inventory, "Name");
    // entry equals names.size() when the name is missing, which the next assertion catches before
    // either column is indexed.
    std::size_t entry = std::find(names.begin(), names.end(), "TaggedXMLProtocol") - names.begin();
    ASSERT_LT(entry, names.size());
    EXPECT_EQ(column(inventory, "Revision")[entry], "1");
    EXPECT_EQ(column(inventory, "Build Date")[entry], "2020/11/18 19:32:42");
  }
  // Runs after the inner scope has dropped protocol and inventory, so nothing the plug-in made is
  // still held when it is unloaded.
  Inventory::unload(Str("TaggedXMLProtocol"), 1).ignore();
  EXPECT_FALSE(loaded());
  // The next request loads the file again.
  EXPECT_FALSE(LibraryFactory<Protocol>::create(Str("TaggedXML"), 1).isNull());
  EXPECT_TRUE(loaded());
}

TEST(TaggedXMLPlugin, NamesTheFolderEndPointAndTheFileSuffixes) {
  Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(Str("TaggedXML"), 1);
  ASSERT_FALSE(protocol.isNull());

  Ptr<Table> properties;
  ASSERT_TRUE(protocol->properties(properties).ok());
  EXPECT_EQ(properties->name(), Str("Protocol Properties"));
  Ptr<Table> endPoints;
  // The end-point names sit in a table nested in item 1 of the "EndPoints" index.
  ASSERT_TRUE(static_cast<Table const&>(*properties).at(Str("EndPoints"), 1).get(endPoints).ok());
  EXPECT_EQ(endPoints->name(), Str("EndPoints"));
  EXPECT_EQ(text(static_cast<Table const&>(*endPoints).at(Str("EndPoint"), 1)), Str("Folder"));
  // Two items: item 0 plus the single end point "Folder".
  EXPECT_EQ(endPoints->items(), 2u);

  // A table that already has "EndPoints" gets a further item.
  ASSERT_TRUE(protocol->properties(properties).ok());
  EXPECT_EQ(properties->indices(), 1u);
  // Three items, 0 to 2: the second call added an item under the existing "EndPoints" index rather
  // than a second index.
  EXPECT_EQ(properties->items(), 3u);

  // The match is case-sensitive: only "Editions" gives "edt"; "editions" and any other type fall
  // back to "tbl".
  EXPECT_EQ(protocol->getType(Str("Editions")), Str("edt"));
  EXPECT_EQ(protocol->getType(Str("editions")), Str("tbl"));
  EXPECT_EQ(protocol->getType(Str("Dravels")), Str("tbl"));
  Ptr<Sink> none;
  // This protocol hands out no listing query, so even a null sink is enough to ask.
  EXPECT_TRUE(protocol->getQuery(none, Str("Arena")).isNull());
}

TEST(TaggedXMLPlugin, WritesAndReadsThroughItsOwnObjects) {
  Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(Str("TaggedXML"), 1);
  ASSERT_FALSE(protocol.isNull());
  Ptr<Table> table = makePtr<Table>(Str("Rates"));
  table->at(Str("Tenor"), npos) = Cell(Str("1M"));
  // 0.30000000000000004 needs all 17 significant digits, so reading back the same double shows the
  // text form lost none of them.
  table->at(Str("Value"), npos) = Cell(0.30000000000000004);
  Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
  persistence->at(Str("Name"), npos) = Cell(Str("Rates"));

  Ptr<MemorySink> written = makePtr<MemorySink>();
  ASSERT_TRUE(protocol->setProtocolStream(written, persistence, table).ok());

  // A fresh sink over the written text, so the read goes through the same path a stored document
  // would.
  Ptr<MemorySink> sink = makePtr<MemorySink>(written->text);
  std::istream* in = nullptr;
  ASSERT_TRUE(sink->read(in).ok());
  std::string first;
  // Skips the first line, the XML declaration, so the parser starts at the root element.
  std::getline(*in, first);
  SimpleXMLParser detection(*in);
  Str root;
  Ptr<Table> rootAttributes;
  ASSERT_TRUE(detection.processElementName(root, rootAttributes));
  EXPECT_EQ(root, Str("Dravel"));
  EXPECT_EQ(text(static_cast<Table const&>(*rootAttributes).at(Str("Protocol"), 1)), Str("TaggedXML"));
  EXPECT_EQ(text(static_cast<Table const&>(*rootAttributes).at(Str("Revision"), 1)), Str("1"));

  Ptr<Table> back;
  ASSERT_TRUE(protocol->getProtocolStream(sink, persistence, back, true).ok());
  ASSERT_FALSE(back.isNull());
  EXPECT_STREQ(back.block()->location(), "protocoldll");  // a read table is the plug-in's
  double value = 0;
  ASSERT_TRUE(static_cast<Table const&>(*back).at(Str("Value"), 1).get(value).ok());
  EXPECT_EQ(value, 0.30000000000000004);
}
