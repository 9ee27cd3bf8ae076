#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "plugins/protocols/json/rev-1/SimpleJSONParser.h"
#include "table/Cell.h"
#include "table/Except.h"

using namespace VX;

namespace {

Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

// The message of the Except the constructor throws for the document, or "" when it reads.
std::string failure(std::string const& document, bool wrap) {
  std::istringstream in(document);
  try {
    SimpleJSONParser parser(in, wrap);
  } catch (Except const& e) {
    return e.report.text.str();
  }
  return std::string();
}

struct Pair {
  std::string name;
  std::string value;
  std::size_t position;
};

std::vector<Pair> walk(SimpleJSONParser& parser) {
  std::vector<Pair> pairs;
  Str name;
  std::size_t position = 0;
  Cell value;
  while (parser.processObject(name, position, value)) pairs.push_back({name.str(), text(value).str(), position});
  return pairs;
}

}  // namespace

TEST(SimpleJSONParser, IsJSON) {
  struct Case {
    char const* text;
    bool json;
  } const cases[] = {
      {"{ \"Dravel\" : {}}", true}, {"  {\n\"Dravel\"\n", true},
      {"{\"Dravel\": {}}", false},  {"{ \"Dravel\"", false},  // nothing after the second word
      {"{ \"Other\" : 1", false},   {"", false},
  };
  for (auto const& c : cases) {
    std::stringstream s(c.text);
    EXPECT_EQ(SimpleJSONParser::isJSON(s), c.json) << c.text;
  }
  std::stringstream s("{ \"Dravel\" : 1");
  SimpleJSONParser::isJSON(s);
  std::string rest;
  s >> rest;
  EXPECT_EQ(rest, ":");  // both words are consumed
}

TEST(SimpleJSONParser, GrowsItsTokensUntilTheDocumentFits) {
  // 9 tokens: the array grows 2, 4, 8, 16 and the parse resumes each time.
  std::istringstream in("{\"a\":1,\"b\":[2,3],\"c\":\"x\"}");
  SimpleJSONParser parser(in, false);
  EXPECT_EQ(parser.tokenCount(), 9u);

  std::string big = "{\"Dravel\":[";
  for (int i = 0; i < 5000; ++i) big += (i ? "," : "") + std::to_string(i);
  big += "]}";
  std::istringstream bigIn(big);
  SimpleJSONParser bigParser(bigIn, false);
  EXPECT_EQ(bigParser.tokenCount(), 5003u);
}

TEST(SimpleJSONParser, RejectsMalformedDocumentsWithTheTokenizerCode) {
  std::string const prefix = "Invalid format JSON document reported from JSMN parser : ";
  EXPECT_EQ(failure("", true), prefix + "-3");  // the unterminated wrap prefix alone
  EXPECT_EQ(failure("{\"a\": tr\x01ue}", false), prefix + "-2");
  EXPECT_EQ(failure("{\"a\": [1, 2}", false), prefix + "-2");
  EXPECT_EQ(failure("{\"a\": \"open", false), prefix + "-3");
  EXPECT_EQ(failure("{\"a\": 1", false), prefix + "-3");
  EXPECT_EQ(failure("]", false), prefix + "-2");
  EXPECT_EQ(failure("", false), "");
}

TEST(SimpleJSONParser, WalksPairs) {
  std::string const input = " \"Name\" : \"Prices\", \"Rows\" : 2 }";
  std::string const document = "{ \"Dummy Header\" : \"\"," + input;
  std::istringstream in(input);
  SimpleJSONParser parser(in, true);
  auto pairs = walk(parser);
  ASSERT_EQ(pairs.size(), 3u);
  // Positions: the end of an object; after a pair, the start of the next token (the end of the text at the end).
  EXPECT_EQ(pairs[0].position, document.size());
  EXPECT_EQ(pairs[1].position, document.find("Rows"));
  EXPECT_EQ(pairs[2].position, document.size());
  EXPECT_EQ(pairs[0].name, "Dummy Header");  // the wrapping object gives its first key and value
  EXPECT_EQ(pairs[0].value, "");
  EXPECT_EQ(pairs[1].name, "Name");
  EXPECT_EQ(pairs[1].value, "Prices");
  EXPECT_EQ(pairs[2].name, "Rows");
  EXPECT_EQ(pairs[2].value, "2");
}

TEST(SimpleJSONParser, TableValuesAndAttributes) {
  std::string const document =
      "{\"Dravel\":\"x\",\"Attributes\":{\"k\":\"v\"},\"TableValues\":[\"a\",\"b\"],\"TableValues\":{}}";
  std::istringstream in(document);
  SimpleJSONParser parser(in, false);
  auto pairs = walk(parser);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].name, "Dravel");
  EXPECT_EQ(pairs[1].name, "Attributes");  // claimed: the value is the object's first value
  EXPECT_EQ(pairs[1].value, "v");
  EXPECT_EQ(pairs[2].name, "a");  // the array's first element starts the next pair
  EXPECT_EQ(pairs[2].value, "b");
  // "TableValues" with an object instead of an array ends the walk.
}

TEST(SimpleJSONParser, DeeplyNestedTableValues) {
  // Each "TableValues" array opens inside the previous one; the walk goes down without recursing.
  int const depth = 10000;
  std::string document = "{\"Dravel\":1,\"TableValues\":[";
  for (int i = 0; i < depth; ++i) document += "\"TableValues\",[";
  document += "\"k\",\"v\"";
  for (int i = 0; i < depth; ++i) document += "]";
  document += "]}";
  std::istringstream in(document);
  SimpleJSONParser parser(in, false);
  auto pairs = walk(parser);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].name, "k");
  EXPECT_EQ(pairs[1].value, "v");
}

TEST(SimpleJSONParser, ShortDocumentsEndTheWalk) {
  for (char const* document : {"{}", "{\"a\"}", "", "{\"Table\":{}}", "[1,2]", "\"lonely\""}) {
    std::istringstream in(document);
    SimpleJSONParser parser(in, false);
    auto pairs = walk(parser);
    EXPECT_TRUE(pairs.empty()) << document;
  }
}

TEST(SimpleJSONParser, CopiesWalkIndependently) {
  std::istringstream in("{\"a\":1,\"b\":2,\"c\":3}");
  SimpleJSONParser first(in, false);
  Str name;
  std::size_t position = 0;
  Cell value;
  ASSERT_TRUE(first.processObject(name, position, value));
  SimpleJSONParser second(first);
  auto restOfFirst = walk(first);
  auto restOfSecond = walk(second);
  ASSERT_EQ(restOfFirst.size(), 2u);
  ASSERT_EQ(restOfSecond.size(), 2u);
  EXPECT_EQ(restOfSecond[0].name, "b");
  SimpleJSONParser third = second;
  third = first;
  EXPECT_TRUE(walk(third).empty());
}
