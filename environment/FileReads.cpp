/*
 * Keeps, for each FileReads::Scope open on a thread, the files read there and the state each was
 * in, so later work can ask whether any has changed since. Scopes chain through t_innermost: each
 * links itself in on construction and restores the outer one on destruction, so they must close in
 * reverse order. opened walks that chain and adds the note to every scope's FileReads; unchanged
 * stats each noted path again and compares.
 */
#include "environment/FileReads.h"

namespace VX {

namespace {

// Innermost open scope of this thread; each scope's m_outer leads to the one around it.
thread_local FileReads::Scope* t_innermost = nullptr;

}  // namespace

FileReads::Scope::Scope(FileReads& reads) : m_reads(reads), m_outer(t_innermost) { t_innermost = this; }

FileReads::Scope::~Scope() { t_innermost = m_outer; }

bool FileReads::Identity::operator==(Identity const& other) const {
  if (present != other.present) return false;
  // Two absences are equal whatever their other fields, so a file missing when read still matches
  // while it stays missing.
  return !present || (device == other.device && inode == other.inode && size == other.size &&
                      modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

FileReads::Identity FileReads::identityOf(struct stat const* info) {
  Identity identity;
  // A directory, a missing path and a failed open all give the absent identity.
  if (!info || !S_ISREG(info->st_mode)) return identity;  // only a regular file holds what was read
  identity.present = true;
  identity.device = info->st_dev;
  identity.inode = info->st_ino;
  identity.size = info->st_size;
  identity.modified = info->st_mtim;
  return identity;
}

void FileReads::add(std::string const& path, Identity const& identity) {
  for (File& file : m_files)
    if (file.path == path) {
      // One entry per path, holding the state of the latest read.
      file.identity = identity;  // read again: what was made now rests on this state
      return;
    }
  m_files.push_back(File{path, identity});
}

void FileReads::opened(Str const& path, struct stat const* info) noexcept {
  if (!t_innermost) return;
  Identity const identity = identityOf(info);
  for (Scope* scope = t_innermost; scope; scope = scope->m_outer) {
    try {
      scope->m_reads.add(path.str(), identity);
    } catch (...) {
      // m_lost keeps unchanged false until clear is called.
      scope->m_reads.m_lost = true;  // a note that could not be kept: nothing made now may be kept
    }
  }
}

bool FileReads::unchanged() const {
  if (m_lost) return false;
  for (File const& file : m_files) {
    struct stat info;
    bool const present = ::stat(file.path.c_str(), &info) == 0;
    if (!(identityOf(present ? &info : nullptr) == file.identity)) return false;
  }
  return true;
}

}  // namespace VX
