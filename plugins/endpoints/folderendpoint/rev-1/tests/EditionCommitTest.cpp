// Saves of one table with editions, through a Stream on the folder arena with the plain-text protocol: killed
// between their two commits at every point, or racing a save that starts once their edition file is there.
// Each ends with the table's file at the latest edition, and the table loads and saves back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "plugins/endpoints/pathendpoint/EditionLock.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/SyscallStops.h"
#include "stream/Stream.h"
#include "table/Bounds.h"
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
  // The attributes of a save of T into the genre G (of type "Attributes" for the genre's own object), or into a
  // category of it; a positive edition is the one the table was loaded at.
  static Ptr<Table> attributes(Str const& name, Str const& type, int edition = -1, char const* category = nullptr) {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    categories->at(Str("Categories"), 0);
    if (category) categories->at(Str("Categories"), 1) = Cell(Str(category));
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
  // Saves the genre G's own object: whether it audits its saves and whether it synchronises them.
  static void genreObject(Stream& on, bool audit, bool synchronised) {
    Ptr<Table> object = attributes(Str("G"), Str("Attributes"));
    Ptr<Table> persistence;
    Ptr<Table> genre;
    object->get(Str("Persistence"), 1).get(persistence).ignore();
    persistence->get(Str("Genre"), 1).get(genre).ignore();
    genre->at(Str("Audit"), 1) = Cell(audit ? 1.0 : 0.0);
    genre->at(Str("Synchronised"), 1) = Cell(synchronised ? 1.0 : 0.0);
    Status saved = save(on, makePtr<Table>(Str("G")), object);
    ASSERT_TRUE(saved.ok()) << saved.message(false);
  }
  // An arena whose genre G audits its saves (and, when asked, synchronises them), with the table saved once.
  void arena(std::string const& root, bool synchronised, std::string const& name = "T") {
    Stream on = stream(root);
    ASSERT_NO_FATAL_FAILURE(genreObject(on, true, synchronised));
    Status saved = save(on, table("first"), attributes(Str(name), Str("Dravels")));
    ASSERT_TRUE(saved.ok()) << saved.message(false);
  }
  // The highest edition number among the table's edition files; every number below it is there too, and nothing
  // else but the note a save killed between its commits leaves until the table's next save, and the name of the
  // save holding the table's lock (one that was killed holding it, or one stopped).
  static int latest(std::string const& root, std::string const& name = "T") {
    std::set<std::string> found = entries(root + "/G/" + name);
    found.erase(".vx-edition-note");
    found.erase(".vx-edition-commit");
    found.erase(EditionLock::HolderFile);
    std::set<std::string> numbered;
    for (std::size_t k = 1; k <= found.size(); ++k) numbered.insert(name + "." + std::to_string(k) + ".edt");
    EXPECT_EQ(found, numbered);
    return static_cast<int>(found.size());
  }
  // The table's file holds the latest edition.
  static void atLatest(std::string const& root, std::string const& name = "T") {
    int const edition = latest(root, name);
    EXPECT_TRUE(fileBytes(root + "/G/" + name + ".tbl") ==
                fileBytes(root + "/G/" + name + "/" + name + "." + std::to_string(edition) + ".edt"))
        << name << ".tbl is not edition " << edition;
  }
  // Loads the table's object of the type: its value and the edition it was saved as.
  static Status load(Stream& on, std::string const& name, std::string const& type, std::string& value, int& edition) {
    Ptr<Table> loaded;
    Ptr<Table> request = attributes(Str(name), Str(type));
    Status result = on.load(request, loaded);
    if (!result.ok() || loaded.isNull()) return result;
    value = loaded->get(Str("Value"), 1).text().str();
    Cell number;
    loaded->getAttribute(Str("Persistence/Edition"), number).ignore();
    edition = 0;
    number.get(edition).ignore();
    return result;
  }
  // Loads the table and saves at the edition loaded: that is the latest, and the save makes the next.
  void loadAndSaveBack(Stream& on, std::string const& root, std::string const& name = "T") {
    std::string value;
    int number = 0;
    ASSERT_TRUE(load(on, name, "Dravels", value, number).ok());
    int const before = latest(root, name);
    EXPECT_EQ(number, before);
    Status saved = save(on, table("back"), attributes(Str(name), Str("Dravels"), number));
    EXPECT_TRUE(saved.ok()) << saved.message(false);
    EXPECT_EQ(latest(root, name), before + 1);
    EXPECT_FALSE(exists(root + "/G/" + name + "/.vx-edition-note"));
    EXPECT_FALSE(exists(root + "/G/" + name + "/.vx-edition-commit"));
    EXPECT_FALSE(exists(root + "/G/" + name + "/" + EditionLock::HolderFile));
    atLatest(root, name);
  }
  // The table loads what the save killed between its commits gave it (edition 2), and saves back over it.
  void atKilledEdition(Stream& on, std::string const& root, std::string const& value, std::string const& name = "T") {
    std::string loaded;
    int edition = 0;
    EXPECT_TRUE(load(on, name, "Dravels", loaded, edition).ok());
    EXPECT_EQ(loaded, value);
    EXPECT_EQ(edition, 2);
    ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root, name));
  }
  // Runs the child, a save of the table that makes the given edition, until it is between its two commits: its
  // note written and, when inPlace is set, its edition file put in place.
  static bool betweenCommits(SyscallStops& child, std::string const& root, std::string const& name, int edition,
                             bool inPlace) {
    std::string const folder = root + "/G/" + name;
    std::string const file = folder + "/" + name + "." + std::to_string(edition) + ".edt";
    while (!exists(folder + "/.vx-edition-note") || (inPlace && !exists(file)))
      if (!child.step()) return false;
    return !exists(file) || fileBytes(root + "/G/" + name + ".tbl") != fileBytes(file);
  }
  // Kills a save of the table, at edition 1, when it is between its commits with edition 2 in place.
  void killBetweenCommits(std::string const& root, std::string const& name, std::string const& value) {
    Stream on = stream(root);
    SyscallStops child([&] { return save(on, table(value), attributes(Str(name), Str("Dravels"), 1)).ok() ? 0 : 1; });
    ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
    ASSERT_TRUE(betweenCommits(child, root, name, 2, true));
    child.kill();
  }

  // A save in a process of its own: it ends with 0 when the save succeeds, 3 when it is refused with the text
  // given, else 1.
  static pid_t saveElsewhere(std::function<Status()> const& work, Str const& refusal = Str()) {
    pid_t pid = ::fork();
    if (pid == 0) {
      Status const saved = work();
      ::_exit(saved.ok() ? 0 : !refusal.empty() && saved.message(false) == refusal ? 3 : 1);
    }
    return pid;
  }
  // The exit code of a process started by saveElsewhere, waiting for it no longer than three save waits: -1,
  // and the process killed, when it is still running then. Without waiting: -2 while it runs.
  static int endOf(pid_t pid, bool now = false) {
    auto const until = std::chrono::steady_clock::now() + 3 * std::chrono::milliseconds(Bounds::SaveWaitMilliseconds);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0) {
      if (now) return -2;
      if (std::chrono::steady_clock::now() >= until) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// Whether another process holds the lock on the folder.
bool lockedElsewhere(std::string const& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool const held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

// The note earlier builds kept, in the lines a build wrote before notes took the current name: the current note
// rewritten so, recording T's file by device, inode, size and times, under the name that build used.
void asEarlierLines(std::string const& root) {
  std::string const folder = root + "/G/T";
  std::string text = fileBytes(folder + "/.vx-edition-note");
  struct stat file;
  ASSERT_EQ(::lstat((root + "/G/T.tbl").c_str(), &file), 0);
  auto nanoseconds = [](timespec const& t) { return std::to_string(t.tv_sec * 1000000000LL + t.tv_nsec); };
  text = text.substr(0, text.find("was ")) + "was " + std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) +
         " " + std::to_string(file.st_size) + " " + nanoseconds(file.st_mtim) + " " + nanoseconds(file.st_ctim) + "\n";
  fs::remove(folder + "/.vx-edition-note");
  writeBytes(folder + "/.vx-edition-commit", text);
}

// Sets the modification time of the file, keeping its access time.
void modifiedAt(std::string const& path, timespec const& time) {
  timespec const times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What asAnotherUser answers where root may not become another user (a container without that right, say).
constexpr char CannotDrop[] = "root cannot become the user nobody here";

// Runs work in a child process as a user to whom what only its owner may read is unreadable: this process's user,
// or, where that is root (whom no mode keeps from reading), the user nobody. What work returns comes back.
std::string asAnotherUser(std::function<std::string()> const& work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  pid_t const child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    bool const dropped =
        ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
    std::string const answer = dropped ? work() : std::string(CannotDrop);
    bool const written = ::write(pipe[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child failed: " + answer;
  return answer;
}

// A copy of the folder as a backup keeps it: every file's bytes, mode and times, in new files.
void copyKeepingTimes(std::string const& from, std::string const& to) {
  fs::copy(from, to, fs::copy_options::recursive);
  for (fs::directory_entry const& entry : fs::recursive_directory_iterator(from)) {
    struct stat source;
    ASSERT_EQ(::lstat(entry.path().c_str(), &source), 0);
    timespec const times[2] = {source.st_atim, source.st_mtim};
    std::string const copy = to + entry.path().string().substr(from.size());
    ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << copy;
  }
}

// A save of T in a synchronised genre killed at every point in turn; T is kept as a CSV file and as an attribute
// object too. Whatever the point, loads of those types answer their own files, left as they were; the next load
// of T gives the latest edition, T's file then holds it, and T saves back.
TEST_F(EditionCommits, AKilledSaveLeavesTheTableAtItsLatestEdition) {
  std::string const original = sandbox + "/original";
  ASSERT_NO_FATAL_FAILURE(arena(original, true));
  struct Other {
    char const* type;
    char const* file;
    char const* value;
  };
  Other const others[] = {{"CSV", "T.csv", "as CSV"}, {"Attributes", "T.att", "as attributes"}};
  {
    Stream on = stream(original);
    for (Other const& other : others) {
      Status saved = save(on, table(other.value), attributes(Str("T"), Str(other.type)));
      ASSERT_TRUE(saved.ok()) << saved.message(false);
    }
  }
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
    for (Other const& other : others) {
      SCOPED_TRACE(other.type);
      std::string value;
      int edition = 0;
      EXPECT_TRUE(load(on, "T", other.type, value, edition).ok());
      EXPECT_EQ(value, other.value);
      EXPECT_EQ(fileBytes(root + "/G/" + other.file), fileBytes(original + "/G/" + other.file));
    }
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

// A save killed between its commits mends only the file its note names. The genre's own object, named like a
// table G of the genre, keeps its cells when the next save of any table reads it; T's CSV file is answered, as it
// was, by the next CSV load. The killed save's table then loads at its latest edition and saves back.
TEST_F(EditionCommits, AKilledSaveMendsOnlyTheFileItsNoteNames) {
  struct Case {
    char const* what;
    char const* killed;  // the table whose save is killed
    char const* kept;    // the file that must stay as it was
  };
  Case const cases[] = {
      {"the genre's object beside a table named like the genre", "G", "G.att"},
      {"the table's CSV file", "T", "T.csv"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string const root = sandbox + "/" + c.killed;
    ASSERT_NO_FATAL_FAILURE(arena(root, true, c.killed));
    Stream on = stream(root);
    Status saved = save(on, table("as CSV"), attributes(Str("T"), Str("CSV")));
    ASSERT_TRUE(saved.ok()) << saved.message(false);
    std::string const kept = fileBytes(root + "/G/" + c.kept);
    ASSERT_NO_FATAL_FAILURE(killBetweenCommits(root, c.killed, "second"));

    // The next save of another table in the genre reads the genre's object; a CSV load reads T's CSV file.
    saved = save(on, table("other"), attributes(Str("Other"), Str("Dravels")));
    EXPECT_TRUE(saved.ok()) << saved.message(false);
    std::string value;
    int edition = 0;
    EXPECT_TRUE(load(on, "T", "CSV", value, edition).ok());
    EXPECT_EQ(value, "as CSV");
    EXPECT_EQ(fileBytes(root + "/G/" + c.kept), kept);
    EXPECT_TRUE(load(on, c.killed, "Dravels", value, edition).ok());
    EXPECT_EQ(value, "second");
    EXPECT_EQ(edition, 2);
    ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root, c.killed));
  }
}

// After a save of T (at edition 2) killed between its commits, T's file moves on without its note: a save with
// the genre's audit off, or a save by an earlier build that knew nothing of notes (laid here as that build lays
// its files: edition and table's file renamed into place). The note, in this build's form or the earlier
// build's bare number, never brings edition 2 back over that file; with nothing after the kill, edition 2 is
// what T loads. In the synchronised genre T then saves back at what it loaded. A writer that leaves the file's
// size and modification time as they were but other bytes (as a save may on a file system of whole-second times)
// has moved it on too.
TEST_F(EditionCommits, ANoteOutlivedByALaterSaveMovesNothingBack) {
  enum After { Nothing, AuditOff, EarlierNumbered, EarlierUnnumbered, SameSizeAndTime };
  struct Case {
    char const* what;
    After after;
    bool bare;
    char const* value;  // what T then loads
    int edition;        // the edition it loads as, 0 for none
  };
  Case const cases[] = {
      {"nothing", Nothing, false, "second", 2},
      {"nothing, bare note", Nothing, true, "second", 2},
      {"a save with audit off", AuditOff, false, "X", 0},
      {"a save with audit off, bare note", AuditOff, true, "X", 0},
      {"an earlier build's save of edition 3", EarlierNumbered, false, "third", 3},
      {"an earlier build's save of edition 3, bare note", EarlierNumbered, true, "third", 3},
      {"an earlier build's save with audit off", EarlierUnnumbered, false, "X", 0},
      {"an earlier build's save with audit off, bare note", EarlierUnnumbered, true, "X", 0},
      {"other bytes of the same size and time", SameSizeAndTime, false, "fIrst", 0},
  };
  int round = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy would not keep the files a note records: each case has a kill of its own.
    std::string const root = sandbox + "/arena" + std::to_string(++round);
    ASSERT_NO_FATAL_FAILURE(arena(root, true));
    ASSERT_NO_FATAL_FAILURE(killBetweenCommits(root, "T", "second"));
    std::string const note = root + "/G/T/.vx-edition-note";
    ASSERT_TRUE(exists(note));
    if (c.bare) {
      fs::remove(note);
      writeBytes(root + "/G/T/.vx-edition-commit", "2");
    }
    Stream on = stream(root);
    if (c.after == AuditOff) {
      ASSERT_NO_FATAL_FAILURE(genreObject(on, false, true));
      Status saved = save(on, table("X"), attributes(Str("T"), Str("Dravels")));
      ASSERT_TRUE(saved.ok()) << saved.message(false);
      EXPECT_FALSE(exists(note));
      EXPECT_FALSE(exists(root + "/G/T/.vx-edition-commit"));
    } else if (c.after == SameSizeAndTime) {
      std::string const path = root + "/G/T.tbl";
      struct stat was;
      ASSERT_EQ(::lstat(path.c_str(), &was), 0);
      std::string bytes = fileBytes(path);
      std::size_t const at = bytes.find("first");
      ASSERT_NE(at, std::string::npos) << bytes;
      bytes[at + 1] = 'I';
      writeBytes(path, bytes);
      timespec const times[2] = {was.st_atim, was.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    } else if (c.after != Nothing) {
      // The earlier build's save, made in a copy without the note and moved in as that build commits.
      std::string const other = root + "-earlier";
      fs::copy(root, other, fs::copy_options::recursive);
      fs::remove(other + "/G/T/.vx-edition-note");
      fs::remove(other + "/G/T/.vx-edition-commit");
      Stream earlier = stream(other);
      if (c.after == EarlierUnnumbered) {
        ASSERT_NO_FATAL_FAILURE(genreObject(earlier, false, true));
      }
      Status saved = c.after == EarlierNumbered ? save(earlier, table("third"), attributes(Str("T"), Str("Dravels"), 2))
                                                : save(earlier, table("X"), attributes(Str("T"), Str("Dravels")));
      ASSERT_TRUE(saved.ok()) << saved.message(false);
      if (c.after == EarlierNumbered) fs::rename(other + "/G/T/T.3.edt", root + "/G/T/T.3.edt");
      fs::rename(other + "/G/T.tbl", root + "/G/T.tbl");
    }
    std::string const file = fileBytes(root + "/G/T.tbl");
    std::string value;
    int edition = 0;
    EXPECT_TRUE(load(on, "T", "Dravels", value, edition).ok());
    EXPECT_EQ(value, c.value);
    if (c.edition > 0) {
      EXPECT_EQ(edition, c.edition);
    }
    if (c.after != Nothing) {
      EXPECT_EQ(fileBytes(root + "/G/T.tbl"), file);
    }
    if (c.edition > 0) {
      ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root));
    }
    if (HasFailure()) return;
  }
}

// A save of T stopped between its commits, before its edition is in place and once it is. Loads of T, in a
// process of their own, take no lock: they answer at once with the latest committed edition, and T's CSV file
// with its own. Another save of T waits its bound and is refused, naming the save that holds T. The stopped save
// then goes on and ends at the latest edition.
TEST_F(EditionCommits, ALoadBesideAStoppedSaveAnswersAtOnce) {
  struct Case {
    bool inPlace;
    char const* value;
    int edition;
  };
  Case const cases[] = {{false, "first", 1}, {true, "second", 2}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.inPlace ? "edition in place" : "edition not yet in place");
    std::string const root = sandbox + (c.inPlace ? "/in" : "/out");
    ASSERT_NO_FATAL_FAILURE(arena(root, true));
    Stream on = stream(root);
    Status saved = save(on, table("as CSV"), attributes(Str("T"), Str("CSV")));
    ASSERT_TRUE(saved.ok()) << saved.message(false);
    SyscallStops child([&] { return save(on, table("second"), attributes(Str("T"), Str("Dravels"), 1)).ok() ? 0 : 1; });
    ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
    ASSERT_TRUE(betweenCommits(child, root, "T", 2, c.inPlace));

    pid_t loader = ::fork();
    if (loader == 0) {
      std::string value;
      int edition = 0;
      bool ok = load(on, "T", "Dravels", value, edition).ok() && value == c.value && edition == c.edition;
      ok = ok && load(on, "T", "CSV", value, edition).ok() && value == "as CSV";
      ::_exit(ok ? 0 : 1);
    }
    ASSERT_GT(loader, 0);
    int status = 0;
    pid_t ended = 0;
    bool waited = false;
    while ((ended = ::waitpid(loader, &status, WNOHANG)) == 0 && !(waited = waitsForALock(loader))) ::sched_yield();
    if (waited) {
      ::kill(loader, SIGKILL);
      ::waitpid(loader, &status, 0);
    }
    ASSERT_FALSE(waited) << "the load waited for the stopped save's lock";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the loads answered another edition";

    saved = save(on, table("third"), attributes(Str("T"), Str("Dravels"), 1));
    EXPECT_EQ(saved.message(false), Str("Unable to save T : another save of T holds its editions"));
    EXPECT_EQ(child.finish(), 0);
    atLatest(root);
    ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root));
  }
}

// Saves of T take the lock in turn while a third waits: the first is held, stopped, for most of the save wait, the
// second, taking over, for most of it again. The waiting save outlasts the wait in all, but no save held T for the
// whole of it: it waits on, and saves once the second lets go.
TEST_F(EditionCommits, ASaveWaitsOnWhileOtherSavesHoldTheTableInTurn) {
  std::string const root = sandbox + "/arena";
  ASSERT_NO_FATAL_FAILURE(arena(root, false));
  Stream on = stream(root);
  auto const hold = std::chrono::milliseconds(Bounds::SaveWaitMilliseconds * 3 / 5);
  SyscallStops first([&] { return save(on, table("first"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1; });
  ASSERT_TRUE(first.started()) << "a child this process traces (ptrace)";
  ASSERT_TRUE(betweenCommits(first, root, "T", 2, false));

  pid_t waiter = ::fork();
  if (waiter == 0) ::_exit(save(on, table("waiter"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1);
  ASSERT_GT(waiter, 0);
  int status = 0;
  while (!waitsForALock(waiter)) ASSERT_EQ(::waitpid(waiter, &status, WNOHANG), 0) << "the waiter did not wait";
  std::this_thread::sleep_for(hold);
  // The waiter stands still while the lock passes from the first save to the second.
  ASSERT_EQ(::kill(waiter, SIGSTOP), 0);
  ASSERT_EQ(::waitpid(waiter, &status, WUNTRACED), waiter);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(first.finish(), 0);
  SyscallStops second([&] { return save(on, table("second"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1; });
  ASSERT_TRUE(second.started()) << "a child this process traces (ptrace)";
  ASSERT_TRUE(betweenCommits(second, root, "T", 3, false));
  ASSERT_EQ(::kill(waiter, SIGCONT), 0);
  std::this_thread::sleep_for(hold);
  EXPECT_EQ(second.finish(), 0);

  ASSERT_EQ(::waitpid(waiter, &status, 0), waiter);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the waiting save was refused";
  EXPECT_EQ(latest(root), 4);
  atLatest(root);
  EXPECT_NE(fileBytes(root + "/G/T.tbl").find("waiter"), std::string::npos);
}

// After a save of T killed between its commits (edition 2 in place, T's file at edition 1), something is done to
// the arena that leaves every file's bytes and modification time as they were: a change of T's file's mode,
// owner, access time, links or extended attributes, a copy of the arena keeping its files' times, or a load by an
// earlier build beside this one, which removes a note it cannot read. The note, in this build's form or the
// lines of the build before (which an earlier build's load removes with it), still stands: T loads at edition 2,
// and the synchronised genre saves back over it.
TEST_F(EditionCommits, AKilledSaveOutlastsWhatLeavesTheTableFileAsItWas) {
  enum Change { Mode, Owner, Accessed, Linked, Attribute, Copied, EarlierLoad };
  struct Case {
    char const* what;
    Change change;
  };
  Case const cases[] = {
      {"chmod 600", Mode},
      {"chown to its own owner and group", Owner},
      {"touch -a", Accessed},
      {"a hard link", Linked},
      {"an extended attribute", Attribute},
      {"a copy of the arena keeping the files' times (cp -a)", Copied},
      // As the build before notes of lines stands: a load, or a save (here refused, as the synchronised genre
      // refuses the edition it reads), finding a note that is not a bare number reads it as none and removes it.
      {"a load or save by an earlier build", EarlierLoad},
  };
  int round = 0;
  for (bool earlierLines : {false, true}) {
    for (Case const& c : cases) {
      if (earlierLines && c.change == EarlierLoad) continue;
      SCOPED_TRACE(std::string(c.what) + (earlierLines ? ", the earlier lines" : ""));
      std::string root = sandbox + "/arena" + std::to_string(++round);
      ASSERT_NO_FATAL_FAILURE(arena(root, true));
      ASSERT_NO_FATAL_FAILURE(killBetweenCommits(root, "T", "second"));
      if (earlierLines) {
        ASSERT_NO_FATAL_FAILURE(asEarlierLines(root));
      }
      std::string const file = root + "/G/T.tbl";
      switch (c.change) {
        case Mode: ASSERT_EQ(::chmod(file.c_str(), 0600), 0); break;
        case Owner: ASSERT_EQ(::chown(file.c_str(), ::getuid(), ::getgid()), 0); break;
        case Accessed: {
          timespec const times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
          ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
          break;
        }
        case Linked: ASSERT_EQ(::link(file.c_str(), (root + "-link").c_str()), 0); break;
        case Attribute:
          // Where the file system keeps no user attributes, its mode changes instead.
          if (::setxattr(file.c_str(), "user.backup", "1", 1, 0) != 0) {
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
          }
          break;
        case Copied:
          ASSERT_NO_FATAL_FAILURE(copyKeepingTimes(root, root + "-copy"));
          root += "-copy";
          break;
        case EarlierLoad: {
          std::string const earlier = root + "/G/T/.vx-edition-commit";
          std::string const text = fileBytes(earlier);
          if (exists(earlier) && text.find_first_not_of("0123456789") != std::string::npos) fs::remove(earlier);
          break;
        }
      }
      Stream on = stream(root);
      ASSERT_NO_FATAL_FAILURE(atKilledEdition(on, root, "second"));
      if (HasFailure()) return;
    }
  }
}

// A note names only the table's own file and its edition: one naming another file of T, recorded as that file
// stands (its bytes and time those T's file had), or a file that is not there, mends nothing. The next save of T
// takes the note away and leaves those files as they were, or not there.
TEST_F(EditionCommits, ANoteNamingAnotherFileMendsNothing) {
  struct Case {
    char const* to;
    bool there;  // made with T's file's bytes and time; else the note records it missing
  };
  Case const cases[] = {{"T.csv", true}, {"T.att", true}, {"T.tb1", false}, {"T.zz", false}};
  int round = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.to);
    std::string const root = sandbox + "/arena" + std::to_string(++round);
    ASSERT_NO_FATAL_FAILURE(arena(root, false));
    ASSERT_NO_FATAL_FAILURE(killBetweenCommits(root, "T", "second"));
    std::string const note = root + "/G/T/.vx-edition-note";
    std::string text = fileBytes(note);
    std::size_t const to = text.find("to T.tbl");
    ASSERT_NE(to, std::string::npos) << text;
    text.replace(to, 8, std::string("to ") + c.to);
    std::string const other = root + "/G/" + c.to;
    if (c.there) {
      fs::copy_file(root + "/G/T.tbl", other);
      struct stat table;
      ASSERT_EQ(::lstat((root + "/G/T.tbl").c_str(), &table), 0);
      timespec const times[2] = {table.st_atim, table.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    } else {
      text = text.substr(0, text.find("was ")) + "was none\n";
    }
    fs::remove(note);
    writeBytes(note, text);
    std::string const kept = c.there ? fileBytes(other) : std::string();

    Stream on = stream(root);
    Status saved = save(on, table("third"), attributes(Str("T"), Str("Dravels")));
    EXPECT_TRUE(saved.ok()) << saved.message(false);
    EXPECT_FALSE(exists(note));
    if (c.there) {
      EXPECT_EQ(fileBytes(other), kept);
    } else {
      EXPECT_FALSE(exists(other));
    }
    EXPECT_EQ(latest(root), 3);
    atLatest(root);
    if (HasFailure()) return;
  }
}

// Two first saves of a new table N: the first makes N's edition folder; the second takes N's lock there and is
// stopped before it has put anything in the folder (as a save holding N past the wait would be). The first,
// refused, leaves the folder the second holds. The second goes on to its commits, a third save of N waits for it
// and saves after it: N's file ends at the latest edition, the third's.
TEST_F(EditionCommits, ARefusedFirstSaveLeavesTheFolderAnotherSaveHolds) {
  std::string const root = sandbox + "/arena";
  ASSERT_NO_FATAL_FAILURE(arena(root, false));
  Stream on = stream(root);
  std::string const folder = root + "/G/N";
  SyscallStops maker([&] { return save(on, table("maker"), attributes(Str("N"), Str("Dravels"))).ok() ? 0 : 1; });
  ASSERT_TRUE(maker.started()) << "a child this process traces (ptrace)";
  while (!exists(folder)) ASSERT_TRUE(maker.step()) << "the first save ended before making N's folder";
  // A time no save gives the folder: the holder's mark as it takes the lock shows.
  timespec const old[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
  SyscallStops holder([&] { return save(on, table("holder"), attributes(Str("N"), Str("Dravels"))).ok() ? 0 : 1; });
  ASSERT_TRUE(holder.started()) << "a child this process traces (ptrace)";
  struct stat marked;
  do {
    ASSERT_TRUE(holder.step()) << "the second save ended before taking N's lock";
    ASSERT_EQ(::stat(folder.c_str(), &marked), 0);
  } while (marked.st_mtim.tv_sec == old[1].tv_sec);
  ASSERT_TRUE(lockedElsewhere(folder));
  ASSERT_TRUE(entries(folder).empty());

  EXPECT_EQ(maker.finish(), 1) << "the first save was not refused";
  EXPECT_TRUE(exists(folder)) << "the refused save removed the folder another save holds";
  ASSERT_TRUE(betweenCommits(holder, root, "N", 1, true)) << "the holding save did not go on to its commits";
  pid_t third = saveElsewhere([&] { return save(on, table("third"), attributes(Str("N"), Str("Dravels"))); });
  ASSERT_GT(third, 0);
  int code = -2;
  while ((code = endOf(third, true)) == -2 && !waitsForALock(third)) ::sched_yield();
  EXPECT_EQ(holder.finish(), 0);
  if (code == -2) code = endOf(third);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(latest(root, "N"), 2);
  atLatest(root, "N");
  EXPECT_NE(fileBytes(root + "/G/N.tbl").find("third"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root, "N"));
}

// A save of N holds N's lock and has named itself in N's edition folder when the folder is moved away (as by
// hand, or by an earlier build's refused save), or moved away and made again empty. The save no longer holds
// N: it commits nothing. A save of N after it saves at the latest edition, and N's file holds it.
TEST_F(EditionCommits, ASaveWhoseLockedFolderIsRemovedOrReplacedCommitsNothing) {
  for (bool const replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    std::string const root = sandbox + (replaced ? "/replaced" : "/removed");
    ASSERT_NO_FATAL_FAILURE(arena(root, false));
    Stream on = stream(root);
    std::string const folder = root + "/G/N";
    SyscallStops holder([&] { return save(on, table("holder"), attributes(Str("N"), Str("Dravels"))).ok() ? 0 : 1; });
    ASSERT_TRUE(holder.started()) << "a child this process traces (ptrace)";
    while (!exists(folder + "/" + EditionLock::HolderFile)) ASSERT_TRUE(holder.step()) << "ended before its lock";
    fs::rename(folder, folder + "-moved");
    if (replaced) fs::create_directory(folder);

    // Left to go on, it reaches its commits only where it does not see that; another save of N then takes the
    // folder there is.
    bool between = false;
    while (!(between = exists(folder + "/.vx-edition-note") && exists(folder + "/N.1.edt")) && holder.step()) {
    }
    if (between) {
      EXPECT_EQ(endOf(saveElsewhere([&] { return save(on, table("third"), attributes(Str("N"), Str("Dravels"))); })),
                0);
    }
    EXPECT_EQ(holder.finish(), 1) << "the save went on in a folder it no longer held";
    if (!between) {
      Status saved = save(on, table("third"), attributes(Str("N"), Str("Dravels")));
      EXPECT_TRUE(saved.ok()) << saved.message(false);
    }
    atLatest(root, "N");
    EXPECT_NE(fileBytes(root + "/G/N.tbl").find("third"), std::string::npos);
    if (HasFailure()) return;
  }
}

// A save of T is stopped between its commits while another save of T waits for it. Meanwhile the folder T's lock
// is on changes as much as it may without a save of T taking the lock: its times, set again and again, and saves
// of a table X into the category T, whose files lie in that folder. The waiting save is refused once the stopped
// save has held T for the save wait, as though nothing had changed.
TEST_F(EditionCommits, AWaitStartsAgainOnlyWhenASaveOfItsTableTakesTheLock) {
  std::string const root = sandbox + "/arena";
  ASSERT_NO_FATAL_FAILURE(arena(root, false));
  Stream on = stream(root);
  std::string const folder = root + "/G/T";
  SyscallStops first([&] { return save(on, table("first"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1; });
  ASSERT_TRUE(first.started()) << "a child this process traces (ptrace)";
  ASSERT_TRUE(betweenCommits(first, root, "T", 2, false));

  pid_t waiter = saveElsewhere([&] { return save(on, table("waiter"), attributes(Str("T"), Str("Dravels"))); },
                               Str("Unable to save T : another save of T holds its editions"));
  ASSERT_GT(waiter, 0);
  auto const wait = std::chrono::milliseconds(Bounds::SaveWaitMilliseconds);
  auto const until = std::chrono::steady_clock::now() + 3 * wait;
  int changes = 0;
  int code = -2;
  while ((code = endOf(waiter, true)) == -2 && std::chrono::steady_clock::now() < until) {
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0), 0);
    Status saved = save(on, table("x" + std::to_string(changes)), attributes(Str("X"), Str("CSV"), -1, "T"));
    EXPECT_TRUE(saved.ok()) << saved.message(false);
    ++changes;
    std::this_thread::sleep_for(wait / 10);
  }
  if (code == -2) {
    ::kill(waiter, SIGKILL);
    ::waitpid(waiter, nullptr, 0);
  }
  EXPECT_EQ(code, 3) << (code == -2 ? "the waiting save waited on through three save waits of changes"
                                    : "the waiting save was not refused as the stopped save holds T");
  EXPECT_GT(changes, 3);
  EXPECT_EQ(first.finish(), 0);
  // X's file goes: T's edition folder is counted as holding T's editions alone.
  fs::remove(folder + "/X.csv");
  atLatest(root);
  ASSERT_NO_FATAL_FAILURE(loadAndSaveBack(on, root));
}

// A save of T is stopped between its commits, holding T's edition folder G/T, which is also the category T's
// folder. A first save with an edition of X into the category T makes X's edition folder in G/T: it waits no
// longer than a save of T would, and is refused naming the save that holds the folder. Once T's save ends, X
// saves.
TEST_F(EditionCommits, ASaveOfAnotherTableWaitsNoLongerForAFolderAStoppedSaveHolds) {
  std::string const root = sandbox + "/arena";
  ASSERT_NO_FATAL_FAILURE(arena(root, false));
  Stream on = stream(root);
  SyscallStops first([&] { return save(on, table("first"), attributes(Str("T"), Str("Dravels"))).ok() ? 0 : 1; });
  ASSERT_TRUE(first.started()) << "a child this process traces (ptrace)";
  ASSERT_TRUE(betweenCommits(first, root, "T", 2, false));

  int const code =
      endOf(saveElsewhere([&] { return save(on, table("x"), attributes(Str("X"), Str("Dravels"), -1, "T")); },
                          Str("Unable to save X : a save of T holds " + root + "/G/T")));
  EXPECT_EQ(code, 3) << (code == -1 ? "the save of X waited on through three save waits"
                                    : "the save of X was not refused naming the save of T");
  EXPECT_FALSE(exists(root + "/G/T/X"));
  EXPECT_EQ(first.finish(), 0);
  atLatest(root);
  Status saved = save(on, table("x"), attributes(Str("X"), Str("Dravels"), -1, "T"));
  EXPECT_TRUE(saved.ok()) << saved.message(false);
  EXPECT_EQ(entries(root + "/G/T/X"), std::set<std::string>{"X.1.edt"});
}

// After a save of T killed between its commits (edition 2 in place, T's file at edition 1), T's file keeps its
// bytes under other times: a copy of the arena that does not keep them (cp -r: the copy's times are those of
// the copying, here set a day later), a touch, or times cut to whole seconds (as tar's default format keeps them,
// here on every file). The note's digest finds the state the kill left: T loads at edition 2, and the
// synchronised genre saves back over it.
TEST_F(EditionCommits, AKilledSaveOutlastsNewTimesOnItsBytes) {
  enum Change { Copied, Touched, WholeSeconds };
  struct Case {
    char const* what;
    Change change;
  };
  Case const cases[] = {
      {"a copy of the arena without its times (cp -r)", Copied},
      {"touch", Touched},
      {"whole-second times (tar)", WholeSeconds},
  };
  int round = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string root = sandbox + "/arena" + std::to_string(++round);
    ASSERT_NO_FATAL_FAILURE(arena(root, true));
    ASSERT_NO_FATAL_FAILURE(killBetweenCommits(root, "T", "second"));
    struct stat was;
    ASSERT_EQ(::lstat((root + "/G/T.tbl").c_str(), &was), 0);
    switch (c.change) {
      case Copied:
        fs::copy(root, root + "-copy", fs::copy_options::recursive);
        root += "-copy";
        ASSERT_NO_FATAL_FAILURE(modifiedAt(root + "/G/T.tbl", {was.st_mtim.tv_sec + 86400, was.st_mtim.tv_nsec}));
        break;
      case Touched:
        ASSERT_NO_FATAL_FAILURE(modifiedAt(root + "/G/T.tbl", {was.st_mtim.tv_sec + 1, was.st_mtim.tv_nsec}));
        break;
      case WholeSeconds:
        for (fs::directory_entry const& entry : fs::recursive_directory_iterator(root)) {
          struct stat file;
          ASSERT_EQ(::lstat(entry.path().c_str(), &file), 0);
          ASSERT_NO_FATAL_FAILURE(modifiedAt(entry.path().string(), {file.st_mtim.tv_sec, 0}));
        }
        break;
    }
    Stream on = stream(root);
    ASSERT_NO_FATAL_FAILURE(atKilledEdition(on, root, "second"));
    if (HasFailure()) return;
  }
}

// After a save of T killed between its commits, T's file cannot be read by the user who saves (mode 000; where
// the tests run as root, the save and load run as the user nobody, with the arena's folders open to it). Whether
// T's file still holds what the kill left cannot be told: a save of T is refused, naming the file and why, and
// keeps the note and the files as they were; a load says the file cannot be read. Made readable again, T loads at
// edition 2 and the synchronised genre saves back over it.
TEST_F(EditionCommits, ATableFileThatCannotBeReadKeepsTheNote) {
  std::string const root = sandbox + "/arena";
  ASSERT_NO_FATAL_FAILURE(arena(root, true));
  ASSERT_NO_FATAL_FAILURE(killBetweenCommits(root, "T", "second"));
  std::string const file = root + "/G/T.tbl";
  std::string const note = root + "/G/T/.vx-edition-note";
  std::string const bytes = fileBytes(file);
  std::string const noted = fileBytes(note);
  ASSERT_EQ(::chmod(sandbox.c_str(), 0755), 0);
  for (std::string const& folder : {root, root + "/G", root + "/G/T"}) {
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0) << folder;
  }
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);

  Stream on = stream(root);
  std::string const answers = asAnotherUser([&] {
    std::string value;
    int edition = 0;
    return std::string(save(on, table("third"), attributes(Str("T"), Str("Dravels"), 1)).message(false).str()) + "\n" +
           load(on, "T", "Dravels", value, edition).message(false).str();
  });
  if (answers == CannotDrop) GTEST_SKIP() << "no user to whom a file of mode 000 is unreadable: " << CannotDrop;
  EXPECT_EQ(answers, "Unable to save T : its file " + file +
                         " cannot be read (Permission denied), so whether edition 2, left by a save that did not "
                         "finish, is its latest cannot be told\n"
                         "Unable to read file " +
                         file + " : Permission denied. Dravel not created using Protocol :-1");
  EXPECT_EQ(fileBytes(note), noted);
  EXPECT_EQ(latest(root), 2);

  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(fileBytes(file), bytes);
  ASSERT_NO_FATAL_FAILURE(atKilledEdition(on, root, "second"));
}
