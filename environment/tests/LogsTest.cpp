/*
 * Tests the logging registry behind Logs. A log is made by its first send, and the empty name sets
 * the level, stream and format for every existing log and for logs made later. Streams can be
 * files opened from a folder and a base name, and every operation must keep quiet once the
 * registry is destroyed at exit. The fixture gives each test no logs, standard output, level 4 and
 * no prefix, and points std::cout at a string buffer so that tests compare the exact lines
 * written. Tests that write files get a folder named after the test, under the sandbox variable or
 * the temp directory, which TearDown removes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "environment/Logs.h"

namespace fs = std::filesystem;
using VX::Logs;
using VX::Str;

namespace {

// Level changes are framed by this line of 88 '=' characters, one above and one below, as the
// default-level test expects.
std::string const Banner = std::string(88, '=') + "\n";

// Reads the whole file in binary mode, so that expected line endings are compared byte for byte.
std::string readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Collects the names Logs::list reports and drops its status; the tests compare the result, in
// order, with expected names.
std::vector<Str> logNames() {
  std::vector<Str> names;
  Logs::list(names).ignore();
  return names;
}

// Every test starts with no logs, the default settings, and standard output captured.
class LogsTest : public ::testing::Test {
protected:
  // Clearing first leaves no log to announce the level change. std::cout is redirected only after
  // the resets, so captured starts empty.
  void SetUp() override {
    Logs::clear("", -1);
    Logs::setStream("", &std::cout, false).ignore();
    Logs::setLevel("", 4).ignore();
    Logs::setFormat("", false, false).ignore();  // exact lines; the prefix itself is the log's own test
    // The default stream is &std::cout, so log lines go to whatever buffer cout holds when they
    // are written, which is captured from here on; old keeps the real buffer for TearDown.
    old = std::cout.rdbuf(captured.rdbuf());
    char const* sandbox = std::getenv("VX_TEST_SANDBOX");
    // The test's own name keeps each test's files apart from the others.
    dir = fs::path(sandbox ? sandbox : fs::temp_directory_path().string()) /
          ("logs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    Logs::setStream("", &std::cout, false).ignore();  // closes whatever file the registry still holds
    Logs::setFormat("", true, true).ignore();
    Logs::clear("", -1);
    // captured is destroyed with the fixture, so cout must get its own buffer back before then.
    std::cout.rdbuf(old);
    fs::remove_all(dir);
  }
  std::ostringstream captured;
  std::streambuf* old = nullptr;
  fs::path dir;
};

}  // namespace

TEST_F(LogsTest, FirstSendMakesTheLogOnStandardOutputAtLevelFour) {
  // The first send makes "XL" at the default level 4. Level 2 is written (2 <= 4) and the level 5
  // send is dropped (5 > 4). A Report prints as "#Err: text => file@line".
  EXPECT_TRUE(Logs::send("XL", VX::Report(VX::Status("failed", VX::Status::error, -1), "A.cpp", 3), 2).ok());
  EXPECT_TRUE(Logs::send("XL", Str("too detailed"), 5).ok());
  EXPECT_EQ(captured.str(), "XL-Level 2: #Err: failed => A.cpp@3\n");
  EXPECT_EQ(logNames(), (std::vector<Str>{"XL"}));
  EXPECT_EQ(Logs::get("XL")->level(), 4);
  // Repeated gets return one object per name, and the empty name never names a log.
  EXPECT_EQ(Logs::get("XL").get(), Logs::get("XL").get());
  EXPECT_TRUE(Logs::get("").isNull());
}

TEST_F(LogsTest, TheEmptyNameReachesExistingLogsAndMakesNone) {
  // The empty name sends to every existing log; with none there, nothing is made and nothing
  // printed.
  Logs::send("", Str("nobody hears"), 0).ignore();
  EXPECT_TRUE(logNames().empty());
  EXPECT_EQ(captured.str(), "");
  Logs::send("B", Str("b"), 1).ignore();
  Logs::send("A", Str("a"), 1).ignore();
  // Drops the lines from the logs' first sends so that only the broadcast is compared.
  captured.str("");
  VX::Except error(VX::Report(VX::Status("boom", VX::Status::error, -1), "E.cpp", 9));
  Logs::send("", error, 2).ignore();
  EXPECT_EQ(captured.str(), "A-Level 2: #Err: boom => E.cpp@9\nB-Level 2: #Err: boom => E.cpp@9\n");  // name order
}

TEST_F(LogsTest, DefaultLevelAppliesToLaterLogsWithTheirBanner) {
  Logs::send("XL", Str("x"), 1).ignore();
  captured.str("");
  // Raising the default to 5 is announced in each existing log at level 4, between two banners; XL
  // itself keeps level 4.
  Logs::setLevel("", 5).ignore();
  EXPECT_EQ(captured.str(), Banner + "XL-Level 4: Changing Log level to 5\n" + Banner);
  captured.str("");
  // A log made after the change starts at level 5 and announces that level before its first line.
  Logs::send("VX", Str("detail"), 5).ignore();
  // The time display is applied after the level, so the new log's announcement still carries the time.
  EXPECT_TRUE(std::regex_match(
      captured.str(),
      std::regex(Banner + R"(\d\d:\d\d:\d\d VX-Level 4: Changing Log level to 5\n)" + Banner + "VX-Level 5: detail\n")))
      << captured.str();
  // A named level changes only that log; VX keeps the default it was made with.
  Logs::setLevel("XL", 2).ignore();
  EXPECT_EQ(Logs::get("XL")->level(), 2);
  EXPECT_EQ(Logs::get("VX")->level(), 5);
}

TEST_F(LogsTest, EmptyNameMovesEveryLogToOneAppendedFile) {
  // The file already holds a line, so the expected content shows the registry appends to it and
  // does not truncate.
  fs::path file = dir / "xlGrid.log";
  std::ofstream(file) << "earlier run\n";
  Logs::send("XL", Str("before"), 1).ignore();
  // Setting a level for an unknown name makes that log, here at level 5.
  Logs::setLevel("SQL", 5).ignore();
  captured.str("");
  // Opens dir/xlGrid.log and moves every log there, XL and SQL included; VX, made afterwards,
  // writes there too.
  EXPECT_TRUE(Logs::setStream("", Str(dir.string()), "xlGrid").ok());
  Logs::send("VX", Str("later log"), 2).ignore();
  // The broadcast reaches SQL, VX and XL in name order, all in the shared file.
  Logs::send("", Str("everyone"), 3).ignore();
  EXPECT_EQ(captured.str(), "");
  Logs::setStream("", &std::cout, false).ignore();  // the registry closes its file
  std::string content = readFile(file);
  // The relocation line reaches only the log at level 5.
  std::string relocation = "earlier run\nSQL-Level 5: Changing log location to " + file.string() + " => Logs.cpp@";
  // The announcement ends with a source file and line whose number is not fixed, so only its
  // prefix is compared and the rest of that line is skipped by searching for its newline.
  ASSERT_EQ(content.substr(0, relocation.size()), relocation);
  EXPECT_EQ(content.substr(content.find('\n', relocation.size()) + 1),
            "VX-Level 2: later log\nSQL-Level 3: everyone\nVX-Level 3: everyone\nXL-Level 3: everyone\n");
}

TEST_F(LogsTest, ANamedLogOwnsItsFileUntilTheSharedOneReplacesIt) {
  Logs::send("XL", Str("x"), 1).ignore();
  // The subfolder "own" does not exist yet; the later read of own/sql.log shows that setStream
  // creates it.
  Logs::setStream("SQL", Str((dir / "own").string()), "sql").ignore();
  Logs::send("SQL", Str("to own file"), 1).ignore();
  Logs::send("XL", Str("still on stdout"), 1).ignore();
  // The shared file also replaces SQL's own file and closes it, which is why own/sql.log can be
  // read before the registry is reset.
  Logs::setStream("", Str(dir.string()), "shared").ignore();
  Logs::send("SQL", Str("to shared file"), 1).ignore();
  EXPECT_EQ(readFile(dir / "own" / "sql.log"), "SQL-Level 1: to own file\n");  // closed, so flushed
  Logs::setStream("", &std::cout, false).ignore();
  EXPECT_EQ(readFile(dir / "shared.log"), "SQL-Level 1: to shared file\n");
  // XL moved to the shared file and wrote nothing more, so standard output holds only its lines
  // from before.
  EXPECT_EQ(captured.str(), "XL-Level 1: x\nXL-Level 1: still on stdout\n");
}

TEST_F(LogsTest, CallersStreamsAreNeverDeletedOwnedOnesAre) {
  std::ostringstream mine;
  // The caller keeps ownership of mine (false); A, made next, takes it as the default stream.
  Logs::setStream("", &mine, false).ignore();
  Logs::send("A", Str("one"), 1).ignore();
  // Gives A a file the registry owns, dir/a.log, which the next line replaces.
  Logs::setStream("A", Str(dir.string()), "a").ignore();
  Logs::setStream("A", &mine, false).ignore();                 // deletes only the file it owned
  Logs::setStream("", new std::ostringstream, true).ignore();  // the registry owns this one...
  Logs::setStream("", &mine, false).ignore();                  // ...and deletes it here (leak checkers watch)
  Logs::send("A", Str("two"), 1).ignore();
  // Both of A's lines reach mine, so replacing the owned file and the owned string stream left the
  // caller's stream intact.
  EXPECT_EQ(mine.str(), "A-Level 1: one\nA-Level 1: two\n");
}

TEST_F(LogsTest, FormatFlagsTimeFirst) {
  Logs::send("A", Str("a"), 1).ignore();
  // The empty name puts a day-month-year prefix on A and also on B, which is made later.
  Logs::setFormat("", false, true).ignore();
  Logs::send("A", Str("dated"), 1).ignore();
  Logs::send("B", Str("dated too"), 1).ignore();
  std::regex dated(
      R"(A-Level 1: a\n\d\d-[A-Z][a-z]{2}-\d{4} A-Level 1: dated\n\d\d-[A-Z][a-z]{2}-\d{4} B-Level 1: dated too\n)");
  EXPECT_TRUE(std::regex_match(captured.str(), dated)) << captured.str();
  captured.str("");
  // A named format changes B alone, to a time prefix with no date.
  Logs::setFormat("B", true, false).ignore();
  Logs::send("B", Str("timed"), 1).ignore();
  EXPECT_TRUE(std::regex_match(captured.str(), std::regex(R"(\d\d:\d\d:\d\d B-Level 1: timed\n)"))) << captured.str();
}

TEST_F(LogsTest, AFileThatCannotBeOpenedIsAnsweredAndEveryLogKeepsItsStream) {
  // A plain file stands where the folder "plain" is needed, so opening plain/sub/x.log fails with
  // "Not a directory".
  std::ofstream(dir / "plain") << "x";
  Logs::send("A", Str("a"), 1).ignore();
  std::ostringstream mine;
  Logs::setStream("B", &mine, false).ignore();
  Str const folder((dir / "plain" / "sub").string());
  Str const path = folder + "/x.log";
  // A named log and the empty name both fail with the same message, which names the full path.
  for (char const* log : {"B", ""}) {
    VX::Status status = Logs::setStream(log, folder, "x");
    EXPECT_FALSE(status.ok()) << log;
    EXPECT_EQ(status.message(false), "Unable to open log file " + path + ": Not a directory") << log;
  }
  // After the failures each log still has its stream: A and the default on standard output, B on
  // mine.
  Logs::send("", Str("kept"), 1).ignore();
  Logs::send("C", Str("later log"), 1).ignore();  // the default stream is kept too
  EXPECT_EQ(captured.str(), "A-Level 1: a\nA-Level 1: kept\nC-Level 1: later log\n");
  EXPECT_EQ(mine.str(), "B-Level 1: kept\n");
  // The failed open leaves the blocking file as it was.
  EXPECT_EQ(readFile(dir / "plain"), "x");
}

namespace {

std::ostringstream g_late;  // outlives the registry: made before main, destroyed after the exit handlers

void afterTheLogsAreGone() {
  bool quiet = Logs::send("Late", Str("too late"), 0).ok() && Logs::setLevel("", 6).ok() &&
               Logs::setStream("", &g_late, false).ok() && Logs::setFormat("", true, true).ok() &&
               Logs::get("Late").isNull() && g_late.str().empty();
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::ifstream in(fs::path(sandbox ? sandbox : "/tmp") / "logs-exit" / "final.log");
  std::string line;
  std::getline(in, line);
  // _Exit skips any later handlers and destructors, so nothing else can change the exit code.
  std::_Exit(quiet && line == "last line" ? 0 : 5);
}

}  // namespace

TEST(LogsDeathTest, AfterDestructionEveryOperationIsAQuietNoOp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, in which the registry is made below
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  fs::path dir = fs::path(sandbox ? sandbox : "/tmp") / "logs-exit";
  // Exit handlers and static destructors run in the reverse order of their registration and
  // construction. Registering the handler before the registry is first used therefore makes it run
  // after the registry is gone. The handler's _Exit replaces the child's code 1 with 0 or 5.
  EXPECT_EXIT(
      {
        std::atexit(afterTheLogsAreGone);  // runs after the registry made later is destroyed
        Logs::setFormat("", false, false).ignore();
        Logs::setStream("", Str(dir.string()), "final").ignore();
        Logs::send("Late", Str("last line"), 0).ignore();
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent removes the folder that the child left behind.
  fs::remove_all(dir);
}
