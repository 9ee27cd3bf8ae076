#pragma once
// FileSink: a sink on one file. Text goes to it as Windows text mode writes it (each LF as CR LF) and
// comes back as that mode reads it, so stored files interchange with Windows peers byte for byte.
//
// Writing never touches the file itself: the text goes to a hidden temporary file in the same folder,
// which commit() puts in the file's place once the whole text is there. A sink that is not committed
// leaves the file as it was and removes its temporary file.
#include <sys/types.h>

#include <istream>
#include <memory>
#include <string>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "stream/Sink.h"

namespace VX {

class TextReadBuffer;

class VX_EXPORT FileSink : public Sink {
public:
  FileSink();
  FileSink(FileSink const&) = delete;
  FileSink& operator=(FileSink const&) = delete;
  // Closes the file; an uncommitted temporary file is removed.
  ~FileSink() override;

  using Sink::read;
  using Sink::write;

  // The first write opens the file for writing (a new, empty temporary file); the text goes out exactly as
  // given, nothing added, and is flushed. "Failed to write to stream" when it cannot be written (also on
  // a sink first opened for reading); after a failed write to the file, followed by the path and the
  // system's reason ("Failed to write to stream <path> : No space left on device"). A text that would take
  // what the sink was given past its limit (Sink::limit, counted before the line ends become CR LF) is
  // refused whole with Sink::take's message, and the sink then commits nothing. The flag is not used.
  Status write(Str const& text, bool flag) override;
  // Writes the bytes of the regular file at source as they are, no line end changed, as write does its text
  // (the same limit, the same failures); "Unable to open file <source>" when that file cannot be read.
  Status copy(Str const& source);
  // The first read opens the file for reading; the stream, owned by the sink, stays where earlier reads
  // left it. On failure the caller's pointer is left as it was.
  Status read(std::istream*& stream) override;
  // Back to the first character for reading; OK also when nothing is open.
  Status reset() override;
  Status writeHeader(Str const& text, bool flag) override;
  Status writeTrailer(Str const& text, bool flag) override;

  // Makes what was written the file: flushed to disk, then put in the file's place in one step. Without
  // replace an existing file is kept and the commit fails. A file that is a symbolic link is never written
  // through: the commit fails ("Unable to save file <path> : the file is a symbolic link"). A sink that wrote
  // nothing commits nothing. A commit that replaces removes what commits of the file whose process died left
  // behind, recognised by a temporary name of a form no user or other program chooses; nothing else.
  Status commit(bool replace = true);
  // Removes the file the last commit made, while the path still leads to it: the commit taken back. Nothing
  // else is touched; a replaced file is not brought back.
  void withdraw();
  // True once a write opened the sink.
  bool written() const { return opened && writing; }
  Str const& path() const { return m_path; }

protected:
  // Opens for reading (std::ios_base::in) or writing (std::ios_base::out, truncating). "Unable to open
  // file " + path when already open, when no path is set or when the file cannot be opened.
  Status open(int mode);
  // The file's path; no effect on a sink already open.
  void setName(Str const& path);

private:
  Status failure(char const* text) const;
  Status writeFailure() const;
  void close();

  Str m_path;
  int fd = -1;
  bool opened = false;  // the first operation fixes the mode; a sink is never opened twice
  bool writing = false;
  bool broken = false;
  int m_error = 0;            // the system's reason of a failed write
  Str m_temporary;            // the temporary file being written
  std::string pending;        // a write's text with its line ends, on its way to the file
  dev_t committedDevice = 0;  // the file the last commit made, for withdraw()
  ino_t committedInode = 0;
  std::unique_ptr<TextReadBuffer> buffer;
  std::unique_ptr<std::istream> stream;
};

}  // namespace VX
