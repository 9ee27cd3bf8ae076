/*
 * Writes stamped lines to one stream that the log may own and delete. Every message passes through
 * prefix, which drops it above the log's level and otherwise writes the enabled date and time and
 * a name-and-level label before it. Moving to a file or changing level is announced on the current
 * stream first.
 */
#include "table/Log.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "date/Timestamp.h"

namespace VX {

Log::Log() : m_stream(&std::cout) {}

// The copy never owns the stream, even when other does, so only other may delete it.
Log::Log(Log const& other)
    : m_name(other.m_name),
      m_level(other.m_level),
      m_stream(other.m_stream),
      m_ownsStream(false),
      m_dateDisplay(other.m_dateDisplay),
      m_timeDisplay(other.m_timeDisplay) {}

Log& Log::operator=(Log const& other) {
  if (this == &other) return *this;
  // Keeps ownership only when both already write to our own stream.
  bool keep = m_ownsStream && other.m_stream == m_stream;
  // An owned stream that differs from other's is deleted here; the same stream survives and stays
  // owned.
  setStream(other.m_stream, keep);
  m_name = other.m_name;
  m_level = other.m_level;
  m_dateDisplay = other.m_dateDisplay;
  m_timeDisplay = other.m_timeDisplay;
  return *this;
}

Log::~Log() {
  if (m_ownsStream && m_stream) {
    m_stream->flush();
    delete m_stream;
  }
}

void Log::setStream(std::ostream* stream, bool owns) {
  // Comparing with the new pointer keeps setStream(m_stream, owns) from deleting the stream it is
  // about to keep.
  if (m_ownsStream && stream != m_stream) delete m_stream;
  m_stream = stream;
  m_ownsStream = owns;
}

std::ofstream* Log::openFile(Str const& path, bool append, Str& failure) {
  // Cleared so that a stale errno from an earlier call is not reported as this open's reason.
  errno = 0;
  auto file = std::make_unique<std::ofstream>(path.str(), std::ios::out | (append ? std::ios::app : std::ios::trunc));
  if (file->is_open()) return file.release();
  failure = errno != 0 ? Str(std::strerror(errno)) : Str("the file could not be opened");
  return nullptr;
}

void Log::setStream(Str const& path) {
  Str failure;
  std::ofstream* file = openFile(path, false, failure);
  if (!file) {
    if (prefix(m_level)) *m_stream << "Unable to switch log to " << path << ": " << failure << std::endl;
    return;
  }
  // Announced on the old stream before the switch, so the old output records where logging went.
  if (prefix(m_level)) *m_stream << "Switching log to " << path << std::endl;
  setStream(file, true);
  report();
}

bool Log::setDateDisplay(bool on) {
  bool previous = m_dateDisplay;
  m_dateDisplay = on;
  return previous;
}

bool Log::setTimeDisplay(bool on) {
  bool previous = m_timeDisplay;
  m_timeDisplay = on;
  return previous;
}

Log::LogLevel Log::setLevel(LogLevel level) {
  LogLevel previous = m_level;
  // An unchanged level writes nothing, not even banners.
  if (level == previous) return previous;
  banner();
  // Written at the old level, so the announcement always passes the level test.
  if (prefix(previous)) *m_stream << "Changing Log level to " << level << std::endl;
  m_level = level;
  banner();
  return previous;
}

void Log::send(Str const& text, LogLevel level) {
  if (prefix(level)) *m_stream << text << std::endl;
}

void Log::send(Report const& report, LogLevel level) {
  if (!prefix(level)) return;
  report.display(*m_stream);
  m_stream->flush();
}

void Log::send(Except const& error, LogLevel level) {
  if (!prefix(level)) return;
  *m_stream << error;
  m_stream->flush();
}

void Log::banner() {
  if (m_stream) *m_stream << std::string(88, '=') << std::endl;
}

void Log::report() {
  banner();
  if (prefix(0)) *m_stream << "Output Stream " << m_name << " at level " << m_level << std::endl;
  banner();
}

bool Log::prefix(LogLevel level) {
  if (level > m_level || !m_stream) return false;
  std::ostream& out = *m_stream;
  if (m_dateDisplay || m_timeDisplay) {
    Timestamp now;
    now.now().ignore();
    if (m_dateDisplay) out << now.getDate() << ' ';
    if (m_timeDisplay) out << now.getTime() << ' ';
  }
  // Level 0 lines, such as report's, carry no label, though their date and time still appear.
  if (level > 0) out << m_name << "-Level " << level << ": ";
  return true;
}

}  // namespace VX
