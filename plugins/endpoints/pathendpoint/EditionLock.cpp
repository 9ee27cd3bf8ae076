#include "plugins/endpoints/pathendpoint/EditionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "table/Bounds.h"

namespace VX {

namespace {

using Clock = std::chrono::steady_clock;

// The pause between tries starts short, for saves that follow one another closely, and grows to this: short enough
// that a waiting save meets the lock free between the saves of a process saving the table over and over.
constexpr std::chrono::milliseconds LongestPause(10);

// When the folder last changed, in nanoseconds: a save taking the lock changes it, and so does every file a save
// puts in the folder or takes from it.
long long changedAt(int handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return -1;
  return static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
}

}  // namespace

EditionLock::~EditionLock() {
  if (fd >= 0) ::close(fd);
}

Status EditionLock::take(Str const& folder, Str const& table, bool& held) {
  held = false;
  if (fd >= 0) ::close(fd);
  fd = -1;
  int handle = ::open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    if (errno == ENOENT) return Status();
    return Status() << "Unable to lock " << folder << " : " << std::string(strerror(errno));
  }
  Clock::duration const wait = std::chrono::milliseconds(Bounds::SaveWaitMilliseconds);
  Clock::time_point until = Clock::now() + wait;
  long long seen = changedAt(handle);
  std::chrono::milliseconds pause(1);
  while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    int const error = errno;
    if (error == EINTR) continue;
    // A file system without these locks (a network one, say) leaves the saves unordered, as they always were
    // there; the note still mends a save killed between its commits.
    if (error == ENOLCK || error == EBADF || error == EOPNOTSUPP || error == EINVAL) break;
    if (error != EWOULDBLOCK) {
      ::close(handle);
      return Status() << "Unable to lock " << folder << " : " << std::string(strerror(error));
    }
    Clock::time_point const now = Clock::now();
    // Another save took the lock, or the one holding it moved on: the wait starts again.
    long long const changed = changedAt(handle);
    if (changed != seen) {
      seen = changed;
      until = now + wait;
    }
    if (now >= until) {
      ::close(handle);
      return Status() << "Unable to save " << table << " : another save of " << table << " holds its editions";
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - now));
    pause = std::min(pause * 2, LongestPause);
  }
  // A folder removed while this save waited (by a failed save that made it) is no longer the table's.
  struct stat opened;
  struct stat named;
  if (::fstat(handle, &opened) != 0 || ::stat(folder.data(), &named) != 0 || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino) {
    ::close(handle);
    return Status();
  }
  // The mark on which a waiting save starts its wait again; a folder whose times cannot be set is left unmarked.
  ::futimens(handle, nullptr);
  fd = handle;
  held = true;
  return Status();
}

}  // namespace VX
