/*
 * Drives SimpleXMLParser over an input stream: isXML recognises a declaration, and processElement,
 * processElementName and processElementValue walk the stream tag by tag, each call taking up where
 * the last stopped. A tag's attributes land in a table named after the tag, one key per attribute
 * and one item per occurrence, with entities in names and values unescaped. Past the end, or on
 * truncated or malformed text, the tag readers answer false instead of throwing.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "stream/SimpleXMLParser.h"
#include "table/Cell.h"
#include "table/Table.h"

using namespace VX;

namespace {

Cell item(Ptr<Table> const& table, char const* key, std::size_t i) {
  return static_cast<Table const&>(*table).at(Str(key), i);
}

Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

}  // namespace

TEST(SimpleXMLParser, IsXML) {
  // Leading blanks are skipped, the marker is case sensitive and must be followed by a blank, so a
  // bare marker at the end of the text is refused.
  EXPECT_TRUE(SimpleXMLParser::isXML(Str("<?xml version=\"1.0\"?>")));
  EXPECT_TRUE(SimpleXMLParser::isXML(Str("  \t<?xml ")));
  EXPECT_FALSE(SimpleXMLParser::isXML(Str("<?xml")));
  EXPECT_FALSE(SimpleXMLParser::isXML(Str("<?xmlversion")));
  EXPECT_FALSE(SimpleXMLParser::isXML(Str("<?XML version")));
  EXPECT_FALSE(SimpleXMLParser::isXML(Str("")));
  EXPECT_FALSE(SimpleXMLParser::isXML(Str("TableProtocol 2")));
}

TEST(SimpleXMLParser, ReadsTagsWithEscapedAttributes) {
  // Text before the first tag is skipped, &sp; in an attribute value becomes a space, and both rev
  // and the element value 12.5 come back as numbers.
  std::istringstream in("junk before <Table name=\"My&sp;Table\" rev=\"2\">12.5<Cell>a &amp; b</Table>");
  SimpleXMLParser parser(in);
  Str name;
  Ptr<Table> attributes;
  Cell value;
  ASSERT_TRUE(parser.processElement(name, attributes, value));
  EXPECT_EQ(name, Str("Table"));
  ASSERT_FALSE(attributes.isNull());
  EXPECT_EQ(attributes->name(), Str("Table"));
  EXPECT_EQ(item(attributes, "name", 1).isA(), StringCell);
  EXPECT_EQ(text(item(attributes, "name", 1)), Str("My Table"));
  EXPECT_EQ(item(attributes, "rev", 1).isA(), NumericCell);
  EXPECT_EQ(text(item(attributes, "rev", 1)), Str("2"));
  EXPECT_EQ(value.isA(), NumericCell);

  // A tag without attributes leaves the caller's table alone; values are not unescaped.
  Ptr<Table> before = attributes;
  // The second tag has no attributes, so the pointer from the first call is left as it was rather
  // than cleared.
  ASSERT_TRUE(parser.processElement(name, attributes, value));
  EXPECT_EQ(name, Str("Cell"));
  EXPECT_TRUE(attributes == before);
  EXPECT_EQ(text(value), Str("a &amp; b"));

  ASSERT_TRUE(parser.processElementName(name, attributes));
  EXPECT_EQ(name, Str("/Table"));

  // Past the end: empty texts and false, never an exception.
  EXPECT_FALSE(parser.processElementName(name, attributes));
  EXPECT_FALSE(parser.processElement(name, attributes, value));
  // Unlike the two tag readers, the value reader still answers true at the end, with an empty
  // cell.
  EXPECT_TRUE(parser.processElementValue(value));
  EXPECT_TRUE(value.empty());
}

TEST(SimpleXMLParser, TrailingBlankMakesAnEmptyAttributeTable) {
  // A bare name leaves the attribute pointer null, while a name followed by a blank yields an
  // attribute table with no keys.
  std::istringstream in("<Table><Table >");
  SimpleXMLParser parser(in);
  Str name;
  Ptr<Table> attributes;
  Cell value;
  ASSERT_TRUE(parser.processElement(name, attributes, value));
  EXPECT_TRUE(attributes.isNull());
  ASSERT_TRUE(parser.processElementName(name, attributes));
  ASSERT_FALSE(attributes.isNull());
  EXPECT_EQ(attributes->name(), Str("Table"));
  EXPECT_EQ(attributes->indices(), 0u);
}

// Words are split at any white space a formatted read knows; a tag of blanks has an empty name.
TEST(SimpleXMLParser, WordsSplitAtEveryWhiteSpace) {
  struct Case {
    std::string tag;
    char const* name;
    bool hasAttributes;
    char const* a;  // the first item of attribute a, when there is one
  } const cases[] = {
      {"\t\n T\va=\"1\"\f\r", "T", true, "1"},
      {"T\ta=&sp;x", "T", true, " x"},
      {"  T", "T", false, nullptr},
      {"T\r", "T", true, nullptr},
      {"&lt;T&gt; ", "<T>", true, nullptr},
      {" \t\n", "", false, nullptr},
      {"T\xa0"
       "a=\"1\"",
       "T\xa0"
       "a=\"1\"",
       false, nullptr},  // not white space in the classic table
  };
  for (auto const& c : cases) {
    std::istringstream in("<" + c.tag + ">");
    SimpleXMLParser parser(in);
    // Preset so that a tag of blanks shows the name is overwritten with an empty one, not left
    // alone.
    Str name("Kept");
    Ptr<Table> attributes;
    EXPECT_TRUE(parser.processElementName(name, attributes)) << c.tag;
    EXPECT_EQ(name, Str(c.name)) << c.tag;
    // A trailing blank after the name, even a carriage return, is enough for an empty attribute
    // table, and escapes in the name are unescaped.
    ASSERT_EQ(!attributes.isNull(), c.hasAttributes) << c.tag;
    if (c.a) {
      EXPECT_EQ(text(item(attributes, "a", 1)), Str(c.a)) << c.tag;
    } else if (c.hasAttributes) {
      EXPECT_EQ(attributes->indices(), 0u) << c.tag;
    }
  }
}

TEST(SimpleXMLParser, AttributeWords) {
  std::istringstream in("<T a=\"1\" a=\"x\" / b=\"2\"><E k=\"v\"/><F k=\"v\" = j=\"3\">");
  SimpleXMLParser parser(in);
  Str name;
  Ptr<Table> attributes;
  Cell value;
  ASSERT_TRUE(parser.processElement(name, attributes, value));
  // A repeated attribute stacks; the lone "/" ends the reading.
  EXPECT_EQ(text(item(attributes, "a", 1)), Str("1"));
  EXPECT_EQ(text(item(attributes, "a", 2)), Str("x"));
  // Both values of a are items of one key, and b, after the lone slash, never became a second key.
  EXPECT_EQ(attributes->indices(), 1u);

  ASSERT_TRUE(parser.processElement(name, attributes, value));
  EXPECT_EQ(name, Str("E"));
  EXPECT_EQ(text(item(attributes, "k", 1)), Str("v"));  // the slash after the quote is not read

  ASSERT_TRUE(parser.processElementName(name, attributes));
  // F keeps k but drops j, since the lone equals sign ends the reading.
  EXPECT_EQ(attributes->indices(), 1u);  // "=" has no value and stops the reading

  struct Case {
    char const* word;
    bool taken;
    char const* value;
  } const cases[] = {
      {"", false, ""},
      {"a", false, ""},
      {"a=", false, ""},
      {"a=\"\"", false, ""},
      {"a=x", true, "x"},
      {"a=\"x", true, "x"},
      {"a=\"&lt;b&gt;\"", true, "<b>"},
  };
  for (auto const& c : cases) {
    Ptr<Table> table = makePtr<Table>(Str("T"));
    // getAttributes answers whether it added the key: a word without an equals sign or with an
    // empty value is refused, quotes are optional, a missing closing quote is tolerated and
    // entities are unescaped.
    EXPECT_EQ(parser.getAttributes(c.word, table), c.taken) << c.word;
    if (c.taken) {
      EXPECT_EQ(text(item(table, "a", 1)), Str(c.value)) << c.word;
    }
  }
}

TEST(SimpleXMLParser, TruncatedAndMalformedInputEndsTheWalk) {
  struct Case {
    std::string text;
    int elements;  // tags read before the first false
  } const cases[] = {
      {"<Table name=\"My", 1},  // truncated inside a value: the rest after the quote is taken
      {"<Table", 1},
      {"<", 0},
      {"", 0},
      {"no tags at all", 0},
      {"<<<>>>", 1},
      {"<a b=\"1\"c=\"2\"><", 1},
      {std::string("<a\0b>x<", 7), 1},
  };
  for (auto const& c : cases) {
    std::istringstream in(c.text);
    SimpleXMLParser parser(in);
    Str name;
    Ptr<Table> attributes;
    Cell value;
    // The cap of 100 bounds the walk, so a parser that never answered false would fail the count
    // instead of hanging.
    int elements = 0;
    while (elements < 100 && parser.processElement(name, attributes, value)) ++elements;
    EXPECT_EQ(elements, c.elements) << c.text;
  }
  // Truncated inside a quoted value, the name reader still keeps the text after the opening quote.
  std::istringstream in("<Table name=\"My");
  SimpleXMLParser parser(in);
  Str name;
  Ptr<Table> attributes;
  ASSERT_TRUE(parser.processElementName(name, attributes));
  EXPECT_EQ(text(item(attributes, "name", 1)), Str("My"));
}
