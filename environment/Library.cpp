#include "environment/Library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "environment/PluginChanges.h"
#include "environment/PluginScope.h"
#include "environment/VersionRecord.h"
#include "table/Except.h"

namespace VX {

namespace {

constexpr int InvalidHandle = 6;     // the code of a module that cannot be freed
constexpr int ModuleNotFound = 126;  // the file is there but does not load (bad file, missing dependency)

Report vxReport(Str const& text, Status::State state, char const* file, int line) {
  Status status;
  status.set(text, state, -1);
  return Report(status, file, line);
}

// Loading and unloading report to log "VX": failures at level 2, progress at level 3.
#define VX_LIBRARY_LOG(text, state, level) Logs::send("VX", vxReport((text), (state), __FILE__, __LINE__), (level))

// The platform's code for a module file that did not load.
int loadError(Str const& path) {
  struct stat info;
  if (::stat(path.data(), &info) != 0) {
    if (errno == ENOENT) return VersionRecord::FileNotFound;
    if (errno == ENOTDIR) return 3;  // the folder part of the path is not there
    if (errno == EACCES) return 5;
    return errno;
  }
  return ModuleNotFound;
}

// Why a plug-in file may not be trusted with the process's rights, empty when it may: the file, and the folder
// that directly holds it, must belong to this user or root and be writable by nobody else. The property files
// of a workbook can point the loader at any folder, so the place is checked, not the setting. A link is
// checked where it stands and where it leads. A file that is not there is left to the loader's own report.
std::string ownerOrModeProblem(char const* what, std::string const& path, struct stat const& info) {
  if (info.st_uid != ::geteuid() && info.st_uid != 0)
    return std::string(what) + " " + path + " belongs to user " + std::to_string(info.st_uid) +
           ", neither this user nor root";
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return std::string(what) + " " + path + " may be written by group or others";
  return std::string();
}

std::string placeProblem(std::string const& file) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return std::string();
  std::string problem = ownerOrModeProblem("the file", file, info);
  if (!problem.empty()) return problem;
  std::size_t slash = file.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  if (::stat(folder.c_str(), &info) != 0) return "the folder " + folder + " cannot be read";
  return ownerOrModeProblem("the folder", folder, info);
}

std::string untrustedPlugin(std::string const& file) {
  std::string problem = placeProblem(file);
  if (!problem.empty()) return problem;
  char* real = ::realpath(file.c_str(), nullptr);
  if (!real) return std::string();
  std::string resolved(real);
  std::free(real);
  return resolved == file ? std::string() : placeProblem(resolved);
}

Str fileName(Str const& name, int revision, Str const& suffix) {
  Str text = name;
  text.append(".");
  if (revision > 0) text.append(Str::asString(revision)).append(".");
  return text.append(suffix);
}

}  // namespace

// Library

Library::Library() = default;
Library::Library(Library const& other) = default;
Library& Library::operator=(Library const& other) = default;
Library::~Library() = default;

Status Library::load(Str const&, int) { return Status(); }
Status Library::unload() { return Status(); }
void Library::abandon() {}
Str Library::compilationDate() { return m_compilationDate; }

Status Library::getVersionInfo(int& release, int& revision, int& build, Str& interfaces, Str& copyright,
                               Str& description, Str& location, Str& company) {
  release = revision = build = -1;
  interfaces = "none";
  copyright = "Unknown";
  description = "Undefined";
  location = "No where";
  company = "Whoever";
  return Status();
}

Ptr<Library> Library::clone() { return Ptr<Library>(new Library(*this)); }

Status Library::location(Str const& directory, int revision) {
  Str path = directory;
  if (!path.empty() && path.str().back() != Environment::PathSeparator)
    path.append(std::string(1, Environment::PathSeparator));
  path.append(m_name).append(".");
  if (revision != -1) path.append(Str::asString(revision)).append(".");
  m_module = path.append(m_suffix);
  return Status();
}

// WinLibrary

WinLibrary::WinLibrary() = default;

WinLibrary::WinLibrary(WinLibrary const& other) : Library(other) { loaded(false); }

WinLibrary& WinLibrary::operator=(WinLibrary const& other) {
  if (this == &other) return *this;
  WinLibrary::unload().ignore();
  Library::operator=(other);
  loaded(false);
  return *this;
}

WinLibrary::~WinLibrary() { WinLibrary::unload().ignore(); }

Ptr<Library> WinLibrary::clone() { return Ptr<Library>(makePtr<WinLibrary>(*this)); }

Status WinLibrary::load(Str const& directory, int revision) {
  location(directory, revision).ignore();
  Str path = module();
  try {
    std::string const untrusted = untrustedPlugin(path.str());
    if (!untrusted.empty()) {
      Str text = Str("Unable to load library ") + path + " : " + untrusted;
      VX_LIBRARY_LOG(text, Status::error, 2).ignore();
      throw Except(vxReport(text, Status::error, __FILE__, __LINE__));
    }
    // What the library registers while it loads is its own.
    PluginScope::Load scope(path);
    void* handle = ::dlopen(path.data(), RTLD_NOW | RTLD_LOCAL);
    if (handle) scope.loaded(handle);
    if (handle) {
      // A library already held keeps one reference, so one unload frees it.
      if (m_handle == handle)
        ::dlclose(handle);
      else if (m_handle) {
        PluginScope::Unload previous(m_handle);
        ::dlclose(m_handle);
      }
      m_handle = handle;
      loaded(true);
      PluginChanges::note();
      VX_LIBRARY_LOG(Str("Plugin ") + path + " loaded from " + directory, Status::OK, 3).ignore();
      return Status();
    }
    char const* reason = ::dlerror();
    int code = loadError(path);
    if (code != VersionRecord::FileNotFound && reason) VX_LIBRARY_LOG(Str(reason), Status::OK, 3).ignore();
    Str text = Str("Unable to load library ") + fileName(name(), revision, suffix()) + " from " + directory +
               ". GetLastError=" + Str::asString(code);
    VX_LIBRARY_LOG(text, Status::error, 2).ignore();
    throw Except(vxReport(text, Status::error, __FILE__, __LINE__));
  } catch (Except const&) {
    throw;
  } catch (...) {
    Str text =
        Str("Unable to load library - unexpected error ") + fileName(name(), revision, suffix()) + " from " + directory;
    VX_LIBRARY_LOG(text, Status::error, 2).ignore();
    throw Except(vxReport(text, Status::error, __FILE__, __LINE__));
  }
}

Status WinLibrary::unload() {
  Str text = Str("Library ") + name();
  if (m_handle) {
    int closed = 0;
    {
      // What the library takes away while it unloads may only be its own.
      PluginScope::Unload scope(m_handle);
      closed = ::dlclose(m_handle);
    }
    if (closed != 0) {
      text.append(" failed to unload - error = ").append(Str::asString(InvalidHandle));
      VX_LIBRARY_LOG(text, Status::error, 2).ignore();
      return Status();
    }
    m_handle = nullptr;
    PluginChanges::note();
    text.append(" unloaded ");
  } else {
    text.append(" discarded from inventory");
  }
  loaded(false);
  VX_LIBRARY_LOG(text, Status::OK, 3).ignore();
  return Status();
}

void WinLibrary::abandon() {
  m_handle = nullptr;
  loaded(false);
}

Status WinLibrary::getVersionInfo(int& release, int& revision, int& build, Str&, Str& copyright, Str& description,
                                  Str& location, Str& company) {
  // A library that is not loaded is looked for among the files the process has loaded (a core library).
  std::string file = isLoaded() ? module().str() : VersionRecord::loadedFile(name().str(), suffix().str());
  std::string block;
  int error = VersionRecord::FileNotFound;
  if (file.empty() || !VersionRecord::read(file, block, error)) {
    Status status;
    status.set(Str("Failed to extract file information : GetLastError ") + Str::asString(error), Status::error, -1);
    copyright = "Clueless";
    release = revision = 0;
    return status;
  }
  std::uint32_t fixed[3];
  std::memcpy(fixed, block.data(), sizeof fixed);
  if (fixed[0] == VersionRecord::Signature) {
    release = static_cast<int>(fixed[1] >> 16);
    revision = static_cast<int>(fixed[1] & 0xFFFF);
    build = static_cast<int>(fixed[2]);
  } else {
    release = revision = 0;
  }
  m_blockSize = block.size();
  readStringFileInfo(block.data(), "\\StringFileInfo\\040904b0\\CompanyName", "Morvane Software", company).ignore();
  readStringFileInfo(block.data(), "\\StringFileInfo\\040904b0\\FileDescription", "Really Undefined", description)
      .ignore();
  readStringFileInfo(block.data(), "\\StringFileInfo\\040904b0\\LegalCopyright", "Not Specified", copyright).ignore();
  m_blockSize = 0;
  location = isLoaded() ? module() : Str();
  return Status();
}

Status WinLibrary::readStringFileInfo(char* block, Str const& entry, Str const& defaultValue, Str& value) {
  // The record keys its texts by the last part of the entry path.
  std::string const& path = entry.str();
  std::string key = path.substr(path.rfind('\\') + 1);
  std::size_t at = VersionRecord::HeaderSize;
  while (block && at < m_blockSize && block[at] != '\0') {
    std::size_t keyEnd = at;
    while (keyEnd < m_blockSize && block[keyEnd] != '\0') ++keyEnd;
    std::size_t valueEnd = keyEnd + 1;
    while (valueEnd < m_blockSize && block[valueEnd] != '\0') ++valueEnd;
    if (valueEnd >= m_blockSize) break;  // cut short: no terminated pair left
    if (key.compare(0, std::string::npos, block + at, keyEnd - at) == 0) {
      if (valueEnd > keyEnd + 1) value = Str(block + keyEnd + 1, valueEnd - keyEnd - 1);
      return Status();
    }
    at = valueEnd + 1;
  }
  value = defaultValue;
  Status status;
  status.set(Str("Not Found : error ") + Str::asString(VersionRecord::NotFound), Status::error, -1);
  return status;
}

// References

LibraryReference::LibraryReference(Str const& name, int) : name(name) {}
LibraryReference::~LibraryReference() = default;

WinLibraryReference::WinLibraryReference(Str const& name, int revision) : LibraryReference(name, revision) {}
WinLibraryReference::WinLibraryReference(WinLibraryReference const& other) : LibraryReference(other) {}
WinLibraryReference& WinLibraryReference::operator=(WinLibraryReference const& other) {
  name = other.name;
  return *this;
}
WinLibraryReference::~WinLibraryReference() {
  if (m_handle) ::dlclose(m_handle);
}

}  // namespace VX
