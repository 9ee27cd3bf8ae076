#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "environment/Environment.h"
#include "environment/testing/Processes.h"
#include "table/Bounds.h"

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

namespace {

// A process holding the folder's lock as a case says, from the moment the constructor returns: naming itself, or a
// process that has ended, in the folder's holder file, and changing the folder every tenth of the save wait or
// not at all. It lets the lock go after holdFor, or when killed.
class LockHolder {
public:
  LockHolder(fs::path const& folder, std::string const& name, bool changing, std::chrono::milliseconds holdFor) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      std::string const written = name == "self" ? std::to_string(::getpid()) + " 1\n" : name;
      if (!written.empty()) std::ofstream(folder / Environment::LockHolderFile) << written;
      if (::write(ready[1], "x", 1) != 1) ::_exit(1);
      auto const until = std::chrono::steady_clock::now() + holdFor;
      fs::path const change = folder / "change";
      while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(VX::Bounds::SaveWaitMilliseconds / 10));
        if (changing) std::ofstream(change) << "x";
        if (changing) ::unlink(change.c_str());
      }
      ::_exit(0);
    }
    char byte = 0;
    ::close(ready[1]);
    if (pid > 0 && ::read(ready[0], &byte, 1) != 1) pid = -1;
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  bool holds() const { return pid > 0; }

private:
  pid_t pid = -1;
};

}  // namespace

// One process holds a folder's lock while folders are made and removed in it. A wait ends only when one holder has
// held the folder for the save wait: changes that keep changing it (as changes taking the lock in turn do), also
// under a name a killed save left, keep the waits waiting until the lock is free; a holder that changes nothing, or
// a running one named in the holder file while the folder's files come and go, has both refused.
TEST_F(DirectoryTest, AWaitForAFolderEndsOnlyWhenOneHolderHeldItThroughout) {
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  struct Case {
    char const* folder;
    std::string name;  // in the holder file: "self" for the holder's own
    bool changing;
    bool served;
  };
  std::vector<Case> const cases = {
      {"changesInTurn", "", true, true},
      {"killedSavesName", std::to_string(ended) + " 1\n", true, true},
      {"still", "", false, false},
      {"namedWhileFilesComeAndGo", "self", true, false},
  };
  auto const wait = std::chrono::milliseconds(VX::Bounds::SaveWaitMilliseconds);
  std::vector<std::unique_ptr<LockHolder>> holders;
  for (Case const& c : cases) {
    fs::create_directories(root / c.folder / "gone");
    // Those to be served outlast the wait; the others are let go once refused.
    holders.push_back(
        std::make_unique<LockHolder>(root / c.folder, c.name, c.changing, c.served ? wait * 3 / 2 : wait * 4));
    ASSERT_TRUE(holders.back()->holds()) << c.folder;
  }
  std::vector<VX::Status> made(cases.size());
  std::vector<VX::Status> removed(cases.size());
  std::vector<std::thread> waits;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    waits.emplace_back([&, i] { made[i] = Environment::createDirectory(at(root / cases[i].folder / "new"), true); });
    waits.emplace_back([&, i] { removed[i] = Environment::removeDirectory(at(root / cases[i].folder / "gone")); });
  }
  for (std::thread& w : waits) w.join();
  holders.clear();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Case const& c = cases[i];
    fs::path const folder = root / c.folder;
    if (c.served) {
      EXPECT_TRUE(made[i].ok()) << c.folder << ": " << made[i].message(false);
      EXPECT_TRUE(removed[i].ok()) << c.folder << ": " << removed[i].message(false);
      EXPECT_TRUE(fs::is_directory(folder / "new")) << c.folder;
      EXPECT_FALSE(fs::exists(folder / "gone")) << c.folder;
      EXPECT_EQ(read(folder / ".hidden"), "new\n") << c.folder;
    } else {
      EXPECT_EQ(made[i].message(false),
                Str("Failed to create directory ") + at(folder / "new") + " : another process holds " + at(folder));
      EXPECT_EQ(removed[i].message(false),
                Str("Failed to remove directory ") + at(folder / "gone") + " : another process holds " + at(folder));
      EXPECT_FALSE(fs::exists(folder / "new")) << c.folder;
      EXPECT_TRUE(fs::is_directory(folder / "gone")) << c.folder;
      EXPECT_FALSE(fs::exists(folder / ".hidden")) << c.folder;
    }
  }
}
