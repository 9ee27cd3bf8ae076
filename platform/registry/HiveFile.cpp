/*
 * Locates registry hive files, reads them, and replaces them whole. `hivePath` picks the folder
 * from `VX_REGISTRY_DIR`, `/etc/vx/registry` or the user's config home. `loadHive` reads the
 * entire file and hands it to `parseHive`, recording a reason in a thread-local string when
 * parsing fails. `updateHive` checks that the hive can be replaced, follows symbolic links to the
 * real file, creates missing folders and takes an exclusive `flock` on a `.lock` file beside it.
 * Under that lock it re-reads the hive, applies the change, and only if something changed writes a
 * synced temporary file that is renamed over the hive. Failures map to Ok, AccessDenied, CantRead
 * or CantWrite.
 */
#include "platform/registry/HiveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace VX::Reg::detail {

namespace {

// Set only when a parse fails, so after a later success it still holds the older reason; each
// thread sees its own.
thread_local std::string badHive;

void noteBadHive(std::string reason) { badHive = std::move(reason); }

// Errors that mean "this hive cannot be opened or replaced", which Windows reports as access denied.
int fromErrno(int err, int otherwise) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR: return AccessDenied;
    default: return otherwise;
  }
}

char const* hiveName(Hive hive) {
  switch (hive) {
    case Hive::Machine: return "machine";
    case Hive::User: return "user";
    case Hive::Classes: return "classes";
  }
  return "";
}

std::string envValue(char const* name) {
  char const* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME is used, then the password
// entry. For example, with HOME=/home/a the result is /home/a/.config. An empty result makes
// `hivePath` return empty, which `loadHive` reports as AccessDenied.
std::string userConfigHome() {
  std::string xdg = envValue("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  std::string home = envValue("HOME");
  if (home.empty()) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // `sysconf` can return -1 when there is no fixed limit, so 16384 bytes are used instead.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      home = found->pw_dir;
  }
  if (home.empty()) return std::string();
  return home + "/.config";
}

// For example, "a" gives ".", "/a" gives "/", and "/x/y" gives "/x".
std::string parentOf(std::string const& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

// The file that is really replaced: symbolic links to the hive are followed, so the link stays a link.
int resolveTarget(std::string const& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) return errno == ENOENT ? Ok : fromErrno(errno, CantWrite);
    if (!S_ISLNK(st.st_mode)) return Ok;
    // A link's `st_size` is the length of its text; the extra byte means a result that fills the
    // buffer shows the text was cut short. 255 is used when the size is reported as 0.
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0) return fromErrno(errno, CantWrite);
    if (static_cast<size_t>(n) >= buffer.size()) continue;  // the link changed under us: look again
    std::string link(buffer.data(), static_cast<size_t>(n));
    // A relative link is resolved against the folder of the link that holds it.
    target = link.front() == '/' ? link : parentOf(target) + "/" + link;
  }
  return CantWrite;  // a loop of links
}

// Recursion creates missing ancestors from the top down. An existing non-folder in the path gives
// AccessDenied, and EEXIST is tolerated when another process creates the folder first.
int makeFolders(std::string const& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? Ok : AccessDenied;
  if (errno != ENOENT) return fromErrno(errno, CantWrite);
  std::string parent = parentOf(dir);
  if (parent != dir) {
    int rc = makeFolders(parent);
    if (rc != Ok) return rc;
  }
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return fromErrno(errno, CantWrite);
  return Ok;
}

bool writeAll(int fd, std::string const& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Under the hive's lock no other writer of this hive is at work: a temporary file of it is a dead writer's.
void removeDeadTemporaries(std::string const& dir, std::string const& base) {
  // This matches the names `replaceFile` makes: for base "user.reg" it removes files starting
  // ".user.reg.tmp.".
  std::string const prefix = "." + base + ".tmp.";
  DIR* folder = opendir(dir.c_str());
  if (!folder) return;
  while (dirent* entry = readdir(folder))
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) unlinkat(dirfd(folder), entry->d_name, 0);
  closedir(folder);
}

int replaceFile(std::string const& target, std::string const& text) {
  static std::atomic<unsigned> counter{0};
  std::string dir = parentOf(target);
  std::string base = target.substr(target.rfind('/') + 1);
  removeDeadTemporaries(dir, base);
  struct stat old;
  bool hadFile = stat(target.c_str(), &old) == 0;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The process id together with a process-wide counter keeps names distinct; `O_EXCL` moves a
    // clash on to the next attempt, up to 100 attempts.
    temp = dir + "/." + base + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, hadFile ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return fromErrno(errno, CantWrite);
  }
  if (fd < 0) return CantWrite;

  int rc = Ok;
  // `& 07777` copies the permission bits together with the setuid, setgid and sticky bits of the
  // old hive.
  if (hadFile && fchmod(fd, old.st_mode & 07777) != 0) rc = fromErrno(errno, CantWrite);
  if (rc == Ok && !writeAll(fd, text)) rc = fromErrno(errno, CantWrite);
  // Syncing before the rename means the hive's name never points at data that has not reached the
  // disk.
  if (rc == Ok && fsync(fd) != 0) rc = fromErrno(errno, CantWrite);
  // The file is always closed, even after an earlier failure, and only the first error is kept.
  if (close(fd) != 0 && rc == Ok) rc = fromErrno(errno, CantWrite);
  if (rc == Ok && rename(temp.c_str(), target.c_str()) != 0) rc = fromErrno(errno, CantWrite);
  // On any failure the temporary file is removed and the old hive is left as it was.
  if (rc != Ok) {
    unlink(temp.c_str());
    return rc;
  }
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);  // the rename itself reaches the disk; a failure here loses nothing already visible
    close(dirFd);
  }
  return Ok;
}

// The exclusive lock is held from construction until destruction; `status` is not Ok when opening
// or locking failed.
class LockFile {
public:
  explicit LockFile(std::string const& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      rc_ = fromErrno(errno, CantWrite);
      return;
    }
    // This blocks until other writers release the lock, retrying when a signal interrupts it.
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        rc_ = CantWrite;
        return;
      }
    }
  }
  ~LockFile() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  LockFile(LockFile const&) = delete;
  LockFile& operator=(LockFile const&) = delete;
  int status() const { return rc_; }

private:
  int fd_ = -1;
  int rc_ = Ok;
};

}  // namespace

// The variable applies to every hive. Trailing slashes are trimmed, but a lone "/" is kept; for
// example, /tmp/r/ and Hive::Machine give /tmp/r/machine.reg.
std::string hivePath(Hive hive) {
  std::string dir = envValue("VX_REGISTRY_DIR");
  if (dir.empty()) {
    if (hive != Hive::User) {
      dir = "/etc/vx/registry";
    } else {
      std::string config = userConfigHome();
      if (config.empty()) return std::string();
      dir = config + "/vx/registry";
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/" + hiveName(hive) + ".reg";
}

int loadHive(std::string const& file, HiveData& hive) {
  hive = HiveData();
  if (file.empty()) return AccessDenied;
  // `O_NONBLOCK` keeps the open from hanging on a FIFO, which the `fstat` check then rejects as
  // not a regular file.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? Ok : fromErrno(errno, CantRead);
  struct stat st;
  int rc = Ok;
  if (fstat(fd, &st) != 0)
    rc = CantRead;
  else if (S_ISDIR(st.st_mode))
    rc = AccessDenied;
  else if (!S_ISREG(st.st_mode))
    rc = CantRead;
  std::string text;
  if (rc == Ok) {
    // The size is only a hint, since reading continues until end of file.
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[8192];
    while (true) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        rc = fromErrno(errno, CantRead);
        break;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  if (rc != Ok) return rc;
  int line = 0;
  rc = parseHive(text, hive, &line);
  if (rc == BadDatabase) noteBadHive(file + ": line " + std::to_string(line) + " is not a key, a value or a comment");
  return rc;
}

// Access is judged with the effective IDs. For example, if only /home/a/.config exists on the way
// to /home/a/.config/vx/registry/user.reg, that folder must grant write and search.
int checkReplaceable(std::string const& file) {
  if (file.empty()) return AccessDenied;
  std::string target;
  int rc = resolveTarget(file, target);
  if (rc != Ok) return rc;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return AccessDenied;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fromErrno(errno, AccessDenied);
  } else if (errno != ENOENT) {
    return fromErrno(errno, CantRead);
  }
  // The hive's folder, or the nearest folder above it that exists, since a write creates the missing ones.
  for (std::string dir = parentOf(target);; dir = parentOf(dir)) {
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return Ok;
    // The walk ends at "/" or ".", since their parents are themselves.
    if (errno != ENOENT || dir == "/" || dir == ".") return fromErrno(errno, AccessDenied);
  }
}

// The check comes before any folder is created, so a denied hive leaves nothing behind. The lock
// is keyed on the resolved target, so writers reaching it through different links share one lock.
// Re-reading under the lock keeps another writer's change. An unchanged hive is not written.
int updateHive(std::string const& file, Change const& change) {
  int rc = checkReplaceable(file);
  if (rc != Ok) return rc;
  std::string target;
  if ((rc = resolveTarget(file, target)) != Ok) return rc;
  if ((rc = makeFolders(parentOf(target))) != Ok) return rc;
  LockFile lock(target + ".lock");
  if (lock.status() != Ok) return lock.status();
  HiveData hive;
  if ((rc = loadHive(target, hive)) != Ok) return rc;
  bool changed = false;
  rc = change(hive, changed);
  if (rc != Ok || !changed) return rc;
  return replaceFile(target, formatHive(hive));
}

}  // namespace VX::Reg::detail

namespace VX::Reg {

// This returns a reference to the calling thread's string, which holds the reason from that
// thread's last failed parse.
std::string const& badHiveReason() { return detail::badHive; }

}  // namespace VX::Reg
