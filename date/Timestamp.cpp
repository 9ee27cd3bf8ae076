#include "date/Timestamp.h"

#include <cstdio>
#include <ctime>

namespace VX {

namespace {

constexpr int millisecondsPerDay = 24 * 60 * 60 * 1000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a two-digit field at p (one digit allowed for the hours) up to limit; advances p.
bool readField(char const*& p, char const* end, int width, int limit, int& value) {
  int digits = 0;
  value = 0;
  while (p != end && isDigit(*p) && digits < 2) {
    value = value * 10 + (*p - '0');
    ++p;
    ++digits;
  }
  return digits >= width && value <= limit;
}

// Milliseconds of "hh:mm" or "hh:mm:ss", or -1.
int timeOfDay(char const* p, char const* end) {
  int h = 0, m = 0, s = 0;
  if (!readField(p, end, 1, 23, h) || p == end || *p != ':') return -1;
  ++p;
  if (!readField(p, end, 2, 59, m)) return -1;
  if (p != end) {
    if (*p != ':') return -1;
    ++p;
    if (!readField(p, end, 2, 59, s)) return -1;
  }
  return p == end ? ((h * 60 + m) * 60 + s) * 1000 : -1;
}

}  // namespace

Timestamp::Timestamp(Str const& text, Str const&) {
  if (text.empty() || parse(text)) return;
  // The date reader refuses a trailing time, so split it off at the last blank.
  std::string const& t = text.str();
  std::size_t blank = t.rfind(' ');
  if (blank == std::string::npos) return;
  int ms = timeOfDay(t.data() + blank + 1, t.data() + t.size());
  if (ms < 0) return;
  if (parse(Str(t.data(), blank)))
    time = ms;
  else
    day = -1;
}

Timestamp::~Timestamp() = default;

bool Timestamp::isValid() const noexcept {
  return Date::isValid() && (time == -1 || (time >= 0 && time < millisecondsPerDay));
}

Status Timestamp::now() {
  // One reading of the clock for both parts, so a call at midnight cannot pair a time with the next day.
  std::time_t clock = std::time(nullptr);
  std::tm local{};
  if (clock == static_cast<std::time_t>(-1) || !localtime_r(&clock, &local)) {
    day = -1;
    return Status::makeError("Failed to set date");
  }
  time = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000;
  if (!setDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)) return Status::makeError("Failed to set date");
  return Status();
}

const Str Timestamp::getTime(Str const&) const {
  if (time < 0) return Str("Time undefined");
  int seconds = time / 1000;
  int minutes = seconds / 60;
  int hours = minutes / 60;
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hours, minutes % 60, seconds % 60);
  return Str(buffer, static_cast<std::size_t>(n));
}

const Str Timestamp::getTimestamp(Str const&) const {
  Str out = getDate(Str("dd:mmm:yyyy"));
  out.append(' ').append(getTime(Str("hh:mm:ss")));
  return out;
}

}  // namespace VX
