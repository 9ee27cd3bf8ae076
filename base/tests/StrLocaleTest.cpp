// Number texts do not depend on the process's C locale: a comma as the decimal separator in
// LC_NUMERIC must not reach the texts that cells and files are written with.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/Str.h"

using VX::Str;

namespace {

// Compiles a German locale (comma decimal separator) into the sandbox and selects it for
// LC_NUMERIC; false when the tools or locale sources are not there.
bool selectCommaLocale() {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::string dir = std::string(sandbox ? sandbox : "/tmp") + "/locales";
  std::string command =
      "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace

TEST(StrLocale, AsStringKeepsThePointUnderACommaLocale) {
  if (!selectCommaLocale()) GTEST_SKIP() << "no comma locale can be made here";
  struct Case {
    double value;
    char const* text;
  } cases[] = {{0.1, "0.1"}, {-2.5, "-2.5"}, {1e-05, "1e-05"}, {123456789012345.6, "123456789012345.6"}};
  for (auto const& c : cases) EXPECT_EQ(Str::asString(c.value), Str(c.text)) << c.text;
  std::setlocale(LC_NUMERIC, "C");
}

TEST(StrLocale, AsStringIsTheStreamsGeneralFormat) {
  // Special values and both ends of the range, as an ostream at precision 16 writes them.
  double const values[] = {0.0,
                           -0.0,
                           1.0 / 0.0,
                           -1.0 / 0.0,
                           5e-324,
                           1.7976931348623157e308,
                           2.2250738585072014e-308,
                           9007199254740993.0,
                           0.30000000000000004,
                           1e16,
                           1e-4};
  for (double v : values) {
    std::ostringstream os;
    os.precision(16);
    os << v;
    EXPECT_EQ(Str::asString(v), Str(os.str())) << os.str();
  }
}
