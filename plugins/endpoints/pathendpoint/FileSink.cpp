#include "plugins/endpoints/pathendpoint/FileSink.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "environment/FileReads.h"
#include "plugins/endpoints/pathendpoint/CommitName.h"
#include "plugins/endpoints/pathendpoint/TextReadBuffer.h"

namespace VX {

namespace {

constexpr std::size_t WriteChunk = 1 << 16;

bool writeAll(int fd, char const* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string folderOf(std::string const& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(std::string const& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A save never writes through a symbolic link: a table file that is one could make it replace a file
// anywhere. Folders on the way may be links.
bool isLink(std::string const& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new hidden name for a commit of the file at target, beside it.
std::string commitName(std::string const& target) { return CommitName::make(folderOf(target), leafOf(target)); }

// Removes what commits of the file left when their process died before the rename: files of the commit's own
// name form only, made for this file on this host by a process that is gone and holding no lock (a writer holds
// one from its open until its commit is over). Any other file is never touched, names that earlier builds gave
// their commits (the file's name spelt out in them) included.
void removeDeadLinks(std::string const& target) {
  std::string const folder = folderOf(target);
  std::string const head = CommitName::head(leafOf(target));
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    pid_t const owner = CommitName::owner(entry->d_name, head);
    if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
      found.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(dir);
  for (std::string const& path : found) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    struct stat named;
    // Removed only while the name still leads to the file whose lock was free.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

void lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// A new file under a commit name, locked, for a file system without files that have no name. The lock comes
// after the name: a name another save's sweep took in between is given up for a new one.
int createNamed(std::string const& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = commitName(target);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    lock(fd);
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool syncFolder(std::string const& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = ::fsync(dir) == 0 || errno == EINVAL;
  ::close(dir);
  return ok;
}

}  // namespace

FileSink::FileSink() = default;

FileSink::~FileSink() { close(); }

void FileSink::close() {
  stream.reset();
  buffer.reset();
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (!m_temporary.empty()) ::unlink(m_temporary.data());
  m_temporary = Str();
}

Status FileSink::failure(char const* text) const { return Status::makeError(Str(text)); }

// The write failure names the file and the system's reason, once there is one.
Status FileSink::writeFailure() const {
  Str text("Failed to write to stream");
  if (m_error != 0) text.append(" ").append(m_path).append(" : ").append(std::string(strerror(m_error)));
  return Status(text, Status::error, -1);
}

void FileSink::setName(Str const& path) {
  if (fd < 0) m_path = path;
}

Status FileSink::open(int mode) {
  Status result;
  if (opened || m_path.empty()) return result << "Unable to open file " << m_path;
  if (mode & std::ios_base::out) {
    // A file without a name in the folder of the file it will replace, so that a writer that dies leaves
    // nothing behind; it gets a name only when it is committed. Where the file system has no such files, a
    // hidden name with a suffix that no listing matches.
    std::string const& target = m_path.str();
    std::string temporary;
    int handle = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Held until the commit is over: what a dead writer left is known by its free lock.
    if (handle >= 0) lock(handle);
    if (handle < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
      handle = createNamed(target, temporary);
    if (handle < 0) return result << "Unable to open file " << m_path;
    struct stat existing;
    bool const kept = ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    mode_t wanted = kept ? (existing.st_mode & 07777) : newFileMode();
    ::fchmod(handle, wanted);
    fd = handle;
    opened = true;
    writing = true;
    m_temporary = Str(temporary);
    return result;
  }
  // Only a regular file holds a stored table: opening a pipe would wait for a writer, and a device such
  // as /dev/zero would be read without end. Not waiting on the open, then checking, covers both.
  int handle = ::open(m_path.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (handle >= 0 && (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(handle);
    handle = -1;
  }
  FileReads::opened(m_path, handle >= 0 ? &info : nullptr);
  if (handle < 0) return result << "Unable to open file " << m_path;
  fd = handle;
  opened = true;
  writing = false;
  buffer = std::make_unique<TextReadBuffer>(fd);
  stream = std::make_unique<std::istream>(buffer.get());
  return result;
}

Status FileSink::write(Str const& text, bool) {
  if (!opened) {
    Status status = open(std::ios_base::out | std::ios_base::trunc);
    if (!status.ok()) return status;
  }
  if (!writing || broken || fd < 0) return writeFailure();
  // Past the limit nothing more goes out, and the sink commits nothing.
  if (Status within = take(text.size()); !within.ok()) {
    broken = true;
    return within;
  }
  // Text mode: every LF goes out as CR LF. The runs between line feeds are copied whole into pieces of
  // about WriteChunk bytes, in one buffer kept for the sink's life: a save of many small pieces takes it once.
  std::string& out = pending;
  out.clear();
  out.reserve(std::min<std::size_t>(text.size() + text.size() / 16 + 2, WriteChunk + 2));
  char const* p = text.data();
  char const* const end = p + text.size();
  auto send = [&] {
    if (writeAll(fd, out.data(), out.size())) {
      out.clear();
      return true;
    }
    m_error = errno;
    broken = true;
    return false;
  };
  while (p < end) {
    std::size_t const span = std::min<std::size_t>(static_cast<std::size_t>(end - p), WriteChunk - out.size());
    auto const* feed = static_cast<char const*>(std::memchr(p, '\n', span));
    if (!feed) {
      out.append(p, span);
      p += span;
    } else {
      out.append(p, static_cast<std::size_t>(feed - p)).append("\r\n", 2);
      p = feed + 1;
    }
    if ((out.size() >= WriteChunk || p == end) && !send()) return writeFailure();
  }
  return Status();
}

Status FileSink::copy(Str const& source) {
  if (!opened) {
    Status status = open(std::ios_base::out | std::ios_base::trunc);
    if (!status.ok()) return status;
  }
  if (!writing || broken || fd < 0) return writeFailure();
  int in = ::open(source.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (in >= 0 && (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(in);
    in = -1;
  }
  if (in < 0) return Status() << "Unable to open file " << source;
  std::string& out = pending;
  out.resize(WriteChunk);
  Status result;
  for (;;) {
    ssize_t n = ::read(in, out.data(), out.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n > 0) {
      if (Status within = take(static_cast<std::size_t>(n)); !within.ok()) {
        broken = true;
        result = within;
        break;
      }
    }
    if (n < 0 || !writeAll(fd, out.data(), static_cast<std::size_t>(n))) {
      m_error = errno;
      broken = true;
      result = writeFailure();
      break;
    }
  }
  ::close(in);
  out.clear();
  return result;
}

Status FileSink::writeHeader(Str const& text, bool flag) { return write(text, flag); }
Status FileSink::writeTrailer(Str const& text, bool flag) { return write(text, flag); }

Status FileSink::read(std::istream*& in) {
  if (!opened) {
    Status status = open(std::ios_base::in);
    if (!status.ok()) return status;
  }
  if (writing || !stream) return Status() << "Unable to open file " << m_path;
  in = stream.get();
  return Status();
}

Status FileSink::reset() {
  if (stream) {
    stream->clear();
    stream->seekg(0);
  }
  return Status();
}

Status FileSink::commit(bool replace) {
  Status result;
  if (!writing || fd < 0) return result;
  if (broken) return writeFailure();
  if (::fsync(fd) != 0) return result << "Unable to save file " << m_path << " : " << std::string(strerror(errno));
  // Checked at the commit: a link put there after it is itself replaced by the rename, never written through.
  if (isLink(m_path.str())) return result << "Unable to save file " << m_path << " : the file is a symbolic link";
  int moved = 0;
  if (m_temporary.empty()) {
    // The file without a name: linked straight to the target when none may be replaced (an existing file
    // fails the link), else under a hidden name that replaces the target at once.
    std::string const self = "/proc/self/fd/" + std::to_string(fd);
    if (!replace) {
      moved = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_path.data(), AT_SYMLINK_FOLLOW);
      if (moved == 0) {
        struct stat linked;
        if (::fstat(fd, &linked) == 0) {
          committedDevice = linked.st_dev;
          committedInode = linked.st_ino;
        }
        ::close(fd);
        fd = -1;
        syncFolder(folderOf(m_path.str()));
        return result;
      }
      int error = errno;
      if (error == EEXIST) return result << "File " << m_path << " already exists";
      return result << "Unable to save file " << m_path << " : " << std::string(strerror(error));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = commitName(m_path.str());
      moved = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      if (moved == 0) {
        m_temporary = Str(name);
        break;
      }
      if (errno != EEXIST) break;
    }
    if (m_temporary.empty()) return result << "Unable to save file " << m_path << " : " << std::string(strerror(errno));
  }
  struct stat written;
  bool const known = ::fstat(fd, &written) == 0;
  if (replace) {
    moved = ::rename(m_temporary.data(), m_path.data());
  } else {
    moved = ::renameat2(AT_FDCWD, m_temporary.data(), AT_FDCWD, m_path.data(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the no-replace rename: a hard link fails the same way on an existing file.
      moved = ::link(m_temporary.data(), m_path.data());
      if (moved == 0) ::unlink(m_temporary.data());
    }
  }
  if (moved != 0) {
    int error = errno;
    if (error == EEXIST) return result << "File " << m_path << " already exists";
    return result << "Unable to save file " << m_path << " : " << std::string(strerror(error));
  }
  m_temporary = Str();
  if (known) {
    committedDevice = written.st_dev;
    committedInode = written.st_ino;
  }
  if (replace) removeDeadLinks(m_path.str());
  ::close(fd);
  fd = -1;
  syncFolder(folderOf(m_path.str()));
  return result;
}

void FileSink::withdraw() {
  struct stat info;
  if (committedInode == 0 || ::lstat(m_path.data(), &info) != 0) return;
  if (info.st_dev == committedDevice && info.st_ino == committedInode && ::unlink(m_path.data()) == 0)
    syncFolder(folderOf(m_path.str()));
  committedInode = 0;
}

}  // namespace VX
