#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "environment/Environment.h"
#include "table/Bounds.h"

namespace VX {

namespace {

// Changes to a folder's entries and to its ".hidden" list are made under an exclusive lock on the folder
// itself, so that a folder's making and its recording (or its removal and its name's) are one step for every
// other process that keeps to it. The lock goes with the process: a killed one holds nothing. Those changes
// hold it for a moment; a save holding the folder as a table's edition lock holds it for the whole save, or as
// long as it is stopped. The wait is bounded by one holder's hold, not by the turns of many: changes taking the
// lock in turn each change the folder, and a save names itself in the folder's holder file.
class FolderLock {
public:
  explicit FolderLock(std::string const& folder) {
    using Clock = std::chrono::steady_clock;
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Clock::duration const wait = std::chrono::milliseconds(Bounds::SaveWaitMilliseconds);
    Clock::time_point until = Clock::now() + wait;
    Holder seen = holder();
    std::chrono::milliseconds pause(1);
    // Where the file system has no locks the change goes on unlocked.
    while (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EINTR || errno == EWOULDBLOCK)) {
      Clock::time_point const now = Clock::now();
      Holder const current = holder();
      if (current.named ? current.name != seen.name : current.changed != seen.changed) until = now + wait;
      seen = current;
      if (now >= until) {
        ::close(fd);
        fd = -1;
        refused = true;
        return;
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - now));
      pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
  }
  ~FolderLock() {
    if (fd >= 0) ::close(fd);
  }
  FolderLock(FolderLock const&) = delete;
  FolderLock& operator=(FolderLock const&) = delete;

  // One holder held the folder for the whole wait: nothing may change in it.
  bool held() const { return refused; }

private:
  // Who seems to hold the folder: the process its holder file names while that process runs, else whoever
  // holds it until the folder changes.
  struct Holder {
    std::string name;
    bool named = false;
    std::pair<long long, long long> changed{0, 0};
  };
  Holder holder() const {
    Holder current;
    current.name = Environment::lockHolder(fd);
    long long const process = std::atoll(current.name.c_str());
    // A name left by a save that was killed names no holder.
    current.named = process > 0 && (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
    struct stat info;
    if (::fstat(fd, &info) == 0) current.changed = {info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
    return current;
  }

  int fd = -1;
  bool refused = false;
};

// The list of the innermost FoldersMadeHere alive on the thread.
thread_local std::vector<Str>* madeHere = nullptr;

std::string listPath(std::string const& parent) { return parent + Environment::PathSeparator + ".hidden"; }

// The names of the list, one a line (a CR before the line end is not part of the name); false when it
// exists but cannot be read.
bool readList(std::string const& list, std::vector<std::string>& names) {
  int fd = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  std::string bytes;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string name = bytes.substr(start, end - start);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return true;
}

bool writeAll(int fd, std::string const& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Puts the whole new list in the old one's place at once: written aside, flushed, then renamed over it, so a
// reader or a kill finds either list whole. An empty list goes. Called under the folder's lock, which also
// makes the aside name the holder's own; one a killed holder left is replaced.
void replaceList(std::string const& parent, std::vector<std::string> const& names) {
  std::string const list = listPath(parent);
  if (names.empty()) {
    ::unlink(list.c_str());
    return;
  }
  std::string bytes;
  for (std::string const& name : names) bytes.append(name).append(1, '\n');
  std::string const aside = list + ".new";
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(aside.c_str(), list.c_str()) != 0) ::unlink(aside.c_str());
}

// Adds a folder name to its parent's ".hidden" list, which file managers and our listings honour; true when
// the name was not there before.
bool recordHidden(std::string const& parent, std::string const& name) {
  if (name.empty()) return false;
  std::vector<std::string> names;
  if (!readList(listPath(parent), names)) return false;
  for (std::string const& listed : names)
    if (listed == name) return false;
  names.push_back(name);
  replaceList(parent, names);
  return true;
}

// Takes a folder name off its parent's ".hidden" list; a list left without names goes with it.
void forgetHidden(std::string const& parent, std::string const& name) {
  std::vector<std::string> names;
  if (!readList(listPath(parent), names)) return;
  std::vector<std::string> kept;
  for (std::string const& listed : names)
    if (listed != name) kept.push_back(listed);
  if (kept.size() != names.size()) replaceList(parent, kept);
}

}  // namespace

std::string Environment::lockHolder(int folderHandle) {
  int file = ::openat(folderHandle, LockHolderFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return std::string();
  char bytes[64];
  ssize_t n = 0;
  while ((n = ::read(file, bytes, sizeof bytes)) < 0 && errno == EINTR) {
  }
  ::close(file);
  return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

bool Environment::checkExistence(Str const& path) {
  struct stat info;
  return ::stat(path.data(), &info) == 0;
}

Status Environment::createDirectory(Str const& path, bool hidden) {
  Status status;
  if (checkExistence(path)) return status;
  std::string const& text = path.str();
  std::size_t sep = text.rfind(PathSeparator);
  if (sep == std::string::npos) return status;  // one component: taken as a root
  status = createDirectory(Str(text.substr(0, sep)), false);
  if (!status.ok()) return status;
  std::string const parent = sep == 0 ? std::string(1, PathSeparator) : text.substr(0, sep);
  FolderLock lock(parent);
  if (lock.held()) return status << "Failed to create directory " << path << " : another process holds " << Str(parent);
  // The name is listed before the folder is made and taken off after it is removed: a process killed
  // between the two leaves at most a name without its folder, never a hidden folder shown.
  std::string const name = text.substr(sep + 1);
  bool const recorded = hidden && recordHidden(parent, name);
  // A folder that appeared meanwhile (another process, or a trailing separator) is there as asked.
  if (::mkdir(text.c_str(), 0777) != 0) {
    int const error = errno;
    if (recorded) forgetHidden(parent, name);
    if (!(error == EEXIST && checkExistence(path))) status << "Failed to create directory " << path;
    return status;
  }
  // A folder that cannot be noted is only left in place.
  try {
    if (madeHere) madeHere->push_back(path);
  } catch (...) {
  }
  return status;
}

Environment::FoldersMadeHere::FoldersMadeHere(std::vector<Str>& list) noexcept : previous(madeHere) {
  madeHere = &list;
}

Environment::FoldersMadeHere::~FoldersMadeHere() { madeHere = previous; }

Status Environment::removeDirectory(Str const& path) {
  Status status;
  std::string const& text = path.str();
  std::size_t const sep = text.rfind(PathSeparator);
  std::string const parent = sep == std::string::npos ? std::string(".")
                             : sep == 0               ? std::string(1, PathSeparator)
                                                      : text.substr(0, sep);
  // The name goes off the list only with its folder, and no other process makes the folder again between.
  FolderLock lock(parent);
  if (lock.held()) return status << "Failed to remove directory " << path << " : another process holds " << Str(parent);
  if (::rmdir(text.c_str()) != 0) {
    if (errno != ENOENT) status << "Failed to remove directory " << path;
    return status;
  }
  if (sep != std::string::npos) forgetHidden(parent, text.substr(sep + 1));
  return status;
}

}  // namespace VX
