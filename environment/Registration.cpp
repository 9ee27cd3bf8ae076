/*
 * Gives Registration an empty type and name, makes copying carry nothing, and logs a failed
 * registration to VX at level 2 without letting any exception escape.
 */
#include "environment/Logs.h"
#include "include/LibraryFactory.h"

namespace VX {

Registration::Registration() = default;
Registration::Registration(Registration const&) {}
Registration::~Registration() = default;
Registration& Registration::operator=(Registration const&) { return *this; }
Str Registration::type() { return Str(); }
Str Registration::name() { return Str(); }

void PluginRegistry::registrationFailed(Str const& name) noexcept {
  try {
    Logs::send(Str("VX"), name + ": registration failed", 2).ignore();  // the loader reports it as well
  } catch (...) {
  }
}

}  // namespace VX
