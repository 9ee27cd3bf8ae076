/*
 * Except owns one inner exception, deleted with it and not copied; printing recurses so the
 * innermost report comes out first.
 */
#include "table/Except.h"

namespace VX {

Except::Except(Report const& r) : report(r), nested(nullptr) {}

// The copy leaves nested null, so two exceptions never delete the same inner one.
Except::Except(Except const& other) : std::exception(), report(other.report), nested(nullptr) {}

Except::~Except() { delete nested; }

char const* Except::what() const noexcept { return "Unknown exception"; }

void Except::setNested(Except* inner) {
  // Passing the inner already held returns here, as deleting it would leave nested pointing at
  // freed memory.
  if (inner == nested) return;
  delete nested;
  nested = inner;
}

std::ostream& operator<<(std::ostream& out, Except const& e) {
  if (Except const* inner = e.getNested()) out << *inner;
  return e.report.display(out);
}

}  // namespace VX
