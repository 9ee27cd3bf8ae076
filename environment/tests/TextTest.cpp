/*
 * Checks that Environment converts between narrow and wide text as UTF-8 under any global locale,
 * that the conversions round-trip through the classic-locale overloads, and that each byte or wide
 * unit that has no form becomes a default character.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "environment/Environment.h"

using VX::Environment;

TEST(TextConversion, NarrowTextIsUtf8WhateverTheLocale) {
  // Under the "C" locale a locale-driven conversion could not map non-ASCII text, so passing here
  // shows the conversion ignores the global locale.
  std::setlocale(LC_ALL, "C");
  struct Case {
    char const* narrow;
    wchar_t const* wide;
  } const cases[] = {
      {"", L""},
      {"plain ASCII", L"plain ASCII"},
      {"\xC3\xA9", L"\u00E9"},  // é
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       L"Gr\u00FC\u00DFe"},                 // two-byte forms
      {"\xE2\x82\xAC 5", L"\u20AC 5"},      // € (three bytes)
      {"\xF0\x9F\x98\x80", L"\U0001F600"},  // four bytes
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Environment::ToWide(c.narrow), std::wstring(c.wide)) << c.narrow;
    EXPECT_EQ(Environment::ToNarrow(c.wide), std::string(c.narrow)) << c.narrow;
    // The overloads that take an explicit locale give the same UTF-8 round trip; ToNarrow takes
    // its default character before the locale.
    EXPECT_EQ(Environment::ToNarrow(Environment::ToWide(c.narrow, std::locale::classic()).c_str(), L'?',
                                    std::locale::classic()),
              std::string(c.narrow));
  }
}

TEST(TextConversion, OnlyWhatHasNoFormBecomesTheDefault) {
  // Bytes that are not UTF-8: a stray continuation, a cut sequence, an overlong form, a surrogate, 0xFF.
  EXPECT_EQ(Environment::ToWide("a\x80z"), std::wstring(L"a?z"));
  EXPECT_EQ(Environment::ToWide("a\xC3"), std::wstring(L"a?"));
  EXPECT_EQ(Environment::ToWide("\xC0\xAF"), std::wstring(L"??"));
  EXPECT_EQ(Environment::ToWide("\xED\xA0\x80"), std::wstring(L"???"));
  EXPECT_EQ(Environment::ToWide("\xFF"
                                "b"),
            std::wstring(L"?b"));
  // Values that are no Unicode scalar.
  wchar_t const surrogate[] = {L'x', static_cast<wchar_t>(0xD800), 0};
  wchar_t const beyond[] = {static_cast<wchar_t>(0x110000), L'y', 0};
  EXPECT_EQ(Environment::ToNarrow(surrogate), "x?");
  // The second argument replaces '?' as the default.
  EXPECT_EQ(Environment::ToNarrow(beyond, L'#'), "#y");
  // Null input gives an empty string.
  EXPECT_EQ(Environment::ToNarrow(nullptr), "");
  EXPECT_EQ(Environment::ToWide(nullptr), std::wstring());
}

TEST(TextConversion, MakersName) { EXPECT_EQ(Environment::CompanyName(), VX::Str("Morvane Software")); }
