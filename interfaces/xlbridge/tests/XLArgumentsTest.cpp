/*
 * Exercises the argument converters on values made as the host makes them: text, flag, integer,
 * double and date conversion with their missing and error flags, the texts for host error codes,
 * and reading values from the user registry. Each case checks the returned status, the output and
 * the flags after the call.
 */
#include "interfaces/xlbridge/XLArguments.h"

#include "BridgeHost.h"
#include "platform/xlkit/XlfException.h"

using VX::Status;
using VX::Str;
using xlhost::Value;

namespace {

using XLArgumentsTest = BridgeHost;

TEST_F(XLArgumentsTest, TextFlagMatrix) {
  // A reference to this error cell is what makes the last case's conversion fail.
  host.put("Data", "A1", {{Value::error(42)}});
  struct Case {
    Value in;
    bool missingIn, errorIn;
    char const* text;  // the text after the call; the default is "default"
    char const* message;
    bool missingOut, errorOut;
  } const cases[] = {
      {Value::missing(), false, false, "default", "Missing parameter", false, false},
      {Value::missing(), true, false, "default", "", true, false},
      {"", false, false, "default", "", false, false},
      {1.5, false, false, "1.5", "", false, false},
      {"plain", false, true, "plain", "", false, false},
      {Value::error(7), false, true, "default", "", false, false},  // allowed: no text, flag cleared
      {Value::error(7), false, false, "default", "input is Excel error", false, false},
      {"#Err - Failed to save", false, true, "#Err - Failed to save", "input '#Err - Failed to save' is Varnelt Error",
       false, false},
      {ref("Data", "A1"), false, false, "default", "Conversion to string failed : code 32", false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.in.literal());
    Str text = "default";
    // missing set beforehand allows a missing value and stays set; error set beforehand allows a
    // host error or error text and is cleared by the call.
    bool missing = c.missingIn, error = c.errorIn;
    Status status = xlOperToString(arg(c.in), text, missing, error);
    EXPECT_EQ(status.text, Str(c.message));
    // A case holds only when an empty message goes with ok and any message with a failure.
    EXPECT_EQ(status.ok(), *c.message == 0);
    EXPECT_EQ(text, Str(c.text));
    EXPECT_EQ(missing, c.missingOut);
    EXPECT_EQ(error, c.errorOut);
  }
  Str text;
  bool missing = false, error = false;
  // A missing value that was not allowed fails with code -1.
  EXPECT_EQ(xlOperToString(arg(Value::missing()), text, missing, error).code, -1);
}

TEST_F(XLArgumentsTest, NumbersFlagsAndDates) {
  bool missing = false, error = false;
  bool flag = false;
  EXPECT_TRUE(xlOperToBool(arg(true), flag, missing, error).ok());
  EXPECT_TRUE(flag);
  // A text that is no flag throws instead of returning a status.
  EXPECT_THROW(xlOperToBool(arg("x"), flag, missing, error), xlw::XlfException);
  int number = 9;
  EXPECT_TRUE(xlOperToInteger(arg(3.9), number, missing, error).ok());
  EXPECT_EQ(number, 3);
  missing = true;
  // With missing allowed, the output keeps its earlier value and the flag stays set.
  EXPECT_TRUE(xlOperToInteger(arg(Value::missing()), number, missing, error).ok());
  EXPECT_TRUE(missing);
  EXPECT_EQ(number, 3);  // the default stays
  missing = false;

  VX::AnalyticDouble value;
  EXPECT_TRUE(xlOperToDouble(arg("2.5"), value, missing, error).ok());
  EXPECT_EQ(value.get(), 2.5);
  // A failed parse leaves value at its last good 2.5.
  Status status = xlOperToDouble(arg("abc"), value, missing, error);
  EXPECT_EQ(status.text, Str("Conversion to integer failed : code 32"));
  EXPECT_EQ(value.get(), 2.5);

  struct DateCase {
    Value in;
    char const* date;  // the date after the call, from 01-Jan-2000
  } const dates[] = {
      {45000.7, "15-Mar-2023"}, {0.0, "01-Jan-2000"},   {"", "01-Jan-2000"},
      {1e12, "01-Jan-2000"},    {1e300, "01-Jan-2000"},
  };
  // Only 45000.7 moves the date; zero, an empty text and numbers too large for a date all return
  // ok and leave 01-Jan-2000 in place.
  for (auto const& d : dates) {
    VX::Date date(Str("01-Jan-2000"));
    EXPECT_TRUE(xlOperToDate(arg(d.in), date, missing, error).ok()) << d.in.literal();
    EXPECT_EQ(date.getDate(), Str(d.date)) << d.in.literal();
  }
}

TEST_F(XLArgumentsTest, ErrorCodeTexts) {
  EXPECT_EQ(xlReportError(7).text, Str("Error - division by zero detected "));
  EXPECT_EQ(xlReportError(42).text, Str("Error - value #NA detected "));
  // An unknown code still gets a text, with error state and code -1.
  Status unknown = xlReportError(99);
  EXPECT_EQ(unknown.text, Str("Error -  Unexpected eror 99 detected "));
  EXPECT_EQ(unknown.state, Status::error);
  EXPECT_EQ(unknown.code, -1);
}

// The registry holds user key Software\Morvane Software\Bridge with Colour = Blue (see the test's fixture).
TEST_F(XLArgumentsTest, RegistryValues) {
  char const* key = "Software\\Morvane Software\\Bridge";
  xlw::XlfOper out(arg("untouched"));
  EXPECT_TRUE(xlReadRegistryValue(arg(key), arg("Colour"), arg("Grey"), out).ok());
  EXPECT_EQ(read(out), Value("Blue"));
  // An absent value name answers the default argument; a missing default gives an empty text.
  EXPECT_TRUE(xlReadRegistryValue(arg(key), arg("Shape"), arg("Grey"), out).ok());
  EXPECT_EQ(read(out), Value("Grey"));
  EXPECT_TRUE(xlReadRegistryValue(arg(key), arg("Shape"), arg(Value::missing()), out).ok());
  EXPECT_EQ(read(out), Value(""));

  xlw::XlfOper kept(arg("untouched"));
  // A failed read leaves the output as it was.
  Status status = xlReadRegistryValue(arg("Software\\Morvane Software\\Absent"), arg("Colour"), arg("x"), kept);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(read(kept), Value("untouched"));
  status = xlReadRegistryValue(arg("Software\\Morvane Software\\..\\Bridge"), arg("Colour"), arg("x"), kept);
  EXPECT_FALSE(status.ok());  // refused by the registry, never resolved to ...\Bridge
  EXPECT_EQ(read(kept), Value("untouched"));
  EXPECT_EQ(xlReadRegistryValue(arg(Value::missing()), arg("Colour"), arg("x"), kept).text, Str("Missing parameter"));
}

}  // namespace
