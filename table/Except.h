#pragma once
// The one exception type of the system: a Report, optionally with an inner exception.
//
// Throw or Status: members that can fail answer a Status (base/Status.h). Except is for hard failures only: a
// broken argument or state the caller cannot recover from, or a failure where no Status can be answered
// (constructors, operators, members handing back a reference). It carries an error status with code -1 and the
// source line. The layer that answers a Status catches Except and hands it back as that Status; each member
// that throws says so, and what, in its header.
#include <exception>
#include <ostream>

#include "base/Report.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT Except : public std::exception {
public:
  explicit Except(Report const& report);
  // Copies the report only; an inner exception stays with the original.
  Except(Except const& other);
  Except& operator=(Except const&) = delete;
  ~Except() override;

  char const* what() const noexcept override;

  // Takes ownership of the inner exception.
  void setNested(Except* inner);
  Except const* getNested() const { return nested; }

  Report report;

private:
  Except* nested;
};

// Innermost exception first, each as its report displays.
VX_EXPORT std::ostream& operator<<(std::ostream& out, Except const& e);

}  // namespace VX

// Throws an Except for an error with code -1 raised at this source line.
#define VX_THROW(text) throw ::VX::Except(::VX::Report(::VX::Status::makeError((text)), __FILE__, __LINE__))
