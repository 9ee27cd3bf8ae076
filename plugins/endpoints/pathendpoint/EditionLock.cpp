#include "plugins/endpoints/pathendpoint/EditionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plugins/endpoints/pathendpoint/FileSink.h"

namespace VX {

namespace {

// A name no table, edition or user file has; no listing of editions matches it.
constexpr char NoteName[] = "/.vx-edition-commit";

class NoteSink : public FileSink {
public:
  explicit NoteSink(Str const& path) { setName(path); }
};

}  // namespace

EditionLock::~EditionLock() {
  if (fd >= 0) ::close(fd);
}

Status EditionLock::take(Str const& folder, bool& held) {
  held = false;
  if (fd >= 0) ::close(fd);
  fd = -1;
  int handle = ::open(folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    if (errno == ENOENT) return Status();
    return Status() << "Unable to lock " << folder << " : " << std::string(strerror(errno));
  }
  while (::flock(handle, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // A file system without these locks (a network one, say) leaves the saves unordered, as they always were
    // there; the note still mends a save killed between its commits.
    if (errno == ENOLCK || errno == EBADF || errno == EOPNOTSUPP || errno == EINVAL) break;
    int error = errno;
    ::close(handle);
    return Status() << "Unable to lock " << folder << " : " << std::string(strerror(error));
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
  m_folder = folder;
  held = true;
  return Status();
}

Status EditionLock::note(int edition) {
  // Written aside and put in place in one step, under no other name: the note is whole or not there.
  NoteSink sink(m_folder + NoteName);
  Status result = sink.write(Str(std::to_string(edition)), false);
  if (result.ok()) result = sink.commit(false);
  return result;
}

int EditionLock::noted() const {
  int in = ::open((m_folder + NoteName).data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return 0;
  char text[16] = {};
  ssize_t n = ::read(in, text, sizeof text - 1);
  ::close(in);
  int edition = 0;
  for (ssize_t k = 0; k < n; ++k) {
    if (text[k] < '0' || text[k] > '9' || edition > 99999999) return 0;
    edition = edition * 10 + (text[k] - '0');
  }
  return edition;
}

void EditionLock::clear() {
  if (fd >= 0) ::unlink((m_folder + NoteName).data());
}

bool EditionLock::noteIn(Str const& folder) {
  struct stat info;
  return ::lstat((folder + NoteName).data(), &info) == 0;
}

}  // namespace VX
