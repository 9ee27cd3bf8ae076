/*
 * Tests Str's contracts: null and empty input, embedded NUL bytes, case-sensitive and
 * case-insensitive ordering, prefix matching with a minimum length, integer reading with range
 * limits, number formatting that matches an ostream at precision 16, and the ways of building
 * text. Table-driven cases carry the inputs and expected results. The number and ordering tables
 * show most plainly how signed bytes and the int range shape the answers.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/Str.h"

using VX::Str;

namespace {
// A case-sensitive compare may return any magnitude from memcmp, so those rows compare only the
// sign.
int sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

// A null pointer and an empty std::string both give the empty text, and data() still points at a
// terminating NUL.
TEST(Str, NullPointerAndEmptyAreTheSameText) {
  char const* none = nullptr;
  EXPECT_TRUE(Str(none).empty());
  EXPECT_EQ(Str(none), Str());
  EXPECT_EQ(Str(std::string()), Str());
  EXPECT_STREQ(Str(none).data(), "");
}

// The size counts the embedded NUL. "a\0b" sorts after "a" because the common byte is equal and
// the longer text comes second.
TEST(Str, EmbeddedNulsCountAndDataStaysTerminated) {
  Str s(std::string("a\0b", 3));
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.data()[3], '\0');
  EXPECT_EQ(s.data(), s.get());
  EXPECT_NE(s, Str("a"));
  EXPECT_GT(s.compare(Str("a"), false), 0);
}

// Rows that ignore case expect exactly -1, 0 or 1, which compareNoCase guarantees.
TEST(Str, CompareTable) {
  struct Case {
    char const* a;
    char const* b;
    bool ignoreCase;
    int expected;  // sign only for case-sensitive rows; exact for ignore-case rows
  } cases[] = {
      {"abc", "ABC", true, 0},
      {"ab", "ABC", true, -1},
      {"abd", "ABC", true, 1},
      {"ABC", "abc", false, -1},
      // '_' lies between the upper- and lower-case letters: after every letter when case is ignored.
      {"_x", "ax", true, 1},
      {"ax", "_x", true, -1},
      {"_x", "ax", false, -1},
      {"ax", "_x", false, 1},
      // Bytes above 0x7F are negative when case is ignored, and so come before ASCII.
      {"\xE9", "a", true, -1},
      {"a", "\xE9", true, 1},
      {"\xE9", "a", false, 1},
      {"a", "\xE9", false, -1},
      {"", "", false, 0},
      {"", "a", true, -1},
      {"ab", "a", false, 1},
  };
  // Each row builds both texts from C strings, so none of these rows may contain an embedded NUL.
  for (auto const& c : cases) {
    int r = Str(c.a).compare(Str(c.b), c.ignoreCase);
    if (c.ignoreCase)
      EXPECT_EQ(r, c.expected) << c.a << " vs " << c.b;
    else
      EXPECT_EQ(sign(r), c.expected) << c.a << " vs " << c.b;
  }
  // operator< is case-sensitive, so "ABC" sorts first because 'A' is a smaller byte than 'a'.
  EXPECT_TRUE(Str("ABC") < Str("abc"));
  EXPECT_FALSE(Str("abc") < Str("abc"));
  EXPECT_TRUE(Str("ab") < Str("abc"));
}

// A text is a prefix only when it is non-empty, no longer than the other text and at least minimum
// bytes long.
TEST(Str, ComparePrefixTable) {
  struct Case {
    char const* self;
    char const* other;
    bool ignoreCase;
    std::size_t minimum;
    bool isPrefix;
  } cases[] = {
      {"Mon", "Months", true, 1, true},
      {"mon", "Months", false, 1, false},
      {"mon", "Months", true, 1, true},
      {"Months", "Months", false, 1, true},
      {"Monthsx", "Months", true, 1, false},
      {"", "x", true, 1, false},
      {"M", "", true, 1, false},
      {"M", "Months", false, 2, false},
      {"Mo", "Months", false, 2, true},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Str(c.self).comparePrefix(Str(c.other), c.ignoreCase, c.minimum) == 0, c.isPrefix)
        << c.self << " / " << c.other;
  // The shorter or empty cases answer exactly -1; the default minimum is 1.
  EXPECT_EQ(Str("Monthsx").comparePrefix(Str("Months"), true), -1);
  // Any empty operand answers exactly -1 before any byte is compared.
  EXPECT_EQ(Str("").comparePrefix(Str("x"), false), -1);
  // "Mar" matches the first 3 bytes of "march" when case is ignored, and meets the default minimum
  // of 1.
  EXPECT_EQ(Str("Mar").comparePrefix(Str("march"), true), 0);
}

// The readInteger rows cover a leading minus, leading zeros, a rejected plus sign and both ends of
// the int range.
TEST(Str, ReadIntegerTable) {
  struct Case {
    char const* text;
    int value;
    char const* rest;
  } cases[] = {
      {"-12abc", -12, "abc"},
      {"42", 42, ""},
      {"abc", 0, "abc"},
      {"-", 0, "-"},
      {"-x", 0, "-x"},
      {"007", 7, ""},
      {"", 0, ""},
      {"+3M", 0, "+3M"},
      {"2147483647x", 2147483647, "x"},
      {"-2147483648", -2147483647 - 1, ""},
      // Beyond the int range the text is not read as a number at all.
      {"2147483648M", 0, "2147483648M"},
      {"99999999999999999999999M", 0, "99999999999999999999999M"},
  };
  for (auto const& c : cases) {
    // Starting at 99 shows that every failure resets value to 0 rather than leaving it untouched.
    int v = 99;
    // For "2147483648M" the accumulated value exceeds INT_MAX with a positive sign, so the whole
    // text comes back. "-2147483648" passes because the limit is INT_MAX + 1 before the sign is
    // applied.
    Str rest = Str(c.text).readInteger(v);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(rest, Str(c.rest)) << c.text;
  }
}

// At precision 16, 1e15 still has few enough digits to print in full, while 1e16 switches to
// exponent form.
TEST(Str, AsStringTable) {
  struct Case {
    double value;
    char const* text;
  } cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e20, "1e+20"},
      {100.0, "100"},
      {0.00001, "1e-05"},
      {-0.0, "-0"},
      {1e15, "1000000000000000"},
      {1e16, "1e+16"},
      {123456789012345.6, "123456789012345.6"},
      {-2.5, "-2.5"},
  };
  for (auto const& c : cases) EXPECT_EQ(Str::asString(c.value), Str(c.text)) << c.text;
  // The same as the stream's general format with precision 16.
  for (double v : {3.14159, 1e-300, 6.02214076e23, 0.0001, 2.0 / 3.0}) {
    std::ostringstream os;
    os.precision(16);
    os << v;
    EXPECT_EQ(Str::asString(v), Str(os.str()));
  }
  EXPECT_EQ(Str::asString(-5), Str("-5"));
  EXPECT_EQ(Str::asString(0), Str("0"));
  // The most negative int, written as -2147483647 - 1, fits the 16-byte buffer together with its
  // sign.
  EXPECT_EQ(Str::asString(-2147483647 - 1), Str("-2147483648"));
}

// += returns a copy of the result, while append returns a reference that can be chained.
TEST(Str, BuildingTexts) {
  Str a("ab");
  Str copy = (a += Str("cd"));
  EXPECT_EQ(a, Str("abcd"));
  EXPECT_EQ(copy, Str("abcd"));
  a += Str("e");  // result discarded: nothing is lost
  EXPECT_EQ(a, Str("abcde"));
  // += returns a copy, so appending to the result leaves the object alone.
  (a += Str("f")) += Str("g");
  EXPECT_EQ(a, Str("abcdef"));

  Str b("x");
  b.append(Str("y")).append("z").append('!').append(std::string("?"));
  // Appending a null C string is a no-op rather than an error.
  b.append(static_cast<char const*>(nullptr));
  EXPECT_EQ(b, Str("xyz!?"));

  Str left("1");
  EXPECT_EQ(left + Str("2"), Str("12"));
  EXPECT_EQ(left + "2" + "3", Str("123"));
  // The literal converts to Str through the implicit constructor, so the Str-plus-Str operator is
  // used.
  EXPECT_EQ("0" + left, Str("01"));
  EXPECT_EQ(left, Str("1"));
  EXPECT_TRUE(left == "1");
  // In C++20 the member operator== taking a C string is also used with its operands reversed.
  EXPECT_TRUE("1" == left);
  EXPECT_FALSE(left == "12");
}

TEST(Str, StreamsWithWidthAndFill) {
  std::ostringstream os;
  os.width(5);
  os.fill('0');
  // The width applies only to the first insertion and then resets, so the output is "000ab"
  // followed by "c".
  os << Str("ab") << Str("c");
  EXPECT_EQ(os.str(), "000abc");
  std::ostringstream raw;
  // Streaming writes every byte, including the embedded NUL, because it goes through the
  // std::string.
  raw << Str(std::string("a\0b", 3));
  EXPECT_EQ(raw.str(), std::string("a\0b", 3));
}
