/*
 * Tests XMLProtocol's escaping. makeXMLSafe is checked against fixed results, with and without
 * escaping spaces, and xmlSafeLength must match the escaped size. restoreFromXML must follow its
 * lenient decoding rules case by case. A final test round-trips every byte value.
 */
#include <gtest/gtest.h>

#include <string>

#include "stream/XMLProtocol.h"

using VX::XMLProtocol;

TEST(XMLEscape, MakeSafe) {
  struct Case {
    std::string text;
    bool spaces;
    std::string safe;
  } const cases[] = {
      {"a & b < c", true, "a&sp;&amp;&sp;b&sp;&lt;&sp;c"},
      {"a & b < c", false, "a &amp; b &lt; c"},
      {"<'\">", false, "&lt;&apos;&quot;&gt;"},
      {"&amp;", false, "&amp;amp;"},
      {"", true, ""},
      {"plain", true, "plain"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(XMLProtocol::makeXMLSafe(c.text, c.spaces), c.safe) << c.text;
    // Weighed without making it.
    EXPECT_EQ(XMLProtocol::xmlSafeLength(c.text, c.spaces), c.safe.size()) << c.text;
  }
}

TEST(XMLEscape, RestoreFollowsTheStoredRules) {
  struct Case {
    std::string text;
    std::string restored;
  } const cases[] = {
      {"&amp;lt;", "&lt;"},  // one pass only
      {"&lt;&gt;&quot;&apos;&sp;&amp;", "<>\"' &"},
      {"&amp", "&"},  // the terminator is optional
      {"&ltx", "<x"},
      {"&go;", "go;"},  // unknown name after a, g, l, q or s: the '&' goes, the rest stays
      {"&ap;", "ap;"},
      {"&s", "s"},
      {"&x;", "&x;"},  // any other character keeps the '&'
      {"&;", "&"},
      {"a&", "a&"},
      {"&&amp;", "&&"},
      {"a&sp;b", "a b"},
  };
  // Each case pins one decoding rule. The first shows that restore runs once, so the text of an
  // escaped entity is not decoded a second time.
  for (auto const& c : cases) EXPECT_EQ(XMLProtocol::restoreFromXML(c.text), c.restored) << c.text;
}

TEST(XMLEscape, RoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The samples are all 256 byte values, the same doubled, runs of ampersands and semicolons that
  // resemble entities, leading and trailing spaces, and a lone NUL byte.
  std::string const samples[] = {all, all + all, "&amp;&;&&sp;;;& ", "  lead and trail  ", std::string(1, '\0')};
  for (auto const& text : samples) {
    for (bool spaces : {false, true}) {
      std::string safe = XMLProtocol::makeXMLSafe(text, spaces);
      EXPECT_EQ(XMLProtocol::restoreFromXML(safe), text);
      EXPECT_EQ(XMLProtocol::xmlSafeLength(text, spaces), safe.size());
      // Whatever the input, the escaped form holds no angle bracket or quote; with spaces set it
      // holds no literal space either, because &sp; takes its place.
      EXPECT_EQ(safe.find_first_of("<>'\""), std::string::npos);
      if (spaces) {
        EXPECT_EQ(safe.find(' '), std::string::npos);
      }
    }
  }
}
