#pragma once
// Status: the result of nearly every operation: a message, a state and a code. Appending text to an
// ok status turns it into an error, so the idiom is to start ok and stream a message in on failure.
//
// Status or throw: a member that can fail answers a Status. Hard failures (a broken argument or state the
// caller could not recover from, a failure inside a step that has no Status to answer, such as a constructor,
// an operator or a member handing back a reference) throw Except (table/Except.h) with an error and code -1.
// The layer that answers a Status catches Except and turns it back into that Status. Every member that throws
// names what throws in its header.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/Str.h"
#include "include/Export.h"

namespace VX {

// Dropping a Status is a fault the compiler reports; ignore() says it is meant.
class [[nodiscard]] VX_EXPORT_ATTRIBUTE Status {
public:
  // 3 is not used; any other stored value is carried along and displays without a prefix.
  enum State : std::int32_t { OK = 0, warning = 1, error = 2, critical = 4 };

  Status() = default;
  Status(Status const&) = default;
  Status(Status&&) noexcept = default;
  Status& operator=(Status const&) = default;
  Status& operator=(Status&&) noexcept = default;
  // Reads a display prefix back: "#Err: ", "#Critical Error: " or "#Warning: " (any case) sets that
  // state and is cut from the message; the code stays as given.
  Status(Str const& message, State state, int code = -1);
  virtual ~Status();

  const Status& clear();
  // Plain replacement; no prefix is read.
  const Status& set(Str const& message, State state, int code);

  // The one way to make a failure: an error or a warning with the message (a display prefix in it is read
  // back as by the constructor) and the code, -1 for failures the libraries raise themselves.
  static Status makeError(Str const& message, int code = -1) { return Status(message, error, code); }
  static Status makeWarning(Str const& message, int code = -1) { return Status(message, warning, code); }

  // Says that the caller drops this status on purpose (best-effort steps whose failure changes nothing).
  void ignore() const noexcept {}

  // Only the ok state counts as success; a warning does not.
  bool ok() const noexcept { return state == OK; }
  // full: the display text (prefix, code, message; "\n" when the message is empty); else the bare message.
  Str message(bool full) const;

  Status& operator<<(Str const& more);
  Status& operator<<(std::string const& more);
  Status& operator<<(char const* more);
  Status& operator<<(int value);
  Status& operator<<(long value);
  Status& operator<<(unsigned long value);
  Status& operator<<(unsigned long long value);
  Status& operator<<(double value);
  // A char would silently promote to int and append its code; write a one-byte text instead.
  Status& operator<<(char) = delete;
  // Sets the state only: makes a streamed message a warning, or forces an error.
  Status& operator<<(State newState);

  // Prefix by state ("OK" only for an ok status without message), the code and a blank when above 0,
  // then the message; an empty message ends the line (and flushes).
  std::ostream& display(std::ostream& out) const;

  Str text;
  State state = OK;
  // 0 when none was set, -1 for failures the libraries raise themselves, else a system error number.
  std::int32_t code = 0;

private:
  Status& appendText(char const* bytes, std::size_t length);
};

VX_EXPORT std::ostream& operator<<(std::ostream& out, Status const& status);

}  // namespace VX
