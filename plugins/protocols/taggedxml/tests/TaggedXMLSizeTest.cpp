// Tagged-XML loads under a limit on the process's address space, in a program of their own: a small document
// claims no more memory than it can fill, and a load that does run out of memory answers an error status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/tests/XmlTestTables.h"
#include "stream/Stream.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"

using namespace VX;
using VX::testing::AddressLimit;
using VX::testing::sanitized;
using VX::xmltest::table;
namespace fs = std::filesystem;

namespace {

class TaggedXMLSize : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::path(std::getenv("VX_TEST_SANDBOX")) / "arena";
    fs::remove_all(root);
    fs::create_directories(root / "Market" / "Europe");
    // The plug-ins are loaded before any limit is set.
    write("Small", "<A>1</A>\n");
    Ptr<Table> small;
    Status status = load("Small", small);
    ASSERT_TRUE(status.ok()) << status.message(true);
  }

  // Writes a document holding the table block body under name.
  void write(char const* name, std::string const& body) const {
    std::ofstream out(root / "Market" / "Europe" / (std::string(name) + ".tbl"), std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<Dravel Protocol=\"TaggedXML\" Revision=\"1\" Copyright=\"x\">\n<Table Name=\""
        << name << "\">\n"
        << body << "</Table>\n</Dravel>\n";
  }

  Status load(char const* name, Ptr<Table>& result) const {
    Ptr<Table> categories = table("Categories");
    categories->at(Str("Categories"), npos) = Cell(Str("Europe"));
    Ptr<Table> query;
    EXPECT_TRUE(Stream::setupPersistenceAttributes(categories, query, Str("Curves"), Str("Market"), Str(name),
                                                   Str("Dravels"), -1, -1, false)
                    .ok());
    return Stream(Str("Test"), Str(root.string()), Str("TaggedXML"), Str("Folder"), 1, 1).load(query, result);
  }

  fs::path root;
};

}  // namespace

// One long index, then many short ones (an 819 KB document of 163 million places): the room planned from the long
// one is not given to every later one, whether the table is the document's own or nested in a cell of it.
TEST_F(TaggedXMLSize, AWideDocumentAfterALongIndexLoadsWithinTheRoomItsBytesCanFill) {
  std::size_t const rows = 4096, columns = 40000;
  std::string wide;
  for (std::size_t r = 0; r < rows; ++r) wide += "<A>" + std::to_string(r) + "</A>\n";
  for (std::size_t c = 0; c < columns; ++c) wide += "<C" + std::to_string(c) + ">1</C" + std::to_string(c) + ">\n";
  for (bool const nested : {false, true}) {
    write("Wide", nested ? "<Inner>\n<Table Name=\"Wide\">\n" + wide + "</Table>\n</Inner>\n" : wide);
    Ptr<Table> loaded;
    Status status;
    {
      AddressLimit limit(std::size_t(256) << 20);
      status = load("Wide", loaded);
    }
    ASSERT_TRUE(status.ok()) << status.message(true) << " nested " << nested;
    if (nested) {
      ASSERT_TRUE(static_cast<Table const&>(*loaded).at(Str("Inner"), 1).get(loaded).ok());
    }
    Table const& read = *loaded;
    EXPECT_EQ(read.indices(), columns + 1);
    EXPECT_EQ(read.items(), rows + 1);
    EXPECT_EQ(read.at(Str("A"), rows).text(), Str("4095"));
    EXPECT_EQ(read.at(Str("C39999"), 1).text(), Str("1"));
    EXPECT_EQ(read.at(Str("C39999"), 2).isA(), EmptyCell);
  }
}

// An "__Empty" element makes every index before the one it names, each costing what an index with cells costs: a
// document may make at most MaximumUnreadIndices of them beyond its key elements, and one asking for more is
// refused before they are made.
TEST_F(TaggedXMLSize, ASmallDocumentNamingAFarIndexLoadsInLittleMemory) {
  std::size_t const nearest = taggedxml::MaximumUnreadIndices;  // the table grows to one index more
  auto body = [](std::size_t index) {
    std::string const tag = "__Empty" + std::to_string(index);
    return "<" + tag + ">x</" + tag + ">\n";
  };
  write("Far", body(16000000));
  write("Near", body(nearest));
  Ptr<Table> far, near;
  Status farStatus, nearStatus;
  {
    AddressLimit limit(std::size_t(64) << 20);
    farStatus = load("Far", far);
    nearStatus = load("Near", near);
  }
  EXPECT_LT(fs::file_size(root / "Market" / "Europe" / "Far.tbl"), 1024u);
  EXPECT_NE(farStatus.text.str().find("Tagged XML grows table 'Far' by more empty-key indices than a reader accepts"),
            std::string::npos)
      << farStatus.message(true);
  ASSERT_TRUE(nearStatus.ok()) << nearStatus.message(true);
  Table const& read = *near;
  EXPECT_EQ(read.indices(), nearest + 1);
  EXPECT_EQ(read.at(nearest, 1).text(), Str("x"));
  EXPECT_EQ(read.at(nearest - 1, 0).isA(), EmptyCell);
}

// A read is bounded by what it builds, not by the places its tables span: an "__Empty" number's far index beside
// a long index, 26 billion places from 100,001 elements, loads in little memory.
TEST_F(TaggedXMLSize, AFarIndexBesideALongIndexLoadsWhateverPlacesItSpans) {
  std::string body = "<__Empty262000>x</__Empty262000>\n";
  for (std::size_t r = 0; r < 100000; ++r) body += "<A>1</A>\n";
  write("Ragged", body);
  Ptr<Table> ragged;
  Status status;
  {
    AddressLimit limit(std::size_t(64) << 20);
    status = load("Ragged", ragged);
  }
  ASSERT_TRUE(status.ok()) << status.message(true);
  EXPECT_EQ(ragged->indices(), 262002u);
  EXPECT_EQ(ragged->items(), 100001u);
  EXPECT_EQ(ragged->storage()->length(262000), 2u);
  EXPECT_EQ(static_cast<Table const&>(*ragged).at(Str("A"), 100000).text(), Str("1"));
}

// A document whose cells need more memory than the process may have: the load fails with the table named.
TEST_F(TaggedXMLSize, ALoadThatRunsOutOfMemoryAnswersAnErrorNamingTheTable) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  std::string body;
  for (std::size_t r = 0; r < 4000000; ++r) body += "<A>" + std::to_string(r % 1000) + "</A>\n";
  write("Huge", body);
  body = std::string();

  Ptr<Table> huge;
  Status status;
  {
    AddressLimit limit(std::size_t(24) << 20);
    status = load("Huge", huge);
  }
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.text, Str("Out of memory loading table 'Huge'"));

  // The stream serves on once memory is there again.
  Ptr<Table> small;
  status = load("Small", small);
  EXPECT_TRUE(status.ok()) << status.message(true);
}
