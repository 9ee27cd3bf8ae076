// Saves of one table with editions, through a Stream on the folder arena with the plain-text protocol: killed
// between their two commits at every point, or racing a save that starts once their edition file is there.
// Each ends with the table's file at the latest edition, and the table loads and saves back.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/SyscallStops.h"
#include "stream/Stream.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;
namespace fs = std::filesystem;

namespace {

class EditionCommits : public ::testing::Test {
protected:
  void SetUp() override { sandbox = freshFolder("editions"); }

  Stream stream(std::string const& root) {
    return Stream(Str("Test"), Str(root), Str("PlainText"), Str("Folder"), 1, 2);
  }
  // The attributes of a save of T into the genre G (of type "Attributes" for the genre's own object); a
  // positive edition is the one the table was loaded at.
  static Ptr<Table> attributes(Str const& name, Str const& type, int edition = -1) {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    categories->at(Str("Categories"), 0);
    Ptr<Table> result;
    EXPECT_TRUE(
        Stream::setupPersistenceAttributes(categories, result, Str("Dravel"), Str("G"), name, type, -1, -1, true).ok());
    Ptr<Table> persistence;
    result->get(Str("Persistence"), 1).get(persistence).ignore();
    if (edition > 0) persistence->at(Str("Edition"), 1) = Cell(static_cast<double>(edition));
    return result;
  }
  // A refusal thrown is answered as an error with its text.
  static Status save(Stream& on, Ptr<Table> table, Ptr<Table> attributes) {
    try {
      return on.save(table, attributes);
    } catch (Except const& e) {
      return Status::makeError(e.report.text);
    }
  }
  static Ptr<Table> table(std::string const& value) {
    Ptr<Table> made = makePtr<Table>(Str("T"));
    made->at(size_t(0), 0) = Cell("Value");
    made->at(size_t(0), 1) = Cell(Str(value));
    return made;
  }
  // An arena whose genre G audits its saves (and, when asked, synchronises them), with T saved once.
  void arena(std::string const& root, bool synchronised) {
    Stream on = stream(root);
    Ptr<Table> genreObject = attributes(Str("G"), Str("Attributes"));
    Ptr<Table> persistence;
    Ptr<Table> genre;
    genreObject->get(Str("Persistence"), 1).get(persistence).ignore();
    persistence->get(Str("Genre"), 1).get(genre).ignore();
    genre->at(Str("Synchronised"), 1) = Cell(synchronised ? 1.0 : 0.0);
    Status saved = save(on, makePtr<Table>(Str("G")), genreObject);
    ASSERT_TRUE(saved.ok()) << saved.message(false);
    saved = save(on, table("first"), attributes(Str("T"), Str("Dravels")));
    ASSERT_TRUE(saved.ok()) << saved.message(false);
  }
  // The highest edition number among T's edition files; every number below it is there too, and nothing else but
  // the note a save killed between its commits leaves until the table's next save.
  static int latest(std::string const& root) {
    std::set<std::string> found = entries(root + "/G/T");
    found.erase(".vx-edition-commit");
    std::set<std::string> numbered;
    for (std::size_t k = 1; k <= found.size(); ++k) numbered.insert("T." + std::to_string(k) + ".edt");
    EXPECT_EQ(found, numbered);
    return static_cast<int>(found.size());
  }
  // T's file holds the latest edition.
  static void atLatest(std::string const& root) {
    int const edition = latest(root);
    EXPECT_TRUE(fileBytes(root + "/G/T.tbl") == fileBytes(root + "/G/T/T." + std::to_string(edition) + ".edt"))
        << "T.tbl is not edition " << edition;
  }
  // Loads T and saves at the edition loaded: that is the latest, and the save makes the next.
  void loadAndSaveBack(Stream& on, std::string const& root) {
    Ptr<Table> loaded;
    Ptr<Table> request = attributes(Str("T"), Str("Dravels"));
    ASSERT_TRUE(on.load(request, loaded).ok());
    Cell edition;
    loaded->getAttribute(Str("Persistence/Edition"), edition).ignore();
    int number = 0;
    edition.get(number).ignore();
    int const before = latest(root);
    EXPECT_EQ(number, before);
    Status saved = save(on, table("back"), attributes(Str("T"), Str("Dravels"), number));
    EXPECT_TRUE(saved.ok()) << saved.message(false);
    EXPECT_EQ(latest(root), before + 1);
    EXPECT_FALSE(exists(root + "/G/T/.vx-edition-commit"));
    atLatest(root);
  }

  std::string sandbox;
};

// Whether the process is waiting for a lock another process holds: in flock(), or pausing between tries.
bool waitsForALock(pid_t pid) {
  std::string const call = fileBytes("/proc/" + std::to_string(pid) + "/syscall");
  std::string const number = call.substr(0, call.find(' '));
  return number == std::to_string(SYS_flock) || number == std::to_string(SYS_nanosleep) ||
         number == std::to_string(SYS_clock_nanosleep);
}

}  // namespace

// A save of T in a synchronised genre killed at every point in turn. Whatever the point, the next load of T
// gives the latest edition, T's file then holds it, and T saves back.
TEST_F(EditionCommits, AKilledSaveLeavesTheTableAtItsLatestEdition) {
  std::string const original = sandbox + "/original";
  ASSERT_NO_FATAL_FAILURE(arena(original, true));
  std::string const root = sandbox + "/arena";
  // Under the sanitizers every point costs far more: every fifth is taken there.
  int const stride = std::getenv("VX_SANITIZED") ? 5 : 1;
  int killed = 0;
  bool between = false;
  for (int stop = 0;; stop += stride) {
    SCOPED_TRACE("killed at point " + std::to_string(stop));
    fs::remove_all(root);
    fs::copy(original, root, fs::copy_options::recursive);
    Stream on = stream(root);
    SyscallStops child([&] { return save(on, table("second"), attributes(Str("T"), Str("Dravels"), 1)).ok() ? 0 : 1; });
    ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
    bool const stopped = child.stopAfter(stop);
    if (!stopped) {
      EXPECT_EQ(child.finish(), 0);
      atLatest(root);
      break;
    }
    child.kill();
    ++killed;
    between =
        between || (exists(root + "/G/T/T.2.edt") && fileBytes(root + "/G/T.tbl") != fileBytes(root + "/G/T/T.2.edt"));
    ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root));
    if (HasFailure()) return;
  }
  EXPECT_TRUE(between) << "no kill fell between the two commits";
  EXPECT_GT(killed, std::getenv("VX_SANITIZED") ? 10 : 50);
}

// Round after round, a save of T is stopped once its edition file is there, and a second save of T starts;
// the first then goes on. Both succeed, the second numbered after the first, and T's file ends at the
// second's edition.
TEST_F(EditionCommits, ASaveStartedOnAnotherSEditionEndsAtTheLatest) {
  std::string const root = sandbox + "/arena";
  ASSERT_NO_FATAL_FAILURE(arena(root, false));
  Stream on = stream(root);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int const before = latest(root);
    std::string const first = root + "/G/T/T." + std::to_string(before + 1) + ".edt";
    SyscallStops child([&] { return save(on, table("first"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1; });
    ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
    while (!exists(first)) ASSERT_TRUE(child.step()) << "the first save ended before its edition";
    pid_t second = ::fork();
    if (second == 0) ::_exit(save(on, table("second"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1);
    ASSERT_GT(second, 0);
    // The second save runs until it ends or waits for the first.
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(second, &status, WNOHANG)) == 0 && !waitsForALock(second)) ::sched_yield();
    EXPECT_EQ(child.finish(), 0);
    if (ended == 0) {
      ASSERT_EQ(::waitpid(second, &status, 0), second);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(latest(root), before + 2);
    atLatest(root);
    EXPECT_NE(fileBytes(root + "/G/T.tbl").find("second"), std::string::npos);
    if (HasFailure()) return;
  }
  loadAndSaveBack(on, root);
}
