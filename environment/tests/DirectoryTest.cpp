#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "environment/Environment.h"
#include "environment/testing/Processes.h"

namespace fs = std::filesystem;
using VX::Environment;
using VX::Str;

namespace {

class DirectoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    char const* sandbox = std::getenv("VX_TEST_SANDBOX");
    root = fs::path(sandbox ? sandbox : fs::temp_directory_path().string()) /
           ("dir-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  Str at(fs::path const& path) const { return Str(path.string()); }
  static std::string read(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  fs::path root;
};

}  // namespace

TEST_F(DirectoryTest, CreatesTheMissingChainAndHidesOnlyTheLastFolder) {
  fs::path target = root / "a" / "b" / "c";
  VX::Status status = Environment::createDirectory(at(target), true);
  EXPECT_TRUE(status.ok()) << status.message(true);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(read(root / "a" / "b" / ".hidden"), "c\n");
  EXPECT_FALSE(fs::exists(root / ".hidden"));
  EXPECT_FALSE(fs::exists(root / "a" / ".hidden"));
  // Existing folders are left alone: nothing recorded twice.
  EXPECT_TRUE(Environment::createDirectory(at(target), true).ok());
  EXPECT_EQ(read(root / "a" / "b" / ".hidden"), "c\n");
}

TEST_F(DirectoryTest, HiddenEntriesJoinAnExistingList) {
  std::ofstream(root / ".hidden", std::ios::binary) << "old";  // no final line end
  EXPECT_TRUE(Environment::createDirectory(at(root / "Editions"), true).ok());
  EXPECT_TRUE(Environment::createDirectory(at(root / "Plain"), false).ok());
  EXPECT_EQ(read(root / ".hidden"), "old\nEditions\n");
}

TEST_F(DirectoryTest, FirstFailureFromTheTopIsReported) {
  std::ofstream(root / "file") << "x";
  fs::path blocked = root / "file" / "x" / "y";
  VX::Status status = Environment::createDirectory(at(blocked), false);
  EXPECT_EQ(status.state, VX::Status::error);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.message(false), Str("Failed to create directory ") + at(root / "file" / "x"));
  EXPECT_FALSE(fs::exists(root / "file" / "x"));
}

TEST_F(DirectoryTest, ExistingPathsAndSingleComponentsAreOk) {
  std::ofstream(root / "file") << "x";
  EXPECT_TRUE(Environment::createDirectory(at(root / "file"), true).ok());  // a file counts; nothing hidden
  EXPECT_FALSE(fs::exists(root / ".hidden"));
  EXPECT_TRUE(Environment::checkExistence(at(root / "file")));
  EXPECT_TRUE(Environment::checkExistence(at(root)));
  EXPECT_FALSE(Environment::checkExistence(at(root / "none")));

  fs::path previous = fs::current_path();
  fs::current_path(root);
  EXPECT_TRUE(Environment::createDirectory("lonely", false).ok());  // no separator: taken as a root
  EXPECT_FALSE(fs::exists(root / "lonely"));
  // The parent "rel" is such a root and is not made, so its folder cannot be.
  EXPECT_EQ(Environment::createDirectory("rel/sub", false).message(false), Str("Failed to create directory rel/sub"));
  fs::current_path(previous);
}

TEST_F(DirectoryTest, TrailingSeparatorStillMakesTheFolder) {
  EXPECT_TRUE(Environment::createDirectory(Str(at(root / "t").str() + "/"), false).ok());
  EXPECT_TRUE(fs::is_directory(root / "t"));
}

// Processes that make and remove hidden folders side by side in one parent: the list ends naming exactly the
// folders that stayed, each once, however their changes interleave.
TEST_F(DirectoryTest, RacingProcessesKeepEveryHiddenName) {
  int const processes = 4;
  int const rounds = std::getenv("VX_SANITIZED") ? 20 : 50;
  ASSERT_NO_FATAL_FAILURE(VX::testing::inProcesses(processes, [&](int p) {
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
      std::string const suffix = std::to_string(p) + "_" + std::to_string(i);
      ok = Environment::createDirectory(at(root / ("kept" + suffix)), true).ok() && ok;
      ok = Environment::createDirectory(at(root / ("gone" + suffix)), true).ok() && ok;
      ok = Environment::removeDirectory(at(root / ("gone" + suffix))).ok() && ok;
    }
    return ok;
  }));
  std::multiset<std::string> listed;
  std::istringstream lines(read(root / ".hidden"));
  for (std::string line; std::getline(lines, line);) listed.insert(line);
  std::multiset<std::string> folders;
  for (auto const& entry : fs::directory_iterator(root))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  EXPECT_EQ(folders.size(), static_cast<std::size_t>(processes * rounds));
  EXPECT_EQ(listed, folders);
  // Nothing written aside is left.
  EXPECT_FALSE(fs::exists(root / ".hidden.new"));
}
