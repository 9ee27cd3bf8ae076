// Folder listings with the matching rules of the system's file search, and the table of plug-in files.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "environment/Environment.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalNoCase(std::string const& a, std::string const& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The file search's wildcards: "*" any run of characters, "?" any one; letters match without case. Nothing else
// is special, so names holding "[" or "\" match as written.
bool wildcardMatch(std::string const& pattern, std::string const& name) {
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The names a folder's ".hidden" file lists, one a line.
std::set<std::string> hiddenNames(std::string const& directory) {
  std::set<std::string> names;
  std::ifstream in(directory + Environment::PathSeparator + ".hidden", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.insert(line);
  }
  return names;
}

struct Options {
  std::string pattern;
  std::string extension;
  bool anyExtension;
  bool directories;
  bool recurse;
  bool byDate;
  bool skipHidden;
};

using FolderId = std::pair<dev_t, ino_t>;

// Lists one folder into files; the folders on the way down are kept so a link back up ends the descent.
Status listFolder(std::vector<Str>& files, std::string const& directory, Options const& options,
                  std::vector<FolderId>& path) {
  DIR* folder = ::opendir(directory.c_str());
  if (!folder) return Status();  // nothing to search: no entries
  std::vector<std::string> names;
  int failure = 0;
  for (;;) {
    errno = 0;
    dirent* entry = ::readdir(folder);
    if (!entry) {
      failure = errno;
      break;
    }
    names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  if (failure != 0) return Status::makeError("Failed to retrieve file information", failure);
  // The search meets the entries in name order, which keeps listings and ties in time stable.
  std::sort(names.begin(), names.end());

  std::set<std::string> hidden;
  if (options.skipHidden) hidden = hiddenNames(directory);
  std::set<Str> byPath;
  std::multimap<std::int64_t, Str> byTime;  // equal times keep the order they were found in
  for (std::string const& name : names) {
    if (name.empty() || name[0] == '.') continue;
    if (!wildcardMatch(options.pattern, name)) continue;
    std::string full = directory + Environment::PathSeparator + name;
    struct stat info;
    if (::stat(full.c_str(), &info) != 0 && ::lstat(full.c_str(), &info) != 0) continue;  // gone meanwhile
    bool isFolder = S_ISDIR(info.st_mode);
    if (isFolder && options.recurse) {
      FolderId id{info.st_dev, info.st_ino};
      if (std::find(path.begin(), path.end(), id) == path.end()) {
        path.push_back(id);
        Status status = listFolder(files, full, options, path);
        path.pop_back();
        if (!status.ok()) return status;
      }
    }
    if (isFolder != options.directories) continue;
    if (options.skipHidden && hidden.count(name)) continue;
    std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    if (!options.anyExtension && !equalNoCase(extension, options.extension)) continue;
    Str recorded(full);
    byPath.insert(recorded);
    std::int64_t milliseconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    byTime.emplace(milliseconds, std::move(recorded));
  }
  if (options.byDate) {
    for (auto const& entry : byTime) files.push_back(entry.second);
  } else {
    files.insert(files.end(), byPath.begin(), byPath.end());
  }
  return Status();
}

void appendItem(Table& table, char const* key, Str const& text) { table.at(Str(key), npos) = Cell(text); }

}  // namespace

Status Environment::listDirectoryContents(std::vector<Str>& files, Str const& directory, Str const& prefix,
                                          Str const& extension, bool directories, bool recurse, bool byDate,
                                          bool skipHidden) {
  Options options;
  options.anyExtension = extension.empty() || extension == "*";
  // "*.*" finds every name, those without a dot too.
  options.pattern = prefix.str() + (options.anyExtension ? "*" : "*." + extension.str());
  options.extension = extension.str();
  options.directories = directories;
  options.recurse = recurse;
  options.byDate = byDate;
  options.skipHidden = skipHidden;
  std::vector<FolderId> path;
  struct stat info;
  if (::stat(directory.data(), &info) == 0) path.emplace_back(info.st_dev, info.st_ino);
  return listFolder(files, directory.str(), options, path);
}

Status Environment::listFiles(std::vector<Str> const& files, Str const& directory, Ptr<Table>& table) {
  Ptr<Table> listing = makePtr<Table>(Str("Files"));
  std::string const& folder = directory.str();
  for (Str const& file : files) {
    std::string const& path = file.str();
    if (path.find(folder) == std::string::npos) continue;
    if (path.size() < folder.size() + 1) continue;
    std::string name = path.substr(folder.size() + 1);
    std::size_t last = name.rfind('.');
    if (last != std::string::npos) name.erase(last);
    std::size_t first = name.find('.');
    Str library(first == std::string::npos ? name : name.substr(0, first));
    Str version(first == std::string::npos ? std::string() : name.substr(first + 1));
    appendItem(*listing, "File", library);
    appendItem(*listing, "Version", version);
  }
  table = listing;
  return Status();
}

}  // namespace VX
