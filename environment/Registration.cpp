#include "LibraryFactory.h"

namespace VX {

Registration::Registration() = default;
Registration::Registration(Registration const&) {}
Registration::~Registration() = default;
Registration& Registration::operator=(Registration const&) { return *this; }
Str Registration::type() { return Str(); }
Str Registration::name() { return Str(); }

}  // namespace VX
