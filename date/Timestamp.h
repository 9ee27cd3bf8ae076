#pragma once
// Timestamp: a Date with a time of day in milliseconds since local midnight (-1: undefined).

#include "base/Status.h"
#include "base/Str.h"
#include "date/Date.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT Timestamp : public Date {
public:
  Timestamp() noexcept = default;
  // Any text Date accepts, that day with no time; otherwise a date text followed by one blank and
  // hh:mm or hh:mm:ss. format is not read.
  explicit Timestamp(Str const& text, Str const& format = Str());
  Timestamp(Timestamp const&) = default;
  Timestamp& operator=(Timestamp const&) = default;
  virtual ~Timestamp();

  // The date part is valid and the time is undefined or a time of day.
  bool isValid() const noexcept;
  // Sets date and time (whole seconds) from the local clock; the status is today()'s.
  Status now();
  // "hh:mm:ss" (hours not reduced modulo 24), or "Time undefined". format is not read.
  const Str getTime(Str const& format = Str()) const;
  // getDate() + " " + getTime(). format is not read.
  const Str getTimestamp(Str const& format = Str()) const;

protected:
  int time = -1;
};

}  // namespace VX
