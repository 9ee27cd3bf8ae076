#pragma once
// The process's registry of named logs. The first use of a name makes the log with the current defaults;
// the empty name addresses every existing log and, for level, stream and format, the defaults of later ones.
// Every operation answers OK, but for a log file that cannot be opened, and does nothing once the registry is being
// destroyed.
#include <iosfwd>

#include "base/Report.h"
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Except.h"
#include "table/Log.h"

VX_FACTORY_SINGLETON_DECLARE(VX::Log)

namespace VX {

class VX_EXPORT Logs : public Factory<Log> {
public:
  using LogLevel = Log::LogLevel;

  Logs();
  // An empty registry with the same defaults; the copy never owns the default stream.
  Logs(Logs const& other);
  Logs& operator=(Logs const& other);
  // Closes a default stream the registry opened or was given as owned, after releasing the logs.
  ~Logs() override;

  // The named log, made on first use; empty for the empty name or once the registry is gone.
  static Ptr<Log> get(Str const& name);
  static Status send(Str const& log, Report const& report, LogLevel level);
  static Status send(Str const& log, Except const& error, LogLevel level);
  static Status send(Str const& log, Str const& text, LogLevel level);
  static Status setLevel(Str const& log, LogLevel level);
  // Appends to directory/fileName.log, creating the folder; a named log owns its file, the empty name's file
  // is the registry's. A file that cannot be opened answers an error naming it and the reason, and every log
  // keeps its stream.
  static Status setStream(Str const& log, Str const& directory, Str const& fileName);
  // With the empty name no log owns the stream; owned hands it to the registry.
  static Status setStream(Str const& log, std::ostream* stream, bool owned);
  static Status setFormat(Str const& log, bool timeDisplay, bool dateDisplay);

  // The registry, or null once its destruction has begun.
  static Logs* instance();

protected:
  Ptr<Vendor<Log>> notFound(Str const& name, int revision) override;

  template <class Message>
  Status internalSend(Str const& log, Message const& message, LogLevel level);
  Status internalSetLevel(Str const& log, LogLevel level);
  Status internalSetStream(Str const& log, std::ostream* stream, bool owned);
  Status internalSetFormat(Str const& log, bool timeDisplay, bool dateDisplay);

private:
  // Each existing log (in name order) for the empty name; else the named log, made when missing.
  template <class Action>
  void each(Str const& log, Action action);
  void releaseDefaultStream(std::ostream* replacement);

  LogLevel m_defaultLevel = 4;
  std::ostream* m_defaultStream;
  bool m_defaultOwned = false;
  bool m_defaultDateDisplay = true;
  bool m_defaultTimeDisplay = true;
};

}  // namespace VX
