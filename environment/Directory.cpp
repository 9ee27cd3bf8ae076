#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "environment/Environment.h"

namespace VX {

namespace {

// Adds a folder name to its parent's ".hidden" list, which file managers and our listings honour.
void recordHidden(std::string const& parent, std::string const& name) {
  if (name.empty()) return;
  std::string list = parent + Environment::PathSeparator + ".hidden";
  std::string existing;
  {
    std::ifstream in(list, std::ios::binary);
    if (in) {
      std::ostringstream content;
      content << in.rdbuf();
      existing = content.str();
    }
  }
  std::istringstream lines(existing);
  for (std::string line; std::getline(lines, line);)
    if (line == name) return;
  std::ofstream out(list, std::ios::binary | std::ios::app);
  if (!existing.empty() && existing.back() != '\n') out << '\n';
  out << name << '\n';
}

// Takes a folder name off its parent's ".hidden" list; a list left without names goes with it.
void forgetHidden(std::string const& parent, std::string const& name) {
  std::string const list = parent + Environment::PathSeparator + ".hidden";
  std::string kept;
  bool found = false;
  {
    std::ifstream in(list, std::ios::binary);
    if (!in) return;
    for (std::string line; std::getline(in, line);) {
      std::string bare = line;
      if (!bare.empty() && bare.back() == '\r') bare.pop_back();
      if (bare == name) {
        found = true;
        continue;
      }
      if (!bare.empty()) kept.append(line).append(1, '\n');
    }
  }
  if (!found) return;
  if (kept.empty()) {
    ::unlink(list.c_str());
    return;
  }
  std::ofstream out(list, std::ios::binary | std::ios::trunc);
  out << kept;
}

}  // namespace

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
  // A folder that appeared meanwhile (another process, or a trailing separator) is there as asked.
  if (::mkdir(text.c_str(), 0777) != 0) {
    if (!(errno == EEXIST && checkExistence(path))) status << "Failed to create directory " << path;
    return status;
  }
  if (hidden) recordHidden(text.substr(0, sep), text.substr(sep + 1));
  return status;
}

Status Environment::removeDirectory(Str const& path) {
  Status status;
  std::string const& text = path.str();
  if (::rmdir(text.c_str()) != 0) {
    if (errno != ENOENT) status << "Failed to remove directory " << path;
    return status;
  }
  std::size_t sep = text.rfind(PathSeparator);
  if (sep != std::string::npos) forgetHidden(text.substr(0, sep), text.substr(sep + 1));
  return status;
}

}  // namespace VX
