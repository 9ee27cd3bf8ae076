#pragma once
// The files a piece of work read, so that what was made from them can be kept until one of them changes. While a
// FileReads::Scope is open on a thread, each file that the file sinks open for reading there, or fail to open, is
// noted with its identity (device and inode, size, modification time to the nanosecond) or its absence, in the
// FileReads of that scope and of every scope open around it.
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT FileReads {
public:
  // Notes the file into every open scope of this thread; info is its state as opened, null when it could not be
  // opened. Costs nothing with no scope open. Never throws.
  static void opened(Str const& path, struct stat const* info) noexcept;

  // Every file noted still has the identity it was noted with; one that could not be opened is still no regular
  // file. False when a note could not be kept.
  bool unchanged() const;
  bool empty() const { return m_files.empty(); }
  void clear() {
    m_files.clear();
    m_lost = false;
  }

  // Notes the files opened on this thread while it lives into reads.
  class VX_EXPORT Scope {
  public:
    explicit Scope(FileReads& reads);
    ~Scope();
    Scope(Scope const&) = delete;
    Scope& operator=(Scope const&) = delete;

  private:
    friend class FileReads;
    FileReads& m_reads;
    Scope* m_outer;
  };

private:
  struct Identity {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(Identity const& other) const;
  };
  struct File {
    std::string path;
    Identity identity;
  };
  static Identity identityOf(struct stat const* info);
  void add(std::string const& path, Identity const& identity);

  std::vector<File> m_files;
  bool m_lost = false;
};

}  // namespace VX
