/*
 * Implements the log registry as a lazily built process-wide object over Factory<Log>. Each static
 * entry point fetches instance() and does nothing but answer OK once that is null. Otherwise it
 * forwards to an internal method. That method applies the change to one named log, or, for the
 * empty name, to the defaults and to every stored log through each(). The registry may own the
 * default stream, but logs are only ever handed it as not owned.
 */
#include "environment/Logs.h"

#include <fstream>
#include <iostream>

#include "environment/Environment.h"

namespace VX {

namespace {

// Cleared when the registry's destruction begins; a plain bool so it can still be read afterwards.
bool g_logsAlive = false;

}  // namespace

// Hands out the object only while the flag reads true, so calls made during or after static
// teardown see null and the static wrappers below turn into no-ops.
Logs* Logs::instance() {
  static SingletonHolder<Logs> holder(g_logsAlive);
  return g_logsAlive ? &holder.object : nullptr;
}

// Sends the generic factory lookup to this registry, so Factory<Log> users and the statics here
// reach the same store, and both get null once teardown has begun.
template <>
VX_EXPORT Factory<Log>* Factory<Log>::singleton() {
  return Logs::instance();
}

// The default stream starts as std::cout and is not owned, so it is never deleted.
Logs::Logs() : m_defaultStream(&std::cout) {}

// Takes the other's default stream pointer without owning it, so at most one of the two objects
// can delete that stream.
Logs::Logs(Logs const& other)
    : Factory<Log>(other),
      m_defaultLevel(other.m_defaultLevel),
      m_defaultStream(other.m_defaultStream),
      m_defaultOwned(false),
      m_defaultDateDisplay(other.m_defaultDateDisplay),
      m_defaultTimeDisplay(other.m_defaultTimeDisplay) {}

Logs& Logs::operator=(Logs const& other) {
  if (this == &other) return *this;
  Factory<Log>::operator=(other);
  // Worked case: this owns file F and other also points at F; keep is true, release returns at
  // once because F is the replacement, and this still owns F. If other points at std::cout
  // instead, keep is false and F is flushed and deleted.
  bool keep = m_defaultOwned && other.m_defaultStream == m_defaultStream;
  releaseDefaultStream(other.m_defaultStream);
  m_defaultStream = other.m_defaultStream;
  m_defaultOwned = keep;
  m_defaultLevel = other.m_defaultLevel;
  m_defaultDateDisplay = other.m_defaultDateDisplay;
  m_defaultTimeDisplay = other.m_defaultTimeDisplay;
  return *this;
}

Logs::~Logs() {
  invalid();
  internalClear(Str(), -1);  // the logs go first: they may still write to the default stream
  releaseDefaultStream(nullptr);
}

// Deletes only an owned stream that is not about to be reinstalled, flushing first so buffered
// lines reach it, and leaves the pointer null with ownership dropped.
void Logs::releaseDefaultStream(std::ostream* replacement) {
  if (!m_defaultOwned || m_defaultStream == replacement) return;
  m_defaultOwned = false;
  if (m_defaultStream) {
    m_defaultStream->flush();
    delete m_defaultStream;
  }
  m_defaultStream = nullptr;
}

// Builds the log for a name the factory has not stored yet, with the registry's current defaults;
// the stream goes in as not owned because every such log shares it.
Ptr<Vendor<Log>> Logs::notFound(Str const& name, int) {
  Ptr<Vendor<Log>> vendor = makePtr<Vendor<Log>>();
  Ptr<Log> log = vendor->instance();
  log->setName(name);
  log->setDateDisplay(m_defaultDateDisplay);
  log->setLevel(m_defaultLevel);  // a level other than 4 announces itself on the initial stream
  log->setStream(m_defaultStream, false);
  log->setTimeDisplay(m_defaultTimeDisplay);
  return vendor;
}

template <class Action>
void Logs::each(Str const& log, Action action) {
  if (!log.empty()) {
    Ptr<Log> one = internalCreateClass(log, -1);
    if (!one.isNull()) action(*one);
    return;
  }
  if (!store()) return;
  // Names are collected first and each is looked up again, so the store is not walked while
  // actions run; entries that are not log vendors are skipped.
  std::vector<Str> names;
  store()->keys(names);
  for (Str const& name : names) {
    Ptr<IVendor> vendor = store()->find(name);
    Ptr<Vendor<Log>> logs = vendor.dynamicCast<Vendor<Log>>();
    if (logs.isNull()) continue;
    Ptr<Log> one = logs->instance();
    if (!one.isNull()) action(*one);
  }
}

template <class Message>
Status Logs::internalSend(Str const& log, Message const& message, LogLevel level) {
  // The answer is OK whatever each log's send does with the message.
  each(log, [&](Log& one) { one.send(message, level); });
  return Status();
}

Status Logs::internalSetLevel(Str const& log, LogLevel level) {
  // The empty name also changes the default, so logs made later get the new level.
  if (log.empty()) m_defaultLevel = level;
  each(log, [&](Log& one) { one.setLevel(level); });
  return Status();
}

Status Logs::internalSetStream(Str const& log, std::ostream* stream, bool owned) {
  if (!log.empty()) {
    each(log, [&](Log& one) { one.setStream(stream, owned); });
    return Status();
  }
  // No log owns a stream they all share; the registry closes the one it held once nobody writes to it.
  std::ostream* previous = m_defaultStream;
  bool previousOwned = m_defaultOwned;
  m_defaultStream = stream;
  m_defaultOwned = owned;
  each(log, [&](Log& one) { one.setStream(stream, false); });
  // The old stream is deleted only after every log points at the new one, and not at all when it
  // is the same stream, so no log is left writing to a deleted stream.
  if (previousOwned && previous != stream && previous) {
    previous->flush();
    delete previous;
  }
  return Status();
}

Status Logs::internalSetFormat(Str const& log, bool timeDisplay, bool dateDisplay) {
  if (log.empty()) {
    m_defaultTimeDisplay = timeDisplay;
    m_defaultDateDisplay = dateDisplay;
  }
  each(log, [&](Log& one) {
    one.setTimeDisplay(timeDisplay);
    one.setDateDisplay(dateDisplay);
  });
  return Status();
}

// The empty name gives a null pointer rather than a log stored under that name.
Ptr<Log> Logs::get(Str const& name) {
  Logs* logs = instance();
  if (!logs || name.empty()) return Ptr<Log>();
  return logs->internalCreateClass(name, -1);
}

Status Logs::send(Str const& log, Report const& report, LogLevel level) {
  Logs* logs = instance();
  return logs ? logs->internalSend(log, report, level) : Status();
}

Status Logs::send(Str const& log, Except const& error, LogLevel level) {
  Logs* logs = instance();
  return logs ? logs->internalSend(log, error, level) : Status();
}

Status Logs::send(Str const& log, Str const& text, LogLevel level) {
  Logs* logs = instance();
  return logs ? logs->internalSend(log, text, level) : Status();
}

Status Logs::setLevel(Str const& log, LogLevel level) {
  Logs* logs = instance();
  return logs ? logs->internalSetLevel(log, level) : Status();
}

Status Logs::setStream(Str const& log, std::ostream* stream, bool owned) {
  Logs* logs = instance();
  return logs ? logs->internalSetStream(log, stream, owned) : Status();
}

Status Logs::setStream(Str const& log, Str const& directory, Str const& fileName) {
  Logs* logs = instance();
  if (!logs) return Status();
  // A folder that cannot be made shows as a file that cannot be opened, which names the reason.
  Environment::createDirectory(directory, false).ignore();
  // Example: directory logs and fileName run give logs, then the path separator, then run.log.
  Str path = Str(directory).append(Environment::PathSeparator).append(fileName).append(".log");
  Str failure;
  std::ofstream* file = Log::openFile(path, true, failure);
  // Nothing has been replaced yet, so on this failure every log keeps its stream and the error
  // carries the reason openFile gave.
  if (!file) return Status::makeError(Str("Unable to open log file ") + path + ": " + failure);
  // Passed as owned, so a named log closes this file itself and for the empty name the registry
  // does; the notice then goes out at level 5 through the new stream.
  logs->internalSetStream(log, file, true).ignore();
  logs->internalSend(log, Report(Status(Str("Changing log location to ") + path, Status::OK, -1), __FILE__, __LINE__),
                     5)
      .ignore();
  return Status();
}

Status Logs::setFormat(Str const& log, bool timeDisplay, bool dateDisplay) {
  Logs* logs = instance();
  return logs ? logs->internalSetFormat(log, timeDisplay, dateDisplay) : Status();
}

}  // namespace VX
