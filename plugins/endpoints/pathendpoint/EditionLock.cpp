#include "plugins/endpoints/pathendpoint/EditionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "table/Bounds.h"

namespace VX {

namespace {

// The pause between tries starts short, for saves that follow one another closely, and grows to this.
constexpr std::chrono::milliseconds LongestPause(50);

}  // namespace

EditionLock::~EditionLock() {
  if (fd >= 0) ::close(fd);
}

EditionLock::Deadline EditionLock::deadline() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(Bounds::SaveWaitMilliseconds);
}

Status EditionLock::take(Str const& folder, Str const& table, Deadline until, bool& held) {
  held = false;
  if (fd >= 0) ::close(fd);
  fd = -1;
  int handle = ::open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    if (errno == ENOENT) return Status();
    return Status() << "Unable to lock " << folder << " : " << std::string(strerror(errno));
  }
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
    auto const now = std::chrono::steady_clock::now();
    if (now >= until) {
      ::close(handle);
      return Status() << "Unable to save " << table << " : another save of " << table << " holds its editions";
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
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
  fd = handle;
  held = true;
  return Status();
}

}  // namespace VX
