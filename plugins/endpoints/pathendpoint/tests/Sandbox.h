/*
 * Creates a unique per-test folder under VX_TEST_SANDBOX, or under /tmp when that variable is
 * unset or empty, and gives tests raw-byte file reads and writes, an existence check and a folder
 * listing, so they can check what a save left behind.
 */
#pragma once
// A fresh folder for one test under the test program's sandbox, and small file helpers.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace VX::testing {

inline std::string freshFolder(std::string const& label) {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::string base = sandbox && *sandbox ? sandbox : "/tmp";
  std::string pattern = base + "/" + label + ".XXXXXX";
  // mkdtemp replaces the six X's in place, so "limit" yields a path like /tmp/limit.XXXXXX with
  // its X's filled; on failure the caller gets an empty string.
  if (!::mkdtemp(pattern.data())) return std::string();
  return pattern;
}

inline std::string fileBytes(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeBytes(std::string const& path, std::string const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool exists(std::string const& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symlink still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

// Every name in the folder but "." and "..".
inline std::set<std::string> entries(std::string const& folder) {
  std::set<std::string> names;
  // A missing or unreadable folder gives an empty set.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

}  // namespace VX::testing
