#pragma once
// Report: a Status with the source file and line that raised it; what logs receive and exceptions carry.

#include <cstdint>
#include <iosfwd>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT Report : public Status {
public:
  Report() = default;
  Report(Report const&) = default;
  Report(Report&&) noexcept = default;
  Report& operator=(Report const&) = default;
  Report& operator=(Report&&) noexcept = default;
  // Keeps of file only the name after its last "/" or "\" (callers pass their __FILE__).
  Report(Status const& status, Str file, int line);
  ~Report() override;

  // The status's display, " => ", file, "@", line and an end of line.
  std::ostream& display(std::ostream& out) const;

  Str file;
  std::int32_t line = -1;
};

VX_EXPORT std::ostream& operator<<(std::ostream& out, Report const& report);

}  // namespace VX
