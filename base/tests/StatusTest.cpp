/*
 * Exercises Status and Report: defaults, the prefix that the constructor reads back, plain set and
 * clear, the append rules, the display format and Report's file trimming. The tables compare the
 * display output with message(true) and with the stream operator, so all three output paths are
 * held to one text. The round-trip check ties display and the constructor together.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/Report.h"
#include "base/Status.h"

using VX::Report;
using VX::Status;
using VX::Str;

namespace {
// Captures display output as a std::string so that trailing newlines can be compared exactly.
std::string shown(Status const& s) {
  std::ostringstream os;
  s.display(os);
  return os.str();
}
std::string shown(Report const& r) {
  std::ostringstream os;
  r.display(os);
  return os.str();
}
}  // namespace

TEST(Status, DefaultIsOkAndDisplaysOk) {
  Status s;
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.state, Status::OK);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(shown(s), "OK\n");
  EXPECT_EQ(s.message(false), Str());
  EXPECT_EQ(s.message(true), Str("OK\n"));
}

// The constructor's code argument defaults to -1, which display hides, so only the prefix and the
// message appear.
TEST(Status, DefaultCodeIsMinusOne) {
  Status s("x", Status::error);
  EXPECT_EQ(s.code, -1);
  EXPECT_EQ(shown(s), "#Err: x");
}

// Each row passes code 7 to check that prefix parsing changes the state and the text but never the
// code.
TEST(Status, ConstructorReadsDisplayPrefix) {
  struct Case {
    char const* text;
    Status::State given;
    Status::State state;
    char const* message;
  } cases[] = {
      {"#err: disk full", Status::OK, Status::error, "disk full"},
      {"#ERR: disk full", Status::warning, Status::error, "disk full"},
      {"#Critical Error: boom", Status::OK, Status::critical, "boom"},
      {"#warning: low", Status::error, Status::warning, "low"},
      {"#Err: ", Status::OK, Status::error, ""},
      // Not recognised: kept whole with the given state.
      {"#Warning:x", Status::OK, Status::OK, "#Warning:x"},
      {"# Err: x", Status::OK, Status::OK, "# Err: x"},
      {"#Err - failed", Status::error, Status::error, "#Err - failed"},
      {"#Warning : x", Status::OK, Status::OK, "#Warning : x"},
      {"#Err:", Status::OK, Status::OK, "#Err:"},
      {"Err: x", Status::OK, Status::OK, "Err: x"},
      {"#", Status::warning, Status::warning, "#"},
  };
  for (auto const& c : cases) {
    // The given state wins only when no prefix matches, as in the "#" and "#Err:" rows. Those rows
    // are too short or lack the blank after the colon.
    Status s(c.text, c.given, 7);
    EXPECT_EQ(s.state, c.state) << c.text;
    EXPECT_EQ(s.message(false), Str(c.message)) << c.text;
    EXPECT_EQ(s.code, 7) << c.text;
  }
  Status s("#err: disk full", Status::OK, 7);
  EXPECT_EQ(shown(s), "#Err: 7 disk full");
  // The display of an error or warning with no positive code reads back as the same status.
  for (Status original : {Status("gone", Status::error, -1), Status("careful", Status::warning, 0),
                          Status("boom", Status::critical, -1)}) {
    Status back(original.message(true), Status::OK, original.code);
    EXPECT_EQ(back.state, original.state);
    EXPECT_EQ(back.message(false), original.message(false));
  }
}

// set stores "#Err: x" verbatim with the warning state it was given, unlike the constructor.
TEST(Status, SetReadsNoPrefixAndClearResets) {
  Status s;
  s.set("#Err: x", Status::warning, 3);
  EXPECT_EQ(s.state, Status::warning);
  EXPECT_EQ(s.message(false), Str("#Err: x"));
  EXPECT_EQ(s.code, 3);
  // clear hands back the same object, so calls can be chained.
  EXPECT_EQ(&s.clear(), &s);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.code, 0);
  EXPECT_TRUE(s.message(false).empty());
}

// The streamed numbers check every integer overload and the double path. The code stays 0 because
// appending never touches it.
TEST(Status, AppendingTurnsOkIntoErrorAndKeepsCode) {
  Status s;
  s << "Failed " << Str("to ") << std::string("read ") << 3 << " " << 4L << " " << 5UL << " " << 6ULL << " " << -7
    << " " << 0.5;
  EXPECT_EQ(s.state, Status::error);
  EXPECT_EQ(s.code, 0);
  EXPECT_EQ(s.message(false), Str("Failed to read 3 4 5 6 -7 0.5"));

  Status w("careful", Status::warning, 9);
  w << " more";
  EXPECT_EQ(w.state, Status::warning);
  EXPECT_EQ(w.code, 9);
  EXPECT_FALSE(w.ok());

  // A null C string appends nothing but still flips ok to error, the same as an empty append.
  Status n;
  n << static_cast<char const*>(nullptr);
  EXPECT_EQ(n.state, Status::error);
  EXPECT_EQ(n.code, 0);
  EXPECT_TRUE(n.message(false).empty());

  // Streaming a state after the text turns the error made by appending into a warning. Streaming
  // OK makes it ok again while the text remains.
  Status loaded;
  loaded << "Loaded library" << Status::warning;
  EXPECT_EQ(loaded.state, Status::warning);
  EXPECT_EQ(loaded.message(false), Str("Loaded library"));
  loaded << Status::OK;
  EXPECT_TRUE(loaded.ok());
}

// State 3 has no prefix. For example, state 3 with code 0 and no text prints just "\n". An ok
// status with code 12 and no text prints "OK12 \n", because "OK" is followed directly by the code.
TEST(Status, DisplayTable) {
  struct Case {
    Status status;
    char const* text;
  } cases[] = {
      {Status("", Status::error, -1), "#Err: \n"}, {Status("x", Status::State(3), -1), "x"},
      {Status("", Status::State(3), 0), "\n"},     {Status("done", Status::OK, 0), "done"},
      {Status("done", Status::OK, 5), "5 done"},   {Status("", Status::warning, 12), "#Warning: 12 \n"},
      {Status("", Status::OK, 12), "OK12 \n"},     {Status("boom", Status::critical, 0), "#Critical Error: boom"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(shown(c.status), c.text);
    // message(true) has to reproduce display exactly, including the trailing newline for an empty
    // message.
    EXPECT_EQ(c.status.message(true), Str(c.text));
    std::ostringstream os;
    os << c.status;
    EXPECT_EQ(os.str(), c.text);
  }
}

// The mixed path "a/b\\reader" checks that the last separator of either kind is the cut point.
TEST(Report, KeepsFileNameAndDisplaysWithLine) {
  Report r(Status("x", Status::error, -1), "a/b\\reader", 10);
  EXPECT_EQ(r.file, Str("reader"));
  EXPECT_EQ(r.line, 10);
  EXPECT_EQ(shown(r), "#Err: x => reader@10\n");
  EXPECT_EQ(Report(Status(), "c:\\src\\x.cpp", 3).file, Str("x.cpp"));
  EXPECT_EQ(Report(Status(), "/src/dir/y.cpp", 3).file, Str("y.cpp"));
  EXPECT_EQ(Report(Status(), "plain.cpp", 3).file, Str("plain.cpp"));
  // A path ending in a separator yields an empty file name, not the directory name.
  EXPECT_EQ(Report(Status(), "dir/", 3).file, Str());

  Report ok(Status(), "f", 4);
  EXPECT_EQ(shown(ok), "OK\n => f@4\n");

  // A default Report has line -1 and an empty file, so its display shows "@-1" with no name.
  Report none;
  EXPECT_EQ(none.line, -1);
  EXPECT_TRUE(none.ok());
  EXPECT_EQ(shown(none), "OK\n => @-1\n");
  std::ostringstream os;
  os << r;
  EXPECT_EQ(os.str(), "#Err: x => reader@10\n");

  // Appends work on the status part; copies keep file and line.
  r << " more";
  Report copy(r);
  EXPECT_EQ(copy.message(false), Str("x more"));
  EXPECT_EQ(copy.file, Str("reader"));
  EXPECT_EQ(copy.line, 10);
}
