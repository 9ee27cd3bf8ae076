// The envelope on its own, with the real host attached in process and log "XL" captured: inner operations that
// return each state or throw each kind, as the members with their different policies show them.
#include "interfaces/xlgrid/Envelope.h"
#include "interfaces/xlgrid/Members.h"

#include "base/Report.h"
#include "base/Status.h"
#include "environment/Logs.h"
#include "platform/xlhost/AddinHost.h"
#include "platform/xlkit/CellMatrix.h"
#include "platform/xlkit/XlfExcel.h"
#include "platform/xlkit/XlfException.h"
#include "table/Except.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using XLGrid::Arguments;
using XLGrid::Policy;
using xlhost::Caller;
using xlhost::Value;
namespace Members = XLGrid::Members;

namespace {

// Each outcome names one way the inner operation can end, so a case can pick one and see how a
// member's policy turns it into a cell value and log lines.
enum class Does {
  Succeed,       // sets the result to 7, returns OK
  Warn,          // "careful", state 1
  Fail,          // "broke", state 2
  FailGravely,   // "grave", state 4
  FailSilently,  // an error with an empty message
  ThrowError,    // an Except holding the error "thrown"
  ThrowOk,       // an Except holding an OK status: the result stays missing
  ThrowStd,      // std::runtime_error("plain")
  ThrowMemory,   // std::bad_alloc
  ThrowString,   // std::string
  ThrowChars,    // a narrow text
  ThrowMatrix,   // a CellMatrix {1, "x"}
  ThrowOther,    // an int
  ThrowKit       // the kit's exception
};

// Only Succeed writes a result, and only when a result is given (the Flush test passes null); the
// states carry code -1, and each throw leaves the result untouched.
VX::Status act(Does what, xlw::XlfOper* result) {
  // Wraps a status in a Report that records this file and line, so a logged line carrying
  // "xlwinterface@" shows the envelope reported from its own place rather than the thrower's.
  auto except = [](VX::Status const& status) { return VX::Except(VX::Report(status, __FILE__, __LINE__)); };
  switch (what) {
    case Does::Succeed:
      if (result) result->Set(7.0);
      return VX::Status();
    case Does::Warn: return VX::Status("careful", VX::Status::warning, -1);
    case Does::Fail: return VX::Status("broke", VX::Status::error, -1);
    case Does::FailGravely: return VX::Status("grave", VX::Status::critical, -1);
    case Does::FailSilently: return VX::Status("", VX::Status::error, -1);
    case Does::ThrowError: throw except(VX::Status("thrown", VX::Status::error, -1));
    case Does::ThrowOk: throw except(VX::Status());
    case Does::ThrowStd: throw std::runtime_error("plain");
    case Does::ThrowMemory: throw std::bad_alloc();
    case Does::ThrowString: throw std::string("text thrown");
    case Does::ThrowChars: throw "chars thrown";
    case Does::ThrowMatrix: {
      xlw::CellMatrix matrix(1, 2);
      matrix(0, 0) = 1.0;
      matrix(0, 1) = "x";
      throw matrix;
    }
    case Does::ThrowOther: throw 5;
    case Does::ThrowKit: throw xlw::XlfException("kit");
  }
  // Reached only for a value outside the enumerators, which then reads as success.
  return VX::Status();
}

// Lines of log "XL" at one level, each cut to what follows "XL-Level N: ".
std::vector<std::string> linesAt(std::string const& log, int level) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string tag = "XL-Level " + std::to_string(level) + ": ";
  for (std::string line; std::getline(in, line);) {
    // The colon ends the tag, so the level-1 tag does not match a "XL-Level 12: " line; e.g.
    // "...XL-Level 2: #Err: x" at level 2 gives "#Err: x".
    std::size_t at = line.find(tag);
    if (at != std::string::npos) lines.push_back(line.substr(at + tag.size()));
  }
  return lines;
}

// Attaches the host in process for each test and sends log "XL" into `log` at level 5, so every
// case can count the lines written at levels 1 and 2.
class Envelope : public ::testing::Test {
protected:
  void SetUp() override {
    host.attachInProcess();
    VX::Logs::setStream("XL", &log, false).ignore();
    VX::Logs::setLevel("XL", 5).ignore();
  }
  void TearDown() override {
    // The log goes back to std::clog before the fixture's stream is destroyed, so no later write
    // reaches a dead stream.
    VX::Logs::setStream("XL", &std::clog, false).ignore();
    host.detach();
  }

  // One call from cell B2 with the argument "D1", run through the envelope under the policy.
  Value run(Policy const& policy, std::function<VX::Status(xlw::XlfOper&)> inner, bool wizard = false) {
    // The calling cell and the wizard flag are set before the envelope runs; the single argument
    // "D1" is what Sweep's failure text repeats, as in "Failed to Sweep domain D1broke".
    host.beginCall(Caller::cell("Calc", "B2"), wizard);
    xlhost::ValueBlock block({Value("D1")});
    XLValue* out = XLGrid::envelope(policy, std::array<XLValue*, 1>{block[0]},
                                    [&](Arguments<1>&, xlw::XlfOper& result) { return inner(result); });
    // A null answer from the envelope reads as a null value, which the kit-exception case expects.
    Value shown = out ? xlhost::readValue(*out) : Value::null();
    EXPECT_NO_THROW(host.endCall());
    // Zero outstanding means every value the host lent during the call was handed back, which the
    // lent-result test relies on.
    EXPECT_EQ(host.outstanding(), 0u);
    return shown;
  }
  // Adapts an outcome to the inner operation, passing the envelope's result so Succeed can set it
  // to 7.
  Value run(Policy const& policy, Does what, bool wizard = false) {
    return run(
        policy, [what](xlw::XlfOper& result) { return act(what, &result); }, wizard);
  }

  xlhost::AddinHost host;
  std::ostringstream log;
};

}  // namespace

// Each case pairs a member's policy with an outcome, the value the cell shows, and the text
// expected in at most one line at each log level.
TEST_F(Envelope, EachOutcomeAsTheMemberShowsItAndLogsIt) {
  struct Case {
    Policy const& policy;
    Does what;
    Value shown;
    char const* level1;  // a level-1 line holding this text; null: none
    char const* level2;  // a level-2 line holding this text; null: none
  } const cases[] = {
      {Members::Add, Does::Succeed, 7, nullptr, nullptr},
      {Members::Add, Does::Warn, "#Err - Failed to add tables : careful", nullptr,
       "#Err - Failed to add tables : careful"},
      {Members::Add, Does::Fail, "#Err - Failed to add tables : broke", nullptr, "#Err - Failed to add tables : broke"},
      {Members::Add, Does::FailGravely, "#Err - Failed to add tables : grave", nullptr, "tables : grave"},
      {Members::Add, Does::FailSilently, "#Err - Failed to add tables : ", nullptr, "#Err - Failed to add tables : "},
      {Members::Add, Does::ThrowError, "#Err - Failed to add tables : thrown", "thrown", "tables : thrown"},
      {Members::Add, Does::ThrowOk, Value::missing(), "", nullptr},
      {Members::Add, Does::ThrowStd, "plain", nullptr, nullptr},
      // Memory running out is a failure in the system's words, not the runtime's name for it.
      {Members::Add, Does::ThrowMemory,
       "#Err - Failed to add tables : Out of memory: the call needed more memory than the process could have",
       "Out of memory", "#Err - Failed to add tables : Out of memory"},
      {Members::IsTable, Does::ThrowMemory, false, "Out of memory", nullptr},
      {Members::CheckArena, Does::ThrowMemory,
       "#Err - Arena cannot be accessed : Out of memory: the call needed more "
       "memory than the process could have",
       "Out of memory", "#Err - Arena cannot be accessed : Out of memory"},
      {Members::Add, Does::ThrowString, "text thrown", nullptr, nullptr},
      {Members::Add, Does::ThrowChars, "chars thrown", nullptr, nullptr},
      {Members::Add, Does::ThrowMatrix, Value::array(1, 2, {1, "x"}), nullptr, nullptr},
      {Members::Add, Does::ThrowOther, Value::error(15), nullptr, nullptr},
      {Members::Add, Does::ThrowKit, Value::null(), nullptr, "VXTable_Add failed in the worksheet kit: kit"},
      {Members::Get, Does::Warn, "#Warning - careful", nullptr, "#Warning - careful"},
      {Members::Get, Does::Fail, "#Err - Failed to find table : broke", nullptr, "find table : broke"},
      {Members::GetDimension, Does::Warn, "#Warning - careful", nullptr, "#Warning - careful"},
      {Members::Validate, Does::Warn, "#Warning : careful", nullptr, nullptr},
      {Members::Validate, Does::Fail, "#Err - Failed to validate table : broke", nullptr, "validate table : broke"},
      {Members::IsTable, Does::Succeed, 7, nullptr, nullptr},
      {Members::IsTable, Does::Fail, false, nullptr, nullptr},
      {Members::IsEmpty, Does::Warn, false, nullptr, nullptr},
      {Members::IsTable, Does::ThrowError, false, "thrown", nullptr},
      {Members::CheckArena, Does::Succeed, 7, nullptr, nullptr},
      {Members::CheckArena, Does::Fail, Value::missing(), nullptr, nullptr},
      {Members::CheckArena, Does::ThrowError, "#Err - Arena cannot be accessed : thrown", "thrown",
       "#Err - Arena cannot be accessed : thrown"},
      {Members::Sweep, Does::Fail, "#Err - Failed to Sweep domain D1broke", nullptr,
       "#Err - Failed to Sweep domain D1broke"},
      {Members::Sweep, Does::Succeed, 7, nullptr, nullptr},
  };
  for (Case const& c : cases) {
    // The case number is the pointer difference from the array's start, e.g. the third case traces
    // as "case 2".
    SCOPED_TRACE(std::string(c.policy.name) + " case " + std::to_string(&c - cases));
    // Clearing the log before each call makes the line counts belong to that call alone.
    log.str("");
    EXPECT_EQ(run(c.policy, c.what), c.shown);
    std::vector<std::string> one = linesAt(log.str(), 1), two = linesAt(log.str(), 2);
    // Exactly one line when a text is expected and none otherwise, so a report written twice
    // fails.
    ASSERT_EQ(one.size(), c.level1 ? 1u : 0u) << log.str();
    ASSERT_EQ(two.size(), c.level2 ? 1u : 0u) << log.str();
    if (c.level1) {
      EXPECT_NE(one[0].find(c.level1), std::string::npos) << one[0];
      // An empty expected text (the OK Except) only asks that a level-1 line exists; its place is
      // not checked.
      if (*c.level1) {
        EXPECT_NE(one[0].find("xlwinterface@"), std::string::npos)
            << one[0];  // the envelope's place, not the thrower's
      }
    }
    if (c.level2) {
      EXPECT_NE(two[0].find(c.level2), std::string::npos) << two[0];
      // rfind from position 0 tests a prefix: even the Warn cases, shown as warnings or errors in
      // the cell, are logged as "#Err: ".
      EXPECT_EQ(two[0].rfind("#Err: ", 0), 0u) << two[0];  // always reported as an error, warnings too
      EXPECT_NE(two[0].find("xlwinterface@"), std::string::npos) << two[0];
    }
  }
}

// Under Load, a thrown error is logged first at level 1 and then at level 2, and the failure text
// appears after the level-2 tag.
TEST_F(Envelope, AnExceptIsReportedOnceAtEachLevelInOrder) {
  run(Members::Load, Does::ThrowError);
  std::string text = log.str();
  std::size_t first = text.find("XL-Level 1: "), second = text.find("XL-Level 2: ");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(text.find("#Err - Failed to load table : thrown", second), std::string::npos);
}

TEST_F(Envelope, MembersWithoutAResultShowTheirSuccessText) {
  // Flush takes no arguments and no result, so act gets null and Succeed writes nothing; the
  // policy's success text is what shows.
  auto flush = [&](Does what) {
    host.beginCall(Caller::cell("Calc", "A1"));
    XLValue* out =
        XLGrid::envelope(Members::Flush, std::array<XLValue*, 0>{}, [&](Arguments<0>&) { return act(what, nullptr); });
    Value shown = xlhost::readValue(*out);
    host.endCall();
    return shown;
  };
  EXPECT_EQ(flush(Does::Succeed), Value("Domain Cleared, you are advised to disable this function now"));
  EXPECT_EQ(flush(Does::Fail), Value("#Err - Failed to Flush object store : broke"));
  // SetUser does take the argument, through run, yet still shows its own success text on success.
  EXPECT_EQ(run(Members::SetUser, Does::Succeed), Value("User created successfully"));
}

// In the wizard, Save answers true and Get answers missing without calling the inner work, while
// Create runs it; the count then reaches 2 with Create and the non-wizard Save, and nothing is
// logged.
TEST_F(Envelope, TheWizardGetsItsAnswerWithoutAnyWork) {
  int ran = 0;
  auto counted = [&](xlw::XlfOper& result) {
    ++ran;
    result.Set("worked");
    return VX::Status();
  };
  EXPECT_EQ(run(Members::Save, counted, true), Value(true));
  EXPECT_EQ(run(Members::Get, counted, true), Value::missing());
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(run(Members::Create, counted, true), Value("worked"));  // no test: the work is done
  EXPECT_EQ(run(Members::Save, counted, false), Value("worked"));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(log.str(), "");
}

// The inner work has the host coerce 2.5 to text straight into the result, so the result is
// host-owned; the envelope shows a copy, "2.5", and run() checks the lent value was handed back.
TEST_F(Envelope, AResultLentByTheHostIsCopiedAndHandedBack) {
  auto lent = [&](xlw::XlfOper& result) {
    XLValue number{};
    number.type = XLT_NUM;
    number.v.num = 2.5;
    XLValue kind{};
    kind.type = XLT_INT;
    kind.v.w = XLT_STR;
    // The second argument is the type to coerce to, here a string.
    xlw::XlfExcel::Instance().Call(XLFN_COERCE, result.get(), {&number, &kind});
    EXPECT_TRUE(result.IsHostOwned());
    return VX::Status();
  };
  EXPECT_EQ(run(Members::Add, lent), Value("2.5"));  // run() checks that nothing lent is left outstanding
  // A failure after the result was lent shows the error text, and the lent value must still be
  // returned, as run() checks.
  auto lentThenFailed = [&](xlw::XlfOper& result) {
    lent(result).ignore();
    return VX::Status("broke", VX::Status::error, -1);
  };
  EXPECT_EQ(run(Members::Add, lentThenFailed), Value("#Err - Failed to add tables : broke"));
}
