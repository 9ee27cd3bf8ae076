// The tagged-XML writer and reader over a sink in memory: the exact document text, the persistence merge,
// refusals before anything is written, round trips and malformed or truncated documents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "plugins/protocols/taggedxml/tests/XmlTestTables.h"
#include "stream/SimpleXMLParser.h"
#include "stream/testing/MemorySink.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableWalk.h"
#include "table/testing/TablelessCell.h"
#include "table/tests/SharedTables.h"

using namespace VX;
using VX::testing::MemorySink;
using VX::xmltest::at;
using VX::xmltest::table;
using VX::xmltest::text;

namespace {

Ptr<Table> nested(Cell const& cell) {
  Ptr<Table> out;
  cell.get(out).ignore();
  return out;
}

double number(Cell const& cell) {
  double out = std::numeric_limits<double>::quiet_NaN();
  cell.get(out).ignore();
  return out;
}

// The example table: Tenor 1M and 3M, Value 0.5, Curve a nested table Shape whose Points holds 1.
Ptr<Table> rates() {
  Ptr<Table> shape = table("Shape");
  shape->at(Str("Points"), npos) = Cell(1.0);
  Ptr<Table> t = table("Rates");
  t->at(Str("Tenor"), npos) = Cell(Str("1M"));
  t->at(Str("Tenor"), npos) = Cell(Str("3M"));
  t->at(Str("Value"), npos) = Cell(0.5);
  t->at(Str("Curve"), npos) = Cell(shape);
  return t;
}

// A persistence table as a stream builds it: name, type and the genre with its categories.
Ptr<Table> persistence(char const* name) {
  Ptr<Table> categories = table("Categories");
  categories->at(Str("Categories"), npos) = Cell(Str("Europe"));
  Ptr<Table> genre = table("Genre");
  genre->at(Str("Class"), npos) = Cell(Str("Curves"));
  genre->at(Str("Genre"), npos) = Cell(Str("Market"));
  genre->at(Str("Categories"), npos) = Cell(categories);
  Ptr<Table> p = table("Persistence");
  p->at(Str("Name"), npos) = Cell(Str(name));
  p->at(Str("Type"), npos) = Cell(Str("Dravels"));
  p->at(Str("Genre"), npos) = Cell(genre);
  return p;
}

std::string golden(char const* name) {
  std::ifstream in(std::string(TAGGEDXML_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Saved {
  Status status;
  std::string text;
};

Saved save(Ptr<Table> t, Ptr<Table> const& p) {
  TaggedXMLProtocol protocol;
  Ptr<MemorySink> sink = makePtr<MemorySink>();
  Status status = protocol.setProtocolStream(sink, p, t);
  return {status, sink->text};
}

std::string block(Ptr<Table> const& t) {
  TaggedXMLProtocol protocol;
  Ptr<MemorySink> sink = makePtr<MemorySink>();
  EXPECT_TRUE(protocol.setData(sink, t).ok());
  return sink->text;
}

// Reads a document as the end point does: its first line and the root start tag are read by the
// detection, then the protocol reads on from the same stream.
Status load(std::string const& document, Ptr<Table>& result) {
  Ptr<MemorySink> sink = makePtr<MemorySink>(document);
  std::istream* in = nullptr;
  EXPECT_TRUE(sink->read(in).ok());
  std::string first;
  std::getline(*in, first);
  if (SimpleXMLParser::isXML(Str(first))) {
    SimpleXMLParser detection(*in);
    Str root;
    Ptr<Table> attributes;
    detection.processElementName(root, attributes);
  }
  TaggedXMLProtocol protocol;
  return protocol.getProtocolStream(sink, Ptr<Table>(), result, true);
}

// A document around one table block.
std::string document(std::string const& body) {
  return "<?xml version=\"1.0\"?>\n<Dravel Protocol=\"TaggedXML\" Revision=\"1\" Copyright=\"x\">\n" + body +
         "</Dravel>\n";
}

Ptr<Table> roundTrip(Ptr<Table> const& t) {
  Saved saved = save(t, persistence("Trip"));
  EXPECT_TRUE(saved.status.ok()) << saved.status.message(true);
  Ptr<Table> back;
  Status status = load(saved.text, back);
  EXPECT_TRUE(status.ok()) << status.message(true);
  EXPECT_FALSE(back.isNull());
  return back;
}

}  // namespace

TEST(TaggedXMLWriter, WritesTheExampleDocumentExactly) {
  Ptr<Table> t = rates();
  t->setAttribute(Str("Source"), Cell(Str("Desk 4"))).ignore();
  Saved saved = save(t, persistence("Rates"));
  ASSERT_TRUE(saved.status.ok()) << saved.status.message(true);
  EXPECT_EQ(saved.text, golden("Rates.xml"));
}

TEST(TaggedXMLWriter, WritesEachBodyShape) {
  Ptr<Table> keysOnly = table("Keys");
  keysOnly->at(0, 0) = Cell(Str("a"));
  keysOnly->at(1, 0) = Cell(Str("b"));

  Ptr<Table> words = table("two words");
  words->at(Str("two words"), npos) = Cell(Str("a b < c & d > 'e' \"f\""));

  Ptr<Table> numbers = table("N");
  numbers->at(Str("two"), npos) = Cell(2.0);
  numbers->at(Str("tenth"), npos) = Cell(0.1);
  numbers->at(Str("nearly"), npos) = Cell(2.0000000000000004);
  numbers->at(Str("nan"), npos) = Cell(std::numeric_limits<double>::quiet_NaN());
  numbers->at(Str("error"), npos) = Cell(Str("#Err: broken"));
  numbers->at(Str("empty"), 1) = Cell();
  numbers->at(Str("empty"), 2) = Cell(Str("second"));

  Ptr<Table> emptyKey = table("E");
  emptyKey->at(0, 0) = Cell(Str("a"));
  emptyKey->at(0, 1) = Cell(Str("1"));
  emptyKey->at(3, 1) = Cell(Str("x"));

  struct Case {
    char const* what;
    Ptr<Table> table;
    std::string expected;
  } const cases[] = {
      {"no indices", table("Empty"), "<Table Name=\"Empty\">\n</Table>\n"},
      {"keys only", keysOnly, "<Table Name=\"Keys\">\n<a></a><b></b></Table>\n"},
      {"blanks and reserved characters", words,
       "<Table Name=\"two&sp;words\">\n<two&sp;words>a b &lt; c &amp; d &gt; &apos;e&apos; "
       "&quot;f&quot;</two&sp;words>\n"
       "</Table>\n"},
      {"numbers and kinds", numbers,
       "<Table Name=\"N\">\n<two>2</two>\n<tenth>## -1717986918 1069128089</tenth>\n"
       "<nearly>## 1 1073741824</nearly>\n<nan>NULL</nan>\n<error>#Err: broken</error>\n<empty></empty>\n"
       "<two></two>\n<tenth></tenth>\n<nearly></nearly>\n<nan></nan>\n<error></error>\n<empty>second</empty>\n"
       "</Table>\n"},
      {"empty keys", emptyKey,
       "<Table "
       "Name=\"E\">\n<a>1</a>\n<__Empty1></__Empty1>\n<__Empty2></__Empty2>\n<__Empty3>x</__Empty3>\n</Table>\n"},
  };
  for (Case const& c : cases) EXPECT_EQ(block(c.table), c.expected) << c.what;
}

// A table cell of another module's making whose table getter gives none is written as an empty element, in a
// nested table too, and the weighing before the write reads it without a table.
TEST(TaggedXMLWriter, ACellGivingNoTableIsAnEmptyTableAtAnyDepth) {
  Ptr<Table> inner = table("Inner");
  inner->at(Str("i"), 1) = VX::testing::tablelessCell();
  Ptr<Table> outer = table("Outer");
  outer->at(Str("k"), 1) = VX::testing::tablelessCell();
  outer->at(Str("k"), 2) = Cell(inner);
  EXPECT_EQ(block(outer),
            "<Table Name=\"Outer\">\n<k>\n<Table Name=\"Null&sp;Table\">\n</Table>\n</k>\n<k>\n<Table "
            "Name=\"Inner\">\n<i>\n<Table Name=\"Null&sp;Table\">\n</Table>\n</i>\n</Table>\n</k>\n</Table>\n");
}

TEST(TaggedXMLWriter, MergesPersistenceIntoTheTablesOwnAttributes) {
  Ptr<Table> t = rates();
  Ptr<Table> old = table("Persistence");
  old->at(Str("Name"), npos) = Cell(Str("Old"));
  old->at(Str("Edition"), npos) = Cell(3.0);
  t->setAttribute(Str("Persistence"), Cell(old)).ignore();
  t->setAttribute(Str("Source"), Cell(Str("Desk"))).ignore();

  Saved saved = save(t, persistence("New"));
  ASSERT_TRUE(saved.status.ok()) << saved.status.message(true);
  Cell value;
  t->getAttribute(Str("Persistence/Name"), value).ignore();
  EXPECT_EQ(text(value), Str("New"));
  t->getAttribute(Str("Persistence/Edition"), value).ignore();
  EXPECT_EQ(number(value), 3.0);
  t->getAttribute(Str("Persistence/Genre/Class"), value).ignore();
  EXPECT_EQ(text(value), Str("Curves"));
  t->getAttribute(Str("Source"), value).ignore();
  EXPECT_EQ(text(value), Str("Desk"));
  // The caller's persistence table and the old entry are not changed by the merge.
  EXPECT_EQ(text(at(old, "Name", 1)), Str("Old"));
  EXPECT_NE(saved.text.find("<Name>New</Name>"), std::string::npos);
}

TEST(TaggedXMLWriter, AFailedFirstWriteLeavesTheTableAlone) {
  Ptr<Table> t = rates();
  TaggedXMLProtocol protocol;
  Ptr<MemorySink> sink = makePtr<MemorySink>();
  sink->failAfter = 0;
  Status status = protocol.setProtocolStream(sink, persistence("Rates"), t);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(t->getAttributes()->indices(), 0u);

  // A failure after the first write is reported by the document's last write.
  Ptr<MemorySink> later = makePtr<MemorySink>();
  later->failAfter = 1;
  status = protocol.setProtocolStream(later, persistence("Rates"), t);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(false), Str("Failed to write to stream"));
}

// A table the weighing takes hands the sink the most it may write, and a sink that reaches its limit stops the
// save there, whatever the weighing said: nothing past the limit is written, and the first refusal is the
// result.
TEST(TaggedXMLWriter, TheSinkHoldsTheSaveToItsBound) {
  Ptr<Table> t = table("T");
  for (std::size_t j = 1; j <= 30000; ++j) t->at(Str("n"), j) = Cell(double(j));
  Ptr<MemorySink> sink = makePtr<MemorySink>();
  TaggedXMLProtocol protocol;
  ASSERT_TRUE(protocol.setProtocolStream(sink, persistence("T"), t).ok());
  EXPECT_EQ(sink->limit(), TablePathCount::ByteBoundFloor);

  for (bool whole : {true, false}) {
    Ptr<MemorySink> small = makePtr<MemorySink>();
    small->limit(100000);
    Status status = whole ? protocol.setProtocolStream(small, persistence("T"), t) : protocol.setData(small, t);
    EXPECT_EQ(status.text, Str("Unable to save: it would write more than the 100000 bytes its table may write"));
    EXPECT_EQ(small->limit(), 100000u);  // a limit never rises
    EXPECT_LE(small->text.size(), 100000u);
    EXPECT_GT(small->text.size(), 100000u - (std::size_t(1) << 16) - 100);
  }
}

// The saved table's own texts, each written once, go beyond the sink's limit, as in plain text; a nested
// table's stay within it.
TEST(TaggedXMLWriter, TheSavedTablesOwnTextsGoBeyondTheSinksLimit) {
  Str const text(std::string(10000, '<'));
  Ptr<Table> own = table("T");
  Ptr<Table> inner = table("Inner");
  for (std::size_t j = 1; j <= 100; ++j) {
    own->at(Str("a"), j) = Cell::ofText(text);
    inner->at(Str("a"), j) = Cell::ofText(text);
  }
  Ptr<Table> holding = table("T");
  holding->at(Str("a"), 1) = Cell(inner);
  TaggedXMLProtocol protocol;
  for (Ptr<Table> const& t : {own, holding}) {
    Ptr<MemorySink> sink = makePtr<MemorySink>();
    sink->limit(100000);
    Status const status = protocol.setData(sink, t);
    if (t == own) {
      EXPECT_TRUE(status.ok()) << status.text;
      EXPECT_GT(sink->text.size(), 4 * 100 * text.size());  // each "<" written as "&lt;"
    } else {
      EXPECT_EQ(status.text, Str("Unable to save: it would write more than the 100000 bytes its table may write"));
      EXPECT_LE(sink->text.size(), 100000u);
    }
  }
}

// Another maker's table cell that gives no table is written as an empty table named "Null Table", as a cell
// made of no table holds one, and reads back so.
TEST(TaggedXMLWriter, ATableCellWithoutATableIsAnEmptyTable) {
  Ptr<Table> t = table("T");
  t->at(Str("a"), 1) = VX::testing::tablelessCell();
  t->at(Str("a"), 2) = Cell(Str("x"));
  EXPECT_EQ(block(t), "<Table Name=\"T\">\n<a>\n<Table Name=\"Null&sp;Table\">\n</Table>\n</a>\n<a>x</a>\n</Table>\n");
  Ptr<Table> back = roundTrip(t);
  ASSERT_FALSE(back.isNull());
  Ptr<Table> inner = nested(at(back, "a", 1));
  ASSERT_FALSE(inner.isNull());
  EXPECT_EQ(inner->name(), Str("Null Table"));
  EXPECT_EQ(inner->indices(), 0u);
  EXPECT_EQ(text(at(back, "a", 2)), Str("x"));
}

TEST(TaggedXMLWriter, RefusesWhatWouldNotReadBackBeforeWritingAnything) {
  auto withKey = [](std::string const& key) {
    Ptr<Table> t = table("T");
    t->at(0, 0) = Cell(Str(key));
    t->at(0, 1) = Cell(Str("v"));
    return t;
  };
  auto inside = [](Ptr<Table> const& inner) {
    Ptr<Table> t = table("Outer");
    t->at(Str("Inner"), npos) = Cell(inner);
    return t;
  };
  auto inAttributes = [](Ptr<Table> const& inner) {
    Ptr<Table> t = table("Outer");
    t->setAttribute(Str("Extra"), Cell(inner)).ignore();
    return t;
  };
  Ptr<Table> loop = table("Loop");
  Ptr<Table> child = table("Child");
  child->at(Str("Back"), npos) = Cell(loop);
  loop->at(Str("Down"), npos) = Cell(child);
  Ptr<Table> attributeLoop = table("AttributeLoop");
  attributeLoop->setAttribute(Str("Self"), Cell(attributeLoop)).ignore();
  Ptr<Table> deep = table("Level");
  for (int i = 1; i < 257; ++i) deep = inside(deep);

  struct Case {
    Ptr<Table> table;
    std::string named;
  } const cases[] = {
      {withKey("Table"), "'Table'"},
      {withKey("Attributes"), "'Attributes'"},
      {withKey("/x"), "'/x'"},
      {withKey("__Empty1"), "'__Empty1'"},
      {withKey("__Emptyness"), "'__Emptyness'"},
      {withKey("a\tb"), "'a\tb'"},
      {withKey("a\r\nb"), "'a\r\nb'"},
      {inside(withKey("Table")), "'Table'"},
      {inAttributes(withKey("/Table")), "'/Table'"},
      {inside(table("bad\nname")), "'bad\nname'"},
      {loop, "contains itself"},
      {attributeLoop, "contains itself"},
      {deep, "256 deep"},
      // A table sharing the one below twice, 25 levels: every path would be written out.
      {test::doubling(25), "cells, more than the 67108864 a save in this form holds, from a table holding 93 cells"},
      // A long text under 20 such levels: far fewer cells, but gigabytes.
      {test::doubling(20, Cell::ofText(Str(std::string(100000, 'x')))), "bytes, more than the 268435456"},
      // A long key, which names every element of its index.
      {[] {
         Ptr<Table> keyed = table("Keyed");
         keyed->at(std::size_t(0), 0) = Cell::ofText(Str(std::string(100000, 'k')));
         for (std::size_t j = 1; j <= 10000; ++j) keyed->at(std::size_t(0), j) = Cell(double(j));
         return keyed;
       }(),
       "bytes, more than the 268435456"},
  };
  for (Case const& c : cases) {
    Ptr<Table> before = c.table->getAttributes();
    std::size_t const attributes = before->indices();
    Saved saved = save(c.table, persistence("T"));
    EXPECT_FALSE(saved.status.ok()) << c.named;
    EXPECT_NE(saved.status.message(false).str().find(c.named), std::string::npos) << saved.status.message(false);
    EXPECT_EQ(saved.text, "") << c.named;
    EXPECT_EQ(c.table->getAttributes()->indices(), attributes) << c.named;
  }
  // The persistence table is written too, so it is checked with the table.
  Ptr<Table> badPersistence = persistence("T");
  badPersistence->at(Str("__Empty0"), npos) = Cell(Str("x"));
  Saved saved = save(rates(), badPersistence);
  EXPECT_FALSE(saved.status.ok());
  EXPECT_EQ(saved.text, "");
  // setData refuses as well.
  TaggedXMLProtocol protocol;
  Ptr<MemorySink> sink = makePtr<MemorySink>();
  EXPECT_FALSE(protocol.setData(sink, loop).ok());
  EXPECT_EQ(sink->text, "");
  // The count names every element each path writes.
  EXPECT_EQ(taggedxml::inspect(*test::doubling(25), nullptr).message(false),
            Str("Unable to save table 'L25' as tagged XML: it would write 100663294 cells, more than the 67108864 a "
                "save in this form holds, from a table holding 77 cells; a table held by many cells is written out "
                "at each of them"));
  // And the bytes the document writes at every path: within 256 MB for a small table.
  EXPECT_EQ(
      taggedxml::inspect(*test::doubling(20, Cell::ofText(Str(std::string(100000, 'x')))), nullptr).message(false),
      Str("Unable to save table 'L20' as tagged XML: it would write 104941488082 bytes, more than the 268435456 "
          "a table holding 101013 bytes may write; a table held by many cells is written out at each of them"));
  EXPECT_TRUE(taggedxml::inspect(*test::doubling(12, Cell::ofText(Str(std::string(65456, 'x')))), nullptr).ok());
  EXPECT_EQ(taggedxml::inspect(*test::doubling(12, Cell::ofText(Str(std::string(65457, 'x')))), nullptr).message(false),
            Str("Unable to save table 'L12' as tagged XML: it would write 268439514 bytes, more than the 268435456 a "
                "table holding 66078 bytes may write; a table held by many cells is written out at each of them"));
  // The test's own loops are cut, so that their tables are released.
  child->at(Str("Back"), 1) = Cell();
  attributeLoop->setAttributes(table("Plain"));
}

// A load appends each element to the first index of its key text, and a table met under an index without a key
// text to the first index without one: a table with two indices of one key text, a later index without a key
// that holds a table, or a key that is a table, at any level, is refused before anything is written; keys a
// load tells apart still save.
TEST(TaggedXMLWriter, RefusesKeysALoadWouldNotGiveBack) {
  auto keyed = [](char const* name, std::vector<Cell> const& keys) {
    Ptr<Table> t = table(name);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      t->at(i, 0) = keys[i];
      t->at(i, 1) = Cell(double(i));
    }
    return t;
  };
  auto inside = [](Ptr<Table> const& inner, std::size_t item) {
    Ptr<Table> t = table("Outer");
    t->at(Str("Inner"), item) = Cell(inner);
    return t;
  };
  std::vector<Cell> wide;
  for (int i = 0; i < 20; ++i) wide.push_back(Cell(Str("k" + std::to_string(i))));
  wide[17] = Cell(Str("k4"));
  Ptr<Table> withAttributes = table("Attributed");
  withAttributes->setAttribute(Str("Note"), Cell(keyed("Notes", {Cell(Str("n")), Cell(Str("n"))}))).ignore();

  struct Case {
    Ptr<Table> table;
    std::string message;
  } const cases[] = {
      {keyed("T", {Cell(Str("Item")), Cell(Str("Price")), Cell(Str("Price"))}),
       "Unable to save table 'T' as tagged XML: index 2 repeats the key 'Price' of index 1, and a load would make "
       "the two one index"},
      // A number and a text of the same text name one element.
      {keyed("N", {Cell(1.0), Cell(Str("1"))}),
       "Unable to save table 'N' as tagged XML: index 1 repeats the key '1' of index 0, and a load would make the "
       "two one index"},
      {keyed("Wide", wide),
       "Unable to save table 'Wide' as tagged XML: index 17 repeats the key 'k4' of index 4, and a load would make "
       "the two one index"},
      // Two levels down, in a later item.
      {inside(inside(keyed("Deep", {Cell(Str("a b")), Cell(Str("x")), Cell(Str("a b"))}), 1), 3),
       "Unable to save table 'Deep' as tagged XML: index 2 repeats the key 'a b' of index 0, and a load would make "
       "the two one index"},
      {inside(withAttributes, 1),
       "Unable to save table 'Notes' as tagged XML: index 1 repeats the key 'n' of index 0, and a load would make "
       "the two one index"},
      // An empty cell and an empty text are both without a key text.
      {inside(keyed("Keyless", {Cell(Str("k")), Cell(), Cell(Str("")), Cell(table("Key"))}), 1),
       "Unable to save table 'Keyless' as tagged XML: the key of index 3 is a table, which no element name can "
       "hold, and a load would give the index an empty key"},
      {[&] {
         Ptr<Table> t = keyed("Moved", {Cell(Str("k")), Cell(), Cell(Str("")), Cell(Str("m"))});
         t->at(2, 3) = Cell(table("Inner"));
         return t;
       }(),
       "Unable to save table 'Moved' as tagged XML: index 2 has no key and holds a table in item 3, which a load "
       "would put in index 1, the first index without a key"},
  };
  for (Case const& c : cases) {
    Saved saved = save(c.table, persistence("T"));
    EXPECT_EQ(saved.status.message(false).str(), c.message);
    EXPECT_EQ(saved.text, "") << c.message;
    TaggedXMLProtocol protocol;
    Ptr<MemorySink> sink = makePtr<MemorySink>();
    EXPECT_EQ(protocol.setData(sink, c.table).message(false).str(), c.message);
    EXPECT_EQ(sink->text, "") << c.message;
  }

  // Keys of other texts, those differing in case or in how a number is spelt, and indices without a key each
  // come back an index of their own.
  std::vector<Cell> distinct{Cell(Str("a")), Cell(Str("A")), Cell::ofText(Str("1.0")),
                             Cell(1.0),      Cell(),         Cell(Str(""))};
  for (int i = 0; i < 14; ++i) distinct.push_back(Cell(Str("k" + std::to_string(i))));
  // The first index without a key may hold tables.
  Ptr<Table> saved = keyed("Distinct", distinct);
  saved->at(4, 2) = Cell(table("Held"));
  Ptr<Table> back = roundTrip(inside(saved, 2));
  Ptr<Table> inner = nested(at(back, "Inner", 2));
  ASSERT_FALSE(inner.isNull());
  ASSERT_EQ(inner->indices(), distinct.size());
  for (std::size_t i = 0; i < distinct.size(); ++i) EXPECT_EQ(number(inner->get(i, 1)), double(i)) << i;
  ASSERT_FALSE(nested(inner->get(4, 2)).isNull());
  EXPECT_EQ(nested(inner->get(4, 2))->name(), Str("Held"));
}

TEST(TaggedXMLReader, ReadsBackEveryCellKind) {
  Ptr<Table> inner = table("Inner Table");
  inner->at(Str("Points"), npos) = Cell(1.0);
  inner->setAttribute(Str("Note"), Cell(Str("inner note"))).ignore();
  Ptr<Table> t = table("My Rates");
  t->at(Str("Text"), npos) = Cell(Str("a b <c> & 'd' \"e\"\nsecond line"));
  t->at(Str("Two"), npos) = Cell(2.0);
  t->at(Str("Negative"), npos) = Cell(-7.0);
  t->at(Str("Tenth"), npos) = Cell(0.1);
  t->at(Str("Sum"), npos) = Cell(0.30000000000000004);
  t->at(Str("Nearly"), npos) = Cell(2.0000000000000004);
  t->at(Str("Large"), npos) = Cell(1e300);
  t->at(Str("Error"), npos) = Cell(Str("#Err: broken"));
  t->at(Str("Nested"), npos) = Cell(inner);
  t->at(Str("Key with blanks"), npos) = Cell(Str("x"));
  t->at(Str("Text"), npos) = Cell();  // an empty cell in the second item

  Ptr<Table> back = roundTrip(t);
  EXPECT_EQ(back->name(), Str("My Rates"));
  EXPECT_EQ(back->indices(), t->indices());
  EXPECT_EQ(text(at(back, "Text", 1)), Str("a b <c> & 'd' \"e\"\nsecond line"));
  EXPECT_EQ(at(back, "Text", 2).isA(), StringCell);
  EXPECT_EQ(text(at(back, "Text", 2)), Str(""));
  for (char const* key : {"Two", "Negative", "Tenth", "Sum", "Nearly", "Large"}) {
    EXPECT_EQ(at(back, key, 1).isA(), NumericCell) << key;
    EXPECT_EQ(number(at(back, key, 1)), number(at(t, key, 1))) << key;
  }
  EXPECT_EQ(at(back, "Error", 1).isA(), ErrorCell);
  EXPECT_EQ(text(at(back, "Error", 1)), text(at(t, "Error", 1)));
  EXPECT_EQ(text(at(back, "Key with blanks", 1)), Str("x"));

  Ptr<Table> innerBack = nested(at(back, "Nested", 1));
  ASSERT_FALSE(innerBack.isNull());
  EXPECT_EQ(innerBack->name(), Str("Inner Table"));
  EXPECT_EQ(number(at(innerBack, "Points", 1)), 1.0);
  Cell note;
  innerBack->getAttribute(Str("Note"), note).ignore();
  EXPECT_EQ(text(note), Str("inner note"));

  // The attribute table comes back named "Attributes", with the persistence entry.
  Ptr<Table> attributes = back->getAttributes();
  EXPECT_EQ(attributes->name(), Str("Attributes"));
  Cell name;
  back->getAttribute(Str("Persistence/Name"), name).ignore();
  EXPECT_EQ(text(name), Str("Trip"));
  back->getAttribute(Str("Persistence/Genre/Categories/Categories"), name).ignore();
  EXPECT_EQ(text(name), Str("Europe"));
}

TEST(TaggedXMLReader, KeepsTheFormatsKnownLimits) {
  Ptr<Table> keysOnly = table("K");
  keysOnly->at(0, 0) = Cell(Str("a"));
  keysOnly->at(1, 0) = Cell(Str("b"));
  Ptr<Table> back = roundTrip(keysOnly);
  EXPECT_EQ(back->items(), 2u);
  EXPECT_EQ(at(back, "a", 1).isA(), StringCell);

  Ptr<Table> ragged = table("R");
  ragged->at(Str("long"), 3) = Cell(Str("z"));
  ragged->at(Str("short"), 1) = Cell(Str("y"));
  ragged->at(Str("same"), 1) = Cell(Str("1"));
  ragged->at(Str("same"), 2) = Cell(Str("2"));
  back = roundTrip(ragged);
  EXPECT_EQ(back->indices(), 3u);
  EXPECT_EQ(static_cast<Table const&>(*back).at(1, 3).isA(), StringCell);  // padded with empty text
  EXPECT_EQ(at(back, "same", 1).isA(), NumericCell);                       // "1" comes back a number

  // Equal keys, which no save writes, merge into the first index, their items interleaved.
  ASSERT_TRUE(load(document("<Table Name=\"R\">\n<same>1</same>\n<other>o</other>\n<same>3</same>\n"
                            "<same>2</same>\n<other></other>\n<same></same>\n</Table>\n"),
                   back)
                  .ok());
  EXPECT_EQ(back->indices(), 2u);
  std::vector<std::string> same;
  for (std::size_t j = 1; j < back->items(); ++j) same.push_back(text(at(back, "same", j)).str());
  EXPECT_EQ(same, (std::vector<std::string>{"1", "3", "2", ""}));
}

TEST(TaggedXMLReader, ReadsHandMadeDocuments) {
  Ptr<Table> t;
  ASSERT_TRUE(load(document("<Table Name=\"H\">\n<a>1</a>\n<__Empty2>x</__Empty2>\n<b>2</c>\n</Table>\n"), t).ok());
  ASSERT_EQ(t->indices(), 4u);
  Table const& read = *t;
  EXPECT_EQ(read.at(2, 0).isA(), StringCell);
  EXPECT_EQ(text(read.at(2, 0)), Str(""));
  EXPECT_EQ(text(read.at(2, 1)), Str("x"));
  EXPECT_EQ(text(at(t, "b", 1)), Str("2"));   // stored under the open key, not the one the end tag names
  EXPECT_EQ(read.at(1, 0).isA(), EmptyCell);  // passed over by the empty key's number

  // A second end tag stores the last value again, a nested table too.
  ASSERT_TRUE(load(document("<Table Name=\"R\">\n<a>1</a></a>\n<n>\n<Table Name=\"N\">\n</Table>\n</n></n>\n"
                            "</Table>\n"),
                   t)
                  .ok());
  EXPECT_EQ(t->items(), 3u);
  EXPECT_EQ(number(at(t, "a", 1)), 1.0);
  EXPECT_EQ(number(at(t, "a", 2)), 1.0);
  EXPECT_EQ(nested(at(t, "n", 1))->name(), Str("N"));
  EXPECT_EQ(nested(at(t, "n", 1)).get(), nested(at(t, "n", 2)).get());

  // A stream that still begins with the declaration, and a document without a table, read nothing.
  Ptr<Table> untouched = table("Untouched");
  Ptr<MemorySink> sink = makePtr<MemorySink>(document("<Table Name=\"X\">\n</Table>\n"));
  TaggedXMLProtocol protocol;
  EXPECT_TRUE(protocol.getProtocolStream(sink, Ptr<Table>(), untouched, true).ok());
  EXPECT_EQ(untouched->name(), Str("Untouched"));
  EXPECT_TRUE(load(document("<Other Name=\"X\">\n</Other>\n"), untouched).ok());
  EXPECT_EQ(untouched->name(), Str("Untouched"));
}

TEST(TaggedXMLReader, FailsClearlyOnEveryTruncation) {
  Saved saved = save(rates(), persistence("Rates"));
  ASSERT_TRUE(saved.status.ok());
  std::size_t const end = saved.text.rfind("</Table>");
  std::size_t const start = saved.text.find("<Table");
  for (std::size_t cut = start; cut < end; ++cut) {
    Ptr<Table> t;
    Status status = load(saved.text.substr(0, cut), t);
    if (cut < start + 6) {
      // Cut before the table element is whole: no table, and the end point reports that.
      EXPECT_TRUE(status.ok() && t.isNull()) << cut;
      continue;
    }
    ASSERT_FALSE(status.ok()) << cut;
    EXPECT_NE(status.message(false).str().find("Tagged XML ends before the end of table"), std::string::npos)
        << cut << ": " << status.message(false);
  }
}

TEST(TaggedXMLReader, RefusesMalformedDocuments) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<K>\n<Table Name=\"L\">\n";
  struct Case {
    std::string body;
    std::string message;
  } const cases[] = {
      {"<Table Name=\"M\">\n<__Emptyx>1</__Emptyx>\n</Table>\n", "<__Emptyx> in table 'M' does not name an index"},
      {"<Table Name=\"M\">\n<__Empty-1>1</__Empty-1>\n</Table>\n", "does not name an index"},
      {"<Table Name=\"M\">\n<__Empty>1</__Empty>\n</Table>\n", "does not name an index"},
      {"<Table Name=\"M\">\n</a>\n</Table>\n", "end tag </a> without a start tag"},
      {"<Table Name=\"M\">\n" + deep, "more than 256 deep"},
      {"<Table Name=\"M\">\n<__Empty20000000>1</__Empty20000000>\n</Table>\n", "more empty-key indices"},
      // One index more than a reader makes beyond the key elements read.
      {"<Table Name=\"M\">\n<__Empty262145>1</__Empty262145>\n</Table>\n", "more empty-key indices"},
      {"<Table Name=\"M\">\n<__Empty9000000>1</__Empty9000000>\n<K>\n<Table Name=\"N\">\n"
       "<__Empty9000000>1</__Empty9000000>\n</Table>\n</K>\n</Table>\n",
       "more empty-key indices"},
  };
  for (Case const& c : cases) {
    Ptr<Table> t;
    Status status = load(document(c.body), t);
    EXPECT_FALSE(status.ok()) << c.body.substr(0, 80);
    EXPECT_NE(status.message(false).str().find(c.message), std::string::npos) << status.message(false);
  }
}

TEST(TaggedXMLReader, TakesTheDeepestTableTheWriterWrites) {
  Ptr<Table> deep = table("Level");
  for (int i = 1; i < 256; ++i) {
    Ptr<Table> outer = table("Level");
    outer->at(Str("Down"), npos) = Cell(deep);
    deep = outer;
  }
  // 256 levels of tables, the most a reader takes; one more is refused by the writer (above).
  Ptr<Table> back = roundTrip(deep);
  int depth = 1;
  for (Ptr<Table> level = back; !nested(at(level, "Down", 1)).isNull(); level = nested(at(level, "Down", 1))) ++depth;
  EXPECT_EQ(depth, 256);
}

// Number keys come back as exactly the numbers they were; keys whose 16-digit text reads back are written
// as before.
TEST(TaggedXMLWriter, NumberKeysReadBackExactly) {
  Ptr<Table> t = table("K");
  double const keys[] = {0.1 + 0.2, 1234567890123456789.0, 2.0000000000000004, 0.1, 12.0};
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    t->at(i, 0) = Cell(keys[i]);
    t->at(i, 1) = Cell(double(i));
  }
  EXPECT_EQ(block(t),
            "<Table Name=\"K\">\n<0.30000000000000004>0</0.30000000000000004>\n"
            "<1234567890123456768>1</1234567890123456768>\n<2.0000000000000004>2</2.0000000000000004>\n"
            "<0.1>3</0.1>\n<12>4</12>\n</Table>\n");
  Ptr<Table> back = roundTrip(t);
  ASSERT_EQ(back->indices(), std::size(keys));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    Table const& b = *back;
    EXPECT_EQ(b.at(i, 0).isA(), NumericCell) << i;
    EXPECT_EQ(number(b.at(i, 0)), keys[i]) << i;
    EXPECT_EQ(number(b.at(i, 1)), double(i)) << i;
  }
}

// A document far larger than the reader's blocks: tags, texts and entities cut by block ends come back
// whole, repeated texts included; a table block read through the tag reader leaves the stream right after
// its end tag.
TEST(TaggedXMLReader, ReadsLargeDocumentsWhole) {
  Ptr<Table> t = table("Big");
  std::string longText;
  for (int i = 0; longText.size() < 150000; ++i) longText += "part " + std::to_string(i) + " & <" + "'q'> ";
  t->at(Str("Long & <key>"), npos) = Cell::ofText(Str(longText));
  for (int i = 0; i < 4000; ++i) {
    t->at(Str("Name"), npos) = Cell(Str("row " + std::to_string(i) + " & <" + std::to_string(i % 7) + ">"));
    t->at(Str("Value"), npos) = Cell(i * 0.25);
    t->at(Str("Same"), npos) = Cell(Str(i % 3 == 0 ? "same" : "other"));
  }
  auto expectSame = [&](Ptr<Table> const& back) {
    ASSERT_EQ(back->indices(), t->indices());
    ASSERT_EQ(back->items(), t->items());
    Table const& read = *back;
    Table const& written = *t;
    for (std::size_t i = 0; i < written.indices(); ++i)
      for (std::size_t j = 0; j < written.items(); ++j) {
        // Padding comes back as the empty text.
        CellType const kind = written.at(i, j).isA();
        ASSERT_EQ(read.at(i, j).isA(), kind == EmptyCell ? StringCell : kind) << i << "," << j;
        ASSERT_EQ(text(read.at(i, j)), text(written.at(i, j))) << i << "," << j;
      }
  };
  expectSame(roundTrip(t));

  std::istringstream in(block(t) + "<After>rest");
  SimpleXMLParser reader(in);
  Str name;
  Ptr<Table> attributes;
  Cell value;
  ASSERT_TRUE(reader.processElement(name, attributes, value));
  ASSERT_EQ(name, Str("Table"));
  Ptr<Table> back = table("Big");
  TaggedXMLProtocol protocol;
  ASSERT_TRUE(protocol.getData(reader, back).ok());
  expectSame(back);
  ASSERT_TRUE(reader.processElement(name, attributes, value));
  EXPECT_EQ(name, Str("After"));
}

// A long table's indices are planned from the rows read first: rows that then run longer or shorter, an
// index that begins late and one that ends early all read back whole.
TEST(TaggedXMLReader, ReadsLongTablesWhateverTheirLaterRowsHold) {
  std::size_t const rows = 9000, lateFrom = 6000, shortUntil = 100, change = 4500;
  for (bool const longerLater : {true, false}) {
    auto word = [&](std::size_t r) {
      bool const longRow = (r >= change) == longerLater;
      return "w" + std::to_string(r) + std::string(longRow ? 300 : 1, 'x');
    };
    std::string body = "<Table Name=\"Long\">\n";
    for (std::size_t r = 0; r < rows; ++r) {
      body += "<A>" + std::to_string(r) + "</A>\n<B>" + word(r) + "</B>\n";
      if (r < shortUntil) body += "<Short>s" + std::to_string(r) + "</Short>\n";
      if (r >= lateFrom) body += "<Late>l" + std::to_string(r) + "</Late>\n";
    }
    Ptr<Table> t;
    Status status = load(document(body + "</Table>\n"), t);
    ASSERT_TRUE(status.ok()) << status.message(true);
    ASSERT_EQ(t->indices(), 4u) << longerLater;
    Table const& read = *t;
    EXPECT_EQ(read.items(), rows + 1);
    EXPECT_EQ(read.at(2, shortUntil).isA(), StringCell);
    EXPECT_EQ(read.at(2, shortUntil + 1).isA(), EmptyCell);
    EXPECT_EQ(read.at(3, rows - lateFrom).isA(), StringCell);
    EXPECT_EQ(read.at(3, rows - lateFrom + 1).isA(), EmptyCell);
    for (std::size_t r = 0; r < rows; ++r) {
      ASSERT_EQ(number(at(t, "A", r + 1)), double(r)) << r;
      ASSERT_EQ(text(at(t, "B", r + 1)), Str(word(r))) << r;
      if (r < shortUntil) {
        ASSERT_EQ(text(at(t, "Short", r + 1)), Str("s" + std::to_string(r)));
      }
      if (r >= lateFrom) {
        ASSERT_EQ(text(at(t, "Late", r - lateFrom + 1)), Str("l" + std::to_string(r)));
      }
    }
  }
}

namespace {

// Every shape of number the writer tells apart: whole numbers inside and just outside the 32-bit range,
// negative zero, numbers next to a whole number, fractions, the extremes and the non-finite ones.
std::vector<double> numberShapes() {
  double const inf = std::numeric_limits<double>::infinity();
  std::vector<double> shapes = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                7.0,
                                2147483647.0,
                                -2147483647.0,
                                -2147483648.0,
                                2147483648.0,
                                -2147483649.0,
                                3e9,
                                -3e9,
                                1e15,
                                1e16,
                                123456789012345678.0,
                                9007199254740993.0,
                                0.5,
                                -2.5,
                                0.1,
                                0.1 + 0.2,
                                1.0 / 3.0,
                                2.0000000000000004,
                                3.0000000000000004,
                                5.000000000000001,
                                4.999999999999999,
                                -7.000000000000001,
                                1000000.0000000001,
                                2147483646.9999998,
                                2147483647.5,
                                -2147483648.0000005,
                                -2147483648.5,
                                1e-7,
                                1e-300,
                                -1e-300,
                                5e-324,
                                1234.5678,
                                999999.9999999,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                inf,
                                -inf,
                                std::numeric_limits<double>::quiet_NaN()};
  for (int k = -8; k <= 8; ++k) shapes.push_back(std::ldexp(1.0, k * 7) + k);
  return shapes;
}

// Texts with each character the form escapes, blanks, line ends, and texts that read as other kinds.
std::vector<std::string> textShapes() {
  return {"",         "plain",       "two words",      "&",         "<tag>",
          "'single'", "\"double\"",  "a&b<c>d'e\"f g", "line\nend", "cr\r\nlf",
          "\ttab",    "#Err: bad",   "[Empty]",        "12",        "## 1 2",
          "&amp;",    "caf\xc3\xa9", " lead",          "trail ",    "&&<<>>''\"\"",
          ">",        "x&"};
}

// A table of every number and text shape (each in a nested table of its own, so that no other index pads
// it), ragged indices, keys that need escaping or are numbers or empty, nested tables with attributes of
// their own, and attributes.
Ptr<Table> variedTable() {
  Ptr<Table> numbers = table("Numbers");
  for (double value : numberShapes()) numbers->at(Str("N"), npos) = Cell(value);
  Ptr<Table> texts = table("Texts");
  for (std::string const& text : textShapes()) {
    texts->at(Str("Read"), npos) = Cell(Str(text));
    texts->at(Str("Text & <key> 'q'"), npos) = Cell::ofText(Str(text));
  }
  Ptr<Table> keysOnly = table("Keys only");
  keysOnly->at(0, 0) = Cell(Str("a b"));
  keysOnly->at(1, 0) = Cell(Str("c"));
  Ptr<Table> inner = table("Inner");
  inner->at(Str("V"), npos) = Cell(-0.5);
  inner->at(Str("V"), npos) = Cell(3.0);
  inner->at(Str("Keys"), npos) = Cell(keysOnly);
  inner->setAttribute(Str("Note"), Cell(Str("inner & note\nsecond"))).ignore();
  Ptr<Table> outer = table("Outer");
  outer->at(Str("Inner"), npos) = Cell(inner);
  outer->at(Str("Inner"), npos) = Cell(inner);

  Ptr<Table> t = table("Varied & <all>");
  t->at(Str("Numbers"), npos) = Cell(numbers);
  t->at(Str("Texts"), npos) = Cell(texts);
  t->at(Str("Nested"), npos) = Cell(outer);
  t->at(Str("Error"), npos) = Cell(Status::makeError("broken & <bad>"));
  t->at(Str("Error"), npos) = Cell(7.0);
  t->at(Str("Short"), 1) = Cell(Str("only"));
  t->at(std::size_t(5), 0) = Cell(12.0);
  t->at(std::size_t(5), 1) = Cell(Str("number key"));
  t->at(std::size_t(6), 0) = Cell(0.1);
  t->at(std::size_t(6), 2) = Cell(Str("fraction key"));
  t->at(std::size_t(8), 1) = Cell(Str("empty key"));
  t->setAttribute(Str("Source"), Cell(Str("desk <4> & 'x'"))).ignore();
  t->setAttribute(Str("Rate"), Cell(0.25)).ignore();
  return t;
}

// FNV-1a, for documents too large to keep as golden files.
std::uint64_t digest(std::string const& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Many rows of mixed numbers and texts, the document several times larger than a write piece.
Ptr<Table> manyRows() {
  Ptr<Table> t = table("Rows");
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (std::size_t r = 0; r < 6000; ++r) {
    t->at(Str("Id"), npos) = Cell(double(r));
    t->at(Str("Name"), npos) = Cell(Str("name " + std::to_string(next() % 500) + (r % 9 == 0 ? " & <x>" : "")));
    t->at(Str("Price"), npos) = Cell(double(next() % 100000) / 100.0);
    t->at(Str("Ratio"), npos) = Cell(double(next() % 1000000) / 7.0);
    t->at(Str("Line"), npos) = Cell(Str(r % 13 == 0 ? "two\nlines" : "one"));
  }
  return t;
}

}  // namespace

// The document of every shape is the one the writer has always written, byte for byte.
TEST(TaggedXMLWriter, KeepsEveryStoredByte) {
  Saved varied = save(variedTable(), persistence("Varied"));
  ASSERT_TRUE(varied.status.ok()) << varied.status.message(true);
  Saved many = save(manyRows(), persistence("Many"));
  ASSERT_TRUE(many.status.ok()) << many.status.message(true);
  EXPECT_EQ(varied.text, golden("Varied.xml"));
  EXPECT_EQ(many.text.size(), 792372u);
  EXPECT_EQ(digest(many.text), 2233283474050897600u);
}
