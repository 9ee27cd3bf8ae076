/*
 * Builds, edits and prints Status values. The constructor reads a display prefix back into a
 * state, so text made by display can be parsed again. Every text append runs through appendText,
 * which turns an ok status into an error. display is shared by message(true) and the stream
 * operator, so both give the same text.
 */
#include "base/Status.h"

#include <charconv>
#include <cstring>
#include <ostream>
#include <sstream>

#include "base/NoCase.h"

namespace VX {

namespace {

// One recognised prefix: its text without the leading "#", its byte count, and the state it stands
// for.
struct Tag {
  char const* text;
  std::size_t length;
  Status::State state;
};

// The display prefixes without their "#", in the order they are tried.
constexpr Tag tags[] = {
    {"Err: ", 5, Status::error},
    {"Critical Error: ", 16, Status::critical},
    {"Warning: ", 9, Status::warning},
};

// A 32-byte buffer holds the decimal form of any 64-bit integer with its sign. The written length
// comes from the end pointer that to_chars returns.
template <class T>
Status& appendNumber(Status& s, T value) {
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return s << Str(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

}  // namespace

// The code is never changed here. Only the first prefix that matches applies. Text that does not
// start with "#" keeps the state it was given.
Status::Status(Str const& message, State state, int code) : text(message), state(state), code(code) {
  std::string const& m = text.str();
  if (m.empty() || m[0] != '#') return;
  for (Tag const& tag : tags) {
    // The size check comes first so that noCaseEqual never reads past the end. For example, "#err:
    // disk full" is 15 bytes, which is at least 6, and its bytes 1 to 5 match "Err: " ignoring
    // case, so the state becomes error and the text becomes "disk full".
    if (m.size() >= 1 + tag.length && detail::noCaseEqual(m.data() + 1, tag.text, tag.length)) {
      this->state = tag.state;
      // The new Str is fully built from m's bytes before the assignment replaces text, so reading
      // from text's own buffer here is sound.
      text = Str(m.data() + 1 + tag.length, m.size() - 1 - tag.length);
      return;
    }
  }
}

Status::~Status() = default;

// Resets the code to 0, the value for no code, not to -1.
const Status& Status::clear() {
  text = Str();
  state = OK;
  code = 0;
  return *this;
}

const Status& Status::set(Str const& message, State newState, int newCode) {
  text = message;
  state = newState;
  code = newCode;
  return *this;
}

Str Status::message(bool full) const {
  if (!full) return text;
  std::ostringstream out;
  display(out);
  return Str(std::move(out).str());
}

// Only an ok state changes, and it becomes error. A warning or critical state and the code stay as
// they are.
Status& Status::appendText(char const* bytes, std::size_t length) {
  text.append(bytes, length);
  if (state == OK) state = error;
  return *this;
}

Status& Status::operator<<(Str const& more) { return appendText(more.data(), more.size()); }

Status& Status::operator<<(std::string const& more) { return appendText(more.data(), more.size()); }

// A null pointer still goes through appendText with no bytes, so it still turns an ok status into
// an error.
Status& Status::operator<<(char const* more) { return more ? appendText(more, std::strlen(more)) : appendText("", 0); }

Status& Status::operator<<(int value) { return appendNumber(*this, value); }
Status& Status::operator<<(long value) { return appendNumber(*this, value); }
Status& Status::operator<<(unsigned long value) { return appendNumber(*this, value); }
Status& Status::operator<<(unsigned long long value) { return appendNumber(*this, value); }
// Goes through asString so the number text ignores the process locale.
Status& Status::operator<<(double value) { return *this << Str::asString(value); }

Status& Status::operator<<(State newState) {
  state = newState;
  return *this;
}

// An ok status with text prints no prefix at all.
std::ostream& Status::display(std::ostream& out) const {
  switch (state) {
    case OK:
      if (text.empty()) out << "OK";
      break;
    case warning: out << "#Warning: "; break;
    case error: out << "#Err: "; break;
    case critical: out << "#Critical Error: "; break;
    default: break;
  }
  // Codes of 0 and -1 are hidden. For example, a warning with code 12 and no text prints
  // "#Warning: 12 \n".
  if (code > 0) out << code << ' ';
  // std::endl writes the newline and also flushes the stream.
  if (text.empty())
    out << std::endl;
  else
    out << text;
  return out;
}

std::ostream& operator<<(std::ostream& out, Status const& status) { return status.display(out); }

}  // namespace VX
