#pragma once
// One named diagnostic log: lines stamped with date, time, name and level, written to one stream. A
// message is written when its level is at or below the log's level (default 4); smaller is more important.
#include <cstdint>
#include <iosfwd>

#include "base/Report.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Except.h"

namespace VX {

class VX_EXPORT Log {
public:
  using LogLevel = std::int32_t;

  Log();
  // A copy shares the stream but never owns it, so a stream is deleted at most once.
  Log(Log const& other);
  Log& operator=(Log const& other);
  // Deletes the stream when the log owns it.
  ~Log();

  void setName(Str const& name) { m_name = name; }
  Str const& name() const { return m_name; }
  LogLevel level() const { return m_level; }

  // Deletes an owned stream unless it is the new one; keeps the new pointer and ownership.
  void setStream(std::ostream* stream, bool owns);
  // Moves the log to a file, truncating it. A file that cannot be opened leaves the log on its stream, which
  // gets one line naming the file and the reason.
  void setStream(Str const& path);
  // A new file stream on the path, appending or truncating, owned by the caller; null, with the reason in
  // failure, when the file cannot be opened.
  static std::ofstream* openFile(Str const& path, bool append, Str& failure);
  bool setDateDisplay(bool on);
  bool setTimeDisplay(bool on);
  // Returns the previous level; a change is announced between two banners.
  LogLevel setLevel(LogLevel level);

  void send(Str const& text, LogLevel level);
  void send(Report const& report, LogLevel level);
  // Nested exceptions first, innermost first, each report on its own line, after one prefix.
  void send(Except const& error, LogLevel level);

  void banner();
  void report();

protected:
  // The level test and the line prefix: false (and nothing written) above the log's level.
  bool prefix(LogLevel level);

private:
  Str m_name;
  LogLevel m_level = 4;
  std::ostream* m_stream;
  bool m_ownsStream = false;
  bool m_dateDisplay = true;
  bool m_timeDisplay = true;
};

}  // namespace VX
