/*
 * Checks Log's line format, level filter, stream switching and stream ownership, logging into
 * string streams and temporary files. A line is the optional date and time, then "name-Level n: "
 * for levels other than zero, then the text. A message is written only when its level is at or
 * below the log's. Changing level, switching streams and report() write banners and notices of
 * their own, so the helpers turn date and time off and clear the stream after setup. Files go in a
 * per-test directory under VX_TEST_SANDBOX or the system temp directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "table/Log.h"

namespace fs = std::filesystem;
using VX::Log;

namespace {

// The rule of 88 equals signs that setLevel and report() write above and below their text.
std::string const Banner = std::string(88, '=') + "\n";

// A log on a string stream, with date and time off so lines are exact.
struct Bare {
  // The stream is cleared last to drop what setup itself wrote, such as the banner setLevel writes
  // when the level changes from the starting four.
  explicit Bare(char const* name, int level = 4) {
    log.setName(name);
    log.setStream(&out, false);
    log.setDateDisplay(false);
    log.setTimeDisplay(false);
    log.setLevel(level);
    out.str("");
  }
  std::ostringstream out;
  Log log;
};

struct TempDir {
  TempDir() {
    // The directory is named after the running test so tests never share one, and anything left
    // from an earlier run is removed first.
    char const* sandbox = std::getenv("VX_TEST_SANDBOX");
    path = fs::path(sandbox ? sandbox : fs::temp_directory_path().string()) /
           ("log-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// Reads the whole file as bytes, so it can be compared exactly.
std::string readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

TEST(Log, InitialStateWritesToStandardOutputAtLevelFour) {
  Log log;
  EXPECT_EQ(log.level(), 4);
  EXPECT_TRUE(log.name().empty());
  std::ostringstream captured;
  // Routes std::cout into a string to see where a default log writes; the old buffer must be put
  // back before captured goes out of scope.
  std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
  log.setDateDisplay(false);
  log.setTimeDisplay(false);
  log.send(VX::Str("hello"), 3);
  std::cout.rdbuf(old);
  // An empty name still writes the level part.
  EXPECT_EQ(captured.str(), "-Level 3: hello\n");
}

TEST(Log, WritesLevelsUpToItsOwnAndDropsTheRest) {
  struct Case {
    int logLevel, messageLevel;
    char const* expected;
  } const cases[] = {
      {4, 0, "text\n"},  // level 0 has no name part: the bare text
      {4, 2, "XL-Level 2: text\n"},
      {4, 4, "XL-Level 4: text\n"},
      {4, 5, ""},
      {-1, 0, ""},  // a negative level drops everything
      {-1, -1, "text\n"},
  };
  // Each case gets a fresh log, so every expectation sees only its own line.
  for (Case const& c : cases) {
    Bare bare("XL", c.logLevel);
    bare.log.send(VX::Str("text"), c.messageLevel);
    EXPECT_EQ(bare.out.str(), c.expected) << c.logLevel << "/" << c.messageLevel;
  }
}

TEST(Log, LinePrefixCarriesDateAndTime) {
  std::ostringstream out;
  Log log;
  log.setName("VX");
  log.setStream(&out, false);
  log.send(VX::Str("hello"), 2);
  // The default prefix is a two-digit day, three-letter month and four-digit year, then hh:mm:ss,
  // a space and the name part.
  EXPECT_TRUE(std::regex_match(out.str(), std::regex(R"(\d\d-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d VX-Level 2: hello\n)")))
      << out.str();
  out.str("");
  // Each display setter answers the previous setting: time was on here, so true. At the later call
  // it was already off, so false.
  EXPECT_TRUE(log.setTimeDisplay(false));
  log.send(VX::Str("x"), 0);
  EXPECT_TRUE(std::regex_match(out.str(), std::regex(R"(\d\d-[A-Z][a-z]{2}-\d{4} x\n)"))) << out.str();
  out.str("");
  EXPECT_TRUE(log.setDateDisplay(false));
  EXPECT_FALSE(log.setTimeDisplay(true));
  log.send(VX::Str("y"), 1);
  EXPECT_TRUE(std::regex_match(out.str(), std::regex(R"(\d\d:\d\d:\d\d VX-Level 1: y\n)"))) << out.str();
}

TEST(Log, SetLevelAnnouncesTheChangeAtTheOldLevel) {
  Bare bare("XL");
  // setLevel answers the old level and announces the change at that level, between banners.
  // Setting the same level again writes nothing.
  EXPECT_EQ(bare.log.setLevel(5), 4);
  EXPECT_EQ(bare.out.str(), Banner + "XL-Level 4: Changing Log level to 5\n" + Banner);
  EXPECT_EQ(bare.log.level(), 5);
  bare.out.str("");
  EXPECT_EQ(bare.log.setLevel(5), 5);
  EXPECT_EQ(bare.out.str(), "");
  // From a negative level the announcement has no name part, and is still written.
  EXPECT_EQ(bare.log.setLevel(-2), 5);
  bare.out.str("");
  EXPECT_EQ(bare.log.setLevel(3), -2);
  EXPECT_EQ(bare.out.str(), Banner + "Changing Log level to 3\n" + Banner);
}

TEST(Log, ReportShowsNameAndLevelWithoutNamePart) {
  std::ostringstream out;
  Log log;
  log.setName("SQL");
  log.setStream(&out, false);
  log.setLevel(5);
  out.str("");
  log.report();
  // The report line carries the date and time but no "name-Level" part.
  EXPECT_TRUE(std::regex_match(out.str(), std::regex(Banner + R"(\d\d-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d )" +
                                                     "Output Stream SQL at level 5\n" + Banner)))
      << out.str();
  // Banners are unconditional; the text line obeys the level.
  Bare quiet("Q", -1);
  quiet.log.report();
  EXPECT_EQ(quiet.out.str(), Banner + Banner);
}

TEST(Log, ReportsAndNestedExceptionsFollowOnePrefix) {
  Bare bare("VX");
  VX::Report report(VX::Status("broken", VX::Status::error, -1), "/src/Thing.cpp", 12);
  // A Report prints as "#Err: message => file@line", with the directory cut from the path.
  bare.log.send(report, 2);
  EXPECT_EQ(bare.out.str(), "VX-Level 2: #Err: broken => Thing.cpp@12\n");
  bare.out.str("");
  VX::Except outer(VX::Report(VX::Status("outer", VX::Status::error, -1), "a.cpp", 1));
  outer.setNested(new VX::Except(VX::Report(VX::Status("inner", VX::Status::error, -1), "b.cpp", 2)));
  // A nested Except prints innermost first, one line each, with the prefix only before the first
  // line.
  bare.log.send(outer, 2);
  EXPECT_EQ(bare.out.str(), "VX-Level 2: #Err: inner => b.cpp@2\n#Err: outer => a.cpp@1\n");
  bare.out.str("");
  bare.log.send(report, 5);
  bare.log.send(outer, 5);
  EXPECT_EQ(bare.out.str(), "");
}

TEST(Log, SetStreamToFileTruncatesAndReportsThere) {
  TempDir dir;
  fs::path file = dir.path / "moved.log";
  std::ofstream(file) << "old content that must go\n";
  Bare bare("SQL", 5);
  // The notice goes to the old stream at the log's level, while the file opens with a report of
  // name and level.
  bare.log.setStream(VX::Str(file.string()));
  EXPECT_EQ(bare.out.str(), "SQL-Level 5: Switching log to " + file.string() + "\n");
  bare.log.send(VX::Str("after"), 5);
  bare.log.setStream(&bare.out, false);  // closes the file the log owned
  // The old content is gone, so the file was opened for writing from its start.
  EXPECT_EQ(readFile(file), Banner + "Output Stream SQL at level 5\n" + Banner + "SQL-Level 5: after\n");
}

TEST(Log, UnopenableFileKeepsTheStreamAndSaysWhyThere) {
  TempDir dir;
  std::ofstream(dir.path / "plain") << "x";
  Bare bare("VX");
  fs::path impossible = dir.path / "plain" / "under-a-file.log";
  // The path runs through a plain file, so opening fails with the system's reason, and the log
  // keeps writing to out.
  bare.log.setStream(VX::Str(impossible.string()));
  bare.log.send(VX::Str("kept"), 1);
  EXPECT_EQ(bare.out.str(),
            "VX-Level 4: Unable to switch log to " + impossible.string() + ": Not a directory\nVX-Level 1: kept\n");
  EXPECT_FALSE(fs::exists(impossible));
}

TEST(Log, CopiesShareTheStreamButNeverOwnIt) {
  TempDir dir;
  fs::path file = dir.path / "shared.log";
  auto original = std::make_unique<Log>();
  original->setName("A");
  original->setDateDisplay(false);
  original->setTimeDisplay(false);
  // The original opens the file and owns it; the copies below only share it.
  original->setStream(VX::Str(file.string()));
  {
    Log copy(*original);
    Log assigned;
    assigned = *original;
    copy.send(VX::Str("from copy"), 1);
    assigned.send(VX::Str("from assigned"), 1);
  }  // neither copy closes the file
  original->send(VX::Str("from original"), 1);
  original.reset();  // the owner closes it, once
  EXPECT_EQ(readFile(file), Banner + "Output Stream A at level 4\n" + Banner +
                                "A-Level 1: from copy\nA-Level 1: from assigned\nA-Level 1: from original\n");
}

TEST(Log, ReplacingAnOwnedStreamNeverDeletesTheCallersStream) {
  std::ostringstream mine;
  Log log;
  log.setStream(&mine, false);
  // The log takes this new stream as its own and deletes it when the stream is replaced.
  log.setStream(new std::ostringstream, true);
  log.setStream(&mine, false);  // deletes only the owned one (leak checkers watch the rest)
  log.setDateDisplay(false);
  log.setTimeDisplay(false);
  log.send(VX::Str("still here"), 0);
  EXPECT_EQ(mine.str(), "still here\n");
}
