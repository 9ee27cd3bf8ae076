#pragma once
// Makes one revision of the plain-text protocol known to the protocol factory while its plug-in loads, and
// takes it away while it unloads. Each revision's plug-in holds one over its own protocol class.
#include "LibraryFactory.h"
#include "base/Status.h"
#include "base/Str.h"
#include "stream/Protocol.h"
#include "table/Ptr.h"

namespace VX::plaintext {

template <class ProtocolClass>
class ProtocolRegistration : public Registration {
public:
  // built: the revision's build stamp as the factory lists it.
  explicit ProtocolRegistration(char const* built) : built(built) {
    // Nothing may escape a library's start-up; a failed registration shows as the loader's "not registered".
    try {
      registerVendor();
    } catch (...) {
    }
  }
  ~ProtocolRegistration() override { LibraryFactory<Protocol>::unregisterVendor(name(), ProtocolClass::Revision); }
  ProtocolRegistration& operator=(ProtocolRegistration const&) { return *this; }

  Str type() override { return Str("Protocol"); }
  // A literal, not the class's constant: other source files' statics may not be set up yet (or any more).
  Str name() override { return Str("PlainText"); }
  virtual Status registerVendor() {
    Ptr<Vendor<Protocol>> vendor(makePtr<DerivedVendor<Protocol, ProtocolClass>>());
    return LibraryFactory<Protocol>::registerVendor(name(), ProtocolClass::Revision, Str(built), vendor);
  }

private:
  char const* built;
};

}  // namespace VX::plaintext
