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

#include "environment/Environment.h"
#include "table/Bounds.h"

namespace VX {

namespace {

using Clock = std::chrono::steady_clock;

// The pause between tries starts short, for saves that follow one another closely, and grows to this: short enough
// that a waiting save meets the lock free between the saves of a process saving the table over and over.
constexpr std::chrono::milliseconds LongestPause(10);

// This save's name in the holder file: its process first, as waits for the folder read it, then the moment it
// took the lock.
std::string thisTake() {
  return std::to_string(::getpid()) + " " + std::to_string(Clock::now().time_since_epoch().count()) + "\n";
}

bool sameFolder(int handle, Str const& folder) {
  struct stat opened;
  struct stat named;
  return ::fstat(handle, &opened) == 0 && ::stat(folder.data(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Takes the lock on the opened folder without waiting; true only where another process holds it. Where there
// are no locks nobody can be seen holding the folder: it is taken as free.
bool heldBySomeoneElse(int handle) {
  int result = 0;
  while ((result = ::flock(handle, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return result != 0 && errno == EWOULDBLOCK;
}

}  // namespace

EditionLock::~EditionLock() { release(); }

void EditionLock::release() {
  // The holder file goes before the lock: a save waiting on finds the next holder's name, never this one's.
  if (fd >= 0 && named) ::unlinkat(fd, HolderFile, 0);
  if (fd >= 0) ::close(fd);
  fd = -1;
  named = false;
}

Status EditionLock::take(Str const& folder, Str const& table, bool& held) {
  held = false;
  release();
  int handle = ::open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    if (errno == ENOENT) return Status();
    return Status() << "Unable to lock " << folder << " : " << std::string(strerror(errno));
  }
  Clock::duration const wait = std::chrono::milliseconds(Bounds::SaveWaitMilliseconds);
  Clock::time_point until = Clock::now() + wait;
  std::string seen = Environment::lockHolder(handle);
  std::chrono::milliseconds pause(1);
  bool locked = true;
  while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    int const error = errno;
    if (error == EINTR) continue;
    // A file system without these locks (a network one, say) leaves the saves unordered, as they always were
    // there; the note still mends a save killed between its commits.
    if (error == ENOLCK || error == EBADF || error == EOPNOTSUPP || error == EINVAL) {
      locked = false;
      break;
    }
    if (error != EWOULDBLOCK) {
      ::close(handle);
      return Status() << "Unable to lock " << folder << " : " << std::string(strerror(error));
    }
    Clock::time_point const now = Clock::now();
    // Another save of the table took the lock: the wait starts again.
    std::string const holder = Environment::lockHolder(handle);
    if (!holder.empty() && holder != seen) {
      seen = holder;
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
  if (!sameFolder(handle, folder)) {
    ::close(handle);
    return Status();
  }
  // Earlier builds' waits start again when the folder changes; a folder whose times cannot be set is left so.
  ::futimens(handle, nullptr);
  fd = handle;
  held = true;
  // Without locks every save would name itself over the others': none does.
  if (!locked) return Status();
  // A save that cannot name itself still holds the lock; a save waiting for it is refused the sooner.
  int file = ::openat(handle, HolderFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file >= 0) {
    named = true;
    std::string const name = thisTake();
    ssize_t n = 0;
    while ((n = ::write(file, name.data(), name.size())) < 0 && errno == EINTR) {
    }
    ::close(file);
  }
  return Status();
}

bool EditionLock::holds(Str const& folder) const { return fd >= 0 && sameFolder(fd, folder); }

bool EditionLock::tryTake(Str const& folder) {
  release();
  int handle = ::open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  if (heldBySomeoneElse(handle)) {
    ::close(handle);
    return false;
  }
  fd = handle;
  return true;
}

bool EditionLock::heldElsewhere(Str const& folder) {
  int handle = ::open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  bool const held = heldBySomeoneElse(handle);
  ::close(handle);
  return held;
}

}  // namespace VX
