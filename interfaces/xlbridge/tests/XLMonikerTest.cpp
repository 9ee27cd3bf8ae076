#include <gtest/gtest.h>

#include <regex>

#include "interfaces/xlbridge/XLMoniker.h"

using VX::Str;

namespace {

// The handle without its time, and the time alone.
void splitHandle(Str const& handle, std::string& key, std::string& time) {
  std::string const& text = handle.str();
  std::size_t marker = text.find("::[TBL]");
  ASSERT_NE(marker, std::string::npos) << text;
  key = text.substr(0, marker + 7);
  time = text.substr(marker + 7);
}

TEST(XLMonikerTest, ReadsHandlesAndBases) {
  struct Case {
    char const* text;
    char const* name;
    char const* domain;
    std::int64_t number;
  } const cases[] = {
      {"Prices::[3@100001]::[TBL]14:05:09", "Prices", "3", 100001},
      {"Prices::[3@100001]::[TBL]", "Prices", "3", 100001},
      {"A::[B@12]", "A", "B", 12},               // no marker: read as a base
      {"A::[B@12", "A", "B", 1},                 // the last character is dropped, whatever it is
      {"A::[B@C@7]::[TBL]", "A", "B", 0},        // the first "@" ends the domain: "C@7" is no number
      {"A::[x::[B@7]::[TBL]", "A", "x::[B", 7},  // the name is cut at the first "::["
      {"T::[-1@-5]::[TBL]", "T", "-1", -5},      // numbers as read, not redrawn
      {"Big::[1@9007199254740992]::[TBL]", "Big", "1", 9007199254740992},
  };
  for (auto const& c : cases) {
    XLMoniker handle;
    XLMoniker const& h = handle;
    handle.create(c.text);
    if (c.number == 0) {
      EXPECT_EQ(h.getRoot(), Str()) << c.text;
      EXPECT_EQ(h.domain(), Str()) << c.text;
      continue;
    }
    EXPECT_EQ(h.getRoot(), Str(c.name)) << c.text;
    EXPECT_EQ(h.domain(), Str(c.domain)) << c.text;
    EXPECT_EQ(h.number(), c.number) << c.text;
  }
}

TEST(XLMonikerTest, NumbersThatAreNoWholeNumberDoNotParse) {
  for (char const* text : {"A::[B@x]::[TBL]", "A::[B@1.5]::[TBL]", "A::[B@]::[TBL]", "A::[B@", "A::[B@]",
                           "A::[B@9007199254740994]::[TBL]", "A::[B@1e300]::[TBL]", "A::[]::[TBL]", "::[TBL]"}) {
    XLMoniker handle("", "Given", 42);
    handle.create(text);
    EXPECT_EQ(handle.getRoot(), Str()) << text;
    EXPECT_EQ(handle.domain(), Str("Given")) << text;  // the qualifier it was given stays
    EXPECT_EQ(handle.number(), 42) << text;
  }
}

TEST(XLMonikerTest, KeysTimesAndTheQualifierRules) {
  XLMoniker read("Prices::[3@100001]::[TBL]14:05:09", "", 0);
  EXPECT_EQ(read.moniker(false), Str("Prices::[3@100001]::[TBL]"));
  EXPECT_TRUE(read.ok());
  std::string key, time;
  splitHandle(read.moniker(true), key, time);
  EXPECT_EQ(key, "Prices::[3@100001]::[TBL]");
  EXPECT_TRUE(std::regex_match(time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << time;

  XLMoniker nullDomain("Prices", "", 5);
  EXPECT_EQ(nullDomain.moniker(false), Str("Prices::[NULL@5]::[TBL]"));

  XLMoniker empty("Prices", "", 0);
  EXPECT_EQ(empty.moniker(false), Str("Prices::[@0]::[TBL]"));
  EXPECT_FALSE(empty.ok());

  // A plain name with a domain and no number draws the next count, one apart on each draw.
  XLMoniker first("Prices", "Work", 0);
  XLMoniker second("Prices", "Work", 0);
  EXPECT_GE(first.number(), 1);
  EXPECT_EQ(second.number(), first.number() + 1);
  EXPECT_EQ(first.moniker(false), Str("Prices::[Work@") + Str::asString(int(first.number())) + "]::[TBL]");

  // A handle text with a given pair takes the pair; without one it keeps its own.
  XLMoniker overridden("Prices::[3@100001]::[TBL]", "Sheet", 7);
  EXPECT_EQ(overridden.moniker(false), Str("Prices::[Sheet@7]::[TBL]"));

  // Numbers past 32 bits write and read back whole.
  XLMoniker far("Row", "2", 3000000002LL * 10);
  XLMoniker back(far.moniker(true), "", 0);
  EXPECT_EQ(back.number(), 30000000020LL);
  EXPECT_EQ(back.moniker(false), far.moniker(false));
}

TEST(XLMonikerTest, QualifierOnItsOwn) {
  XLMonikerQualifier parsed(Str("T::[D@12]"));
  EXPECT_EQ(parsed.domain(), Str("D"));
  EXPECT_EQ(parsed.number(), 12);
  EXPECT_EQ(parsed.create(), Str("::[D@12]::[TBL]"));
  XLMonikerQualifier unread(Str("nothing here"));
  EXPECT_EQ(unread.number(), 0);
  EXPECT_EQ(XLMonikerQualifier(5).number(), 0);
  EXPECT_TRUE(XLMonikerQualifier::checkMoniker("x::[TBL]y"));
  EXPECT_FALSE(XLMonikerQualifier::checkMoniker("x::[TB"));
  EXPECT_EQ(XLMoniker::TableMoniker, Str("::[TBL]"));
  EXPECT_EQ(XLMoniker::DomainIdentifier, Str("::["));
}

TEST(XLMonikerTest, DomainsThatWouldNotReadBackAreRefused) {
  EXPECT_TRUE(XLMoniker::checkDomain("Work").ok());
  EXPECT_TRUE(XLMoniker::checkDomain("").ok());
  for (char const* domain : {"a@b", "x::[TBL]", "TBL]", "a]b", "x::[y"}) {
    VX::Status status = XLMoniker::checkDomain(domain);
    EXPECT_EQ(status.state, VX::Status::error) << domain;
    EXPECT_NE(status.text.str().find(domain), std::string::npos) << status.text;
  }
  // A domain beginning "TBL]" would make a handle whose table marker comes first: refused for its "]".
  EXPECT_EQ(XLMoniker::checkDomain("TBL]x").text, Str("Domain 'TBL]x' cannot hold ']'"));
}

// A name holding "::[" would spell a qualifier of its own, the store key of another cell's table.
TEST(XLMonikerTest, NamesThatSpellAQualifierAreRefused) {
  for (char const* name : {"Rates", "", "a@b", "a]b", "T::", "a:b"})
    EXPECT_TRUE(XLMoniker::checkName(name).ok()) << name;
  for (char const* name : {"T::[1@100005]", "T::[1@100005]::[TBL]", "::["}) {
    VX::Status status = XLMoniker::checkName(name);
    EXPECT_EQ(status.text, Str("Name '") + name + "' cannot hold '::['") << name;
    EXPECT_EQ(status.state, VX::Status::error);
  }
}

}  // namespace
