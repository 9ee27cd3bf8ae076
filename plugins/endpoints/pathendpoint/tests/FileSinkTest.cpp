// The file sink: Windows text mode on disk, one mode per sink, and saves that only replace the file once
// they are committed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <fstream>
#include <istream>
#include <iterator>
#include <string>

#include "plugins/endpoints/pathendpoint/CommitName.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "plugins/endpoints/pathendpoint/tests/SyscallStops.h"
#include "table/Table.h"

using namespace VX;
using namespace VX::testing;

namespace {

class NamedSink : public FileSink {
public:
  explicit NamedSink(std::string const& path) { setName(Str(path)); }
  using FileSink::open;
};

std::string readAll(FileSink& sink) {
  std::istream* in = nullptr;
  EXPECT_TRUE(sink.read(in).ok());
  if (!in) return std::string();
  std::string text, line;
  bool first = true;
  while (std::getline(*in, line)) {
    if (!first) text += '\n';
    text += line;
    first = false;
  }
  return text;
}

}  // namespace

TEST(FileSink, WritesVerbatimInTextModeAndCommits) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/T.tbl";
  {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str("ab"), false).ok());
    EXPECT_TRUE(sink.write(Str("cd\n"), true).ok());
    EXPECT_TRUE(sink.writeHeader(Str("x"), false).ok());
    EXPECT_TRUE(sink.writeTrailer(Str("a\nb"), false).ok());
    // Nothing reaches the file before the commit.
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(path), "abcd\r\nxa\r\nb");
  EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"});
  NamedSink reader(path);
  EXPECT_EQ(readAll(reader), "abcd\nxa\nb");
}

// Texts far larger than a write: line feeds at every distance from each other and from the ends of the
// pieces the sink writes, runs of them, and one at the very end.
TEST(FileSink, LargeTextsKeepEveryLineEnd) {
  std::string text, expected;
  for (std::size_t k = 0; text.size() < 300000; ++k) {
    std::string run(k % 97, static_cast<char>('a' + k % 26));
    text += run;
    expected += run;
    std::size_t const feeds = k % 5 == 0 ? 3 : 1;
    text.append(feeds, '\n');
    for (std::size_t f = 0; f < feeds; ++f) expected += "\r\n";
  }
  std::string const path = freshFolder("sink") + "/T.tbl";
  {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str(text.substr(0, 65535)), false).ok());
    EXPECT_TRUE(sink.write(Str(text.substr(65535)), false).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(path), expected);
}

TEST(FileSink, UncommittedSaveLeavesTheFileAlone) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/T.tbl";
  writeBytes(path, "old contents that are longer");
  ::chmod(path.c_str(), 0640);
  {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str("half"), false).ok());
  }
  EXPECT_EQ(fileBytes(path), "old contents that are longer");
  EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"});
  {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str("new"), false).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(path), "new");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A sink given a limit takes texts up to it, counted as written (before the line ends become CR LF), and
// refuses whole the text that would pass it; the save then cannot be committed, the file stays as it was and
// nothing is left beside it.
TEST(FileSink, ALimitStopsTheSaveAndLeavesNothing) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/T.tbl";
  writeBytes(path, "old");
  {
    NamedSink sink(path);
    sink.limit(10);
    sink.limit(100);
    EXPECT_EQ(sink.limit(), 10u);
    EXPECT_TRUE(sink.write(Str("ab\ncd\n"), false).ok());
    EXPECT_EQ(sink.write(Str("efghi"), false).text,
              Str("Unable to save: it would write more than the 10 bytes its table may write"));
    EXPECT_FALSE(sink.write(Str("e"), false).ok());
    EXPECT_FALSE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(path), "old");
  EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"});
  {
    NamedSink sink(path);
    sink.limit(10);
    EXPECT_TRUE(sink.write(Str("ab\ncd\n"), false).ok());
    EXPECT_TRUE(sink.write(Str("efgh"), false).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(path), "ab\r\ncd\r\nefgh");
}

// A table file that is a symbolic link is not written through, wherever it points; a folder on the way may be one.
TEST(FileSink, RefusesToWriteThroughLinksAndCanRefuseToReplace) {
  std::string folder = freshFolder("sink");
  std::string outside = freshFolder("outside");
  std::string target = outside + "/real.tbl";
  std::string link = folder + "/T.tbl";
  writeBytes(target, "old");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  {
    NamedSink sink(link);
    EXPECT_TRUE(sink.write(Str("new"), false).ok());
    EXPECT_EQ(sink.commit().text, Str("Unable to save file " + link + " : the file is a symbolic link"));
  }
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(fileBytes(target), "old");
  EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"});
  EXPECT_EQ(entries(outside), std::set<std::string>{"real.tbl"});

  std::string linkedFolder = folder + "/via";
  ASSERT_EQ(::symlink(outside.c_str(), linkedFolder.c_str()), 0);
  {
    NamedSink sink(linkedFolder + "/real.tbl");
    sink.write(Str("through a folder"), false).ignore();
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(target), "through a folder");

  NamedSink again(target);
  again.write(Str("newer"), false).ignore();
  Status refused = again.commit(false);
  EXPECT_EQ(refused.text, Str("File " + target + " already exists"));
  EXPECT_EQ(fileBytes(target), "through a folder");
}

TEST(FileSink, ReadsTextModeAndResets) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/T.tbl";
  writeBytes(path, "first\r\nlone\rcr\r\n\r\nlast");
  NamedSink sink(path);
  std::istream* in = nullptr;
  ASSERT_TRUE(sink.read(in).ok());
  std::string line;
  std::getline(*in, line);
  EXPECT_EQ(line, "first");
  std::getline(*in, line);
  EXPECT_EQ(line, "lone\rcr");
  EXPECT_TRUE(sink.reset().ok());
  std::istream* again = nullptr;
  ASSERT_TRUE(sink.read(again).ok());
  EXPECT_EQ(again, in);
  std::getline(*again, line);
  EXPECT_EQ(line, "first");
  // One sink, one mode.
  EXPECT_EQ(sink.write(Str("x"), false).text, Str("Failed to write to stream"));
  EXPECT_TRUE(NamedSink(path).reset().ok());
}

TEST(FileSink, PositionsLeadBackAcrossChunks) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/Big.tbl";
  // Lines of CR LF that straddle every chunk boundary somewhere, and a CR LF split exactly at 65536.
  std::string bytes;
  while (bytes.size() < 65535) bytes += "word\r\n";
  bytes.resize(65535);
  bytes += "\r\nafter\r\n";
  for (int k = 0; k < 30000; ++k) bytes += "line " + std::to_string(k) + "\r\n";
  writeBytes(path, bytes);
  NamedSink sink(path);
  std::istream* in = nullptr;
  ASSERT_TRUE(sink.read(in).ok());
  std::string all((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
  std::string expected;
  for (std::size_t k = 0; k < bytes.size(); ++k)
    if (!(bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n')) expected += bytes[k];
  EXPECT_EQ(all, expected);

  sink.reset().ignore();
  std::string word;
  std::streampos noted;
  for (int k = 0; k < 20000; ++k) {
    if (k % 997 == 0) noted = in->tellg();
    *in >> word;
  }
  std::string before = word;
  in->seekg(noted);
  std::string replay;
  for (int k = 20000 - 20000 % 997; k < 20000; ++k) *in >> replay;
  EXPECT_EQ(replay, before);
}

TEST(FileSink, OpenFailuresRetry) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/missing/T.tbl";
  NamedSink sink(path);
  Status failed = sink.write(Str("x"), false);
  EXPECT_EQ(failed.text, Str("Unable to open file " + path));
  EXPECT_EQ(failed.state, Status::error);
  std::istream* in = reinterpret_cast<std::istream*>(0x1);
  EXPECT_FALSE(sink.read(in).ok());
  EXPECT_EQ(in, reinterpret_cast<std::istream*>(0x1));
  ASSERT_EQ(::mkdir((folder + "/missing").c_str(), 0777), 0);
  EXPECT_TRUE(sink.write(Str("x"), false).ok());
  EXPECT_EQ(sink.open(std::ios_base::in).text, Str("Unable to open file " + path));
  EXPECT_TRUE(sink.commit().ok());
  EXPECT_EQ(fileBytes(path), "x");

  NamedSink unnamed("");
  EXPECT_FALSE(unnamed.write(Str("x"), false).ok());
  NamedSink folderAsFile(folder);
  EXPECT_FALSE(folderAsFile.read(in).ok());
}

TEST(FileSink, BaseDefaults) {
  NamedSink sink("/nowhere");
  Ptr<Table> table;
  Ptr<Table const> none;
  EXPECT_EQ(sink.read(Str("q"), table).text, Str("Not implemented"));
  EXPECT_EQ(sink.read(table).text, Str("Not implemented"));
  EXPECT_EQ(sink.execute(Str("p"), none, table).text, Str("Not implemented"));
  EXPECT_EQ(sink.write(none, false).text, Str("Table write Not implemented"));
  sink.genre(Str("G"));
  EXPECT_TRUE(sink.genre().empty());
  Ptr<Table> filter = makePtr<Table>();
  sink.categories(filter);
  EXPECT_TRUE(sink.categories().isNull());
}

namespace {

// A child process that starts a save of path, tells the parent, then waits for a byte: 'c' commits it (the
// child's exit code says whether that worked); the parent may kill it instead.
struct Writer {
  pid_t pid = -1;
  int command = -1;

  explicit Writer(std::string const& path) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      NamedSink sink(path);
      bool ok = sink.write(Str(std::string(100000, 'w')), false).ok();
      char byte = ok ? 'r' : 'x';
      if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
      if (::read(go[0], &byte, 1) != 1 || byte != 'c') ::_exit(4);
      ::_exit(sink.commit().ok() ? 0 : 5);
    }
    ::close(ready[1]);
    ::close(go[0]);
    command = go[1];
    char byte = 0;
    if (::read(ready[0], &byte, 1) != 1 || byte != 'r') pid = -1;
    ::close(ready[0]);
  }
  // The child's exit code; -9 when it was killed.
  int finish(bool commit) {
    if (commit) {
      char byte = 'c';
      if (::write(command, &byte, 1) != 1) return -1;
    } else {
      ::kill(pid, SIGKILL);
    }
    ::close(command);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }
};

}  // namespace

// A save killed halfway leaves nothing behind; a save that is still running keeps its temporary file while
// another save in the folder commits.
TEST(FileSink, AKilledSaveLeavesNothingAndALiveOneIsKept) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/T.tbl";
  Writer killed(path);
  ASSERT_GT(killed.pid, 0);
  EXPECT_EQ(killed.finish(false), -SIGKILL);

  Writer live(folder + "/U.tbl");
  ASSERT_GT(live.pid, 0);
  {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str("saved"), false).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"});
  EXPECT_EQ(live.finish(true), 0);
  EXPECT_EQ(entries(folder), (std::set<std::string>{"T.tbl", "U.tbl"}));
  EXPECT_EQ(fileBytes(path), "saved");
}

// A save over an existing file killed at any point between two of its system calls leaves the file whole, old
// or new; what the killed commit left is gone after the next save of the file, and nothing else is there.
TEST(FileSinkCommits, TheNextSaveRemovesWhatAKilledCommitLeft) {
  std::string const folder = freshFolder("sink");
  std::string const path = folder + "/T.tbl";
  std::string const written(20000, 'n');
  int points = 0;
  for (int stop = 0;; ++stop) {
    writeBytes(path, "old");
    SyscallStops child([&] {
      NamedSink sink(path);
      bool ok = sink.write(Str(written), false).ok() && sink.commit().ok();
      return ok ? 0 : 1;
    });
    ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
    if (!child.stopAfter(stop)) {
      EXPECT_EQ(child.finish(), 0);
      break;
    }
    child.kill();
    ++points;
    std::string const found = fileBytes(path);
    EXPECT_TRUE(found == "old" || found == written) << "stop " << stop;
    {
      NamedSink sink(path);
      EXPECT_TRUE(sink.write(Str("next"), false).ok());
      EXPECT_TRUE(sink.commit().ok());
    }
    EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"}) << "killed at stop " << stop;
    EXPECT_EQ(fileBytes(path), "next");
  }
  EXPECT_GT(points, 10);
}

// A commit that is under way, stopped at any point, is not taken for a dead one by another save of the file:
// it goes on to put its file in place.
TEST(FileSinkCommits, ALiveCommitIsNotTakenForADeadOne) {
  std::string const folder = freshFolder("sink");
  std::string const path = folder + "/T.tbl";
  for (int stop = 0;; ++stop) {
    writeBytes(path, "old");
    SyscallStops child([&] {
      NamedSink sink(path);
      bool ok = sink.write(Str("theirs"), false).ok() && sink.commit().ok();
      return ok ? 0 : 1;
    });
    ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
    bool const stopped = child.stopAfter(stop);
    {
      NamedSink sink(path);
      EXPECT_TRUE(sink.write(Str("ours"), false).ok());
      EXPECT_TRUE(sink.commit().ok());
    }
    EXPECT_EQ(child.finish(), 0) << "stopped at " << stop;
    if (!stopped) break;
    EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"}) << "stopped at " << stop;
  }
}

// Files beside the table whose names only look like a commit's leftovers are a user's or another program's: a
// commit leaves them as they are, whatever their lock. So are a dead commit's names for another file or from
// another host, and the names earlier builds gave their commits (the file's name spelt out, then the host's
// name spelt out or as its digest), even those of a process that is gone on this host; a name of this build's
// form for this file goes.
TEST(FileSinkCommits, OnlyACommitsOwnLeftoversAreRemoved) {
  std::string const folder = freshFolder("sink");
  std::string const path = folder + "/T.tbl";
  pid_t const gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  std::string spelt(host);
  for (char& c : spelt)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  std::string const here = CommitName::digest(host);
  std::string const tail = "-" + std::to_string(gone) + "-0123456789abcdef";
  std::string const dead = ".vx-commit-" + CommitName::digest("T.tbl") + "-" + here + tail;
  std::string const names[] = {
      ".T.tbl.2026.12",
      ".T.tbl.1.0",
      ".T.tbl.99999999.7",
      ".T.tbl.a1B2c3",
      ".T.tbl.vx-commit-",
      ".T.tbl.vx-commit-elsewhere-1-0123456789abcdef",
      ".T.tbl",
      ".T.tbl." + std::to_string(gone) + ".0",
      ".T.tbl.vx-commit-" + spelt + tail,
      ".T.tbl.vx-commit-" + here + tail,
      ".vx-commit-" + CommitName::digest("U.tbl") + "-" + here + tail,
      ".vx-commit-" + CommitName::digest("T.tbl") + "-" + CommitName::digest("elsewhere") + tail,
      ".vx-commit-" + CommitName::digest("T.tbl") + "-" + here + "-" + std::to_string(gone) + "-0123456789ABCDEF"};
  writeBytes(path, "old");
  writeBytes(folder + "/" + dead, "dead");
  for (std::string const& name : names) writeBytes(folder + "/" + name, name);
  for (char const* text : {"first", "second"}) {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str(text), false).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(fileBytes(path), "second");
  EXPECT_FALSE(exists(folder + "/" + dead));
  for (std::string const& name : names) EXPECT_EQ(fileBytes(folder + "/" + name), name) << name;
  EXPECT_EQ(entries(folder).size(), std::size(names) + 1);
}

// A writer that takes no lock (an earlier build's) links what it wrote under a hidden name of its own and
// renames that over the file. Stopped between the two while a save of this build commits the file, it goes on
// to put its file in place.
TEST(FileSinkCommits, AWriterThatTakesNoLockKeepsItsHiddenName) {
  std::string const folder = freshFolder("sink");
  std::string const path = folder + "/T.tbl";
  writeBytes(path, "old");
  SyscallStops child([&] {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    std::string const self = "/proc/self/fd/" + std::to_string(fd);
    std::string const hidden = folder + "/.T.tbl." + std::to_string(::getpid()) + ".0";
    bool ok = fd >= 0 && ::write(fd, "theirs", 6) == 6 &&
              ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0 &&
              ::rename(hidden.c_str(), path.c_str()) == 0;
    return ok ? 0 : 1;
  });
  ASSERT_TRUE(child.started()) << "a child this process traces (ptrace)";
  std::string const hidden = folder + "/.T.tbl." + std::to_string(child.id()) + ".0";
  while (!exists(hidden)) ASSERT_TRUE(child.step()) << "the child ended before its link";
  {
    NamedSink sink(path);
    EXPECT_TRUE(sink.write(Str("ours"), false).ok());
    EXPECT_TRUE(sink.commit().ok());
  }
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(fileBytes(path), "theirs");
  EXPECT_EQ(entries(folder), std::set<std::string>{"T.tbl"});
}

// A failed write names the file and the system's reason: here the largest file the process may write.
TEST(FileSink, AFailedWriteSaysWhereAndWhy) {
  std::string folder = freshFolder("sink");
  std::string path = folder + "/T.tbl";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    NamedSink sink(path);
    Status status = sink.write(Str(std::string(5000, 'x')), false);
    bool named = status.text == Str("Failed to write to stream " + path + " : File too large");
    bool again = sink.commit().text == status.text;
    ::_exit(named && again ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(entries(folder), std::set<std::string>{});
}

namespace {

// Gives the calling process a mount namespace of its own (a user namespace too when it is not root) in which
// nothing it mounts is seen outside; false where the system allows neither.
bool privateMounts() {
  if (::unshare(CLONE_NEWNS) != 0) {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  return ::mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

// A save onto a full file system (a small one mounted for the child alone) names the file and the reason.
TEST(FileSink, AFullDiskSaysWhereAndWhy) {
  std::string folder = freshFolder("full");
  std::string path = folder + "/T.tbl";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!privateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) ::_exit(77);
    NamedSink sink(path);
    Status status = sink.write(Str(std::string(200000, 'x')), false);
    if (status.ok()) status = sink.commit();
    ::_exit(status.text == Str("Failed to write to stream " + path + " : No space left on device") ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file system of its own can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(entries(folder), std::set<std::string>{});
}
