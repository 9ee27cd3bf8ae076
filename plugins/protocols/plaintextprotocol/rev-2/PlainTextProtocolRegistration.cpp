// Makes revision 2 of the plain-text protocol known to the protocol factory while this plug-in loads, and
// takes it away while it unloads.
#include "LibraryFactory.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextProtocol.h"

namespace VX {

class VX_EXPORT PlainTextProtocolRegistration : public Registration {
public:
  PlainTextProtocolRegistration() {
    // Nothing may escape a library's start-up; a failed registration shows as the loader's "not registered".
    try {
      registerVendor();
    } catch (...) {
    }
  }
  ~PlainTextProtocolRegistration() override {
    LibraryFactory<Protocol>::unregisterVendor(name(), PlainTextProtocol::Revision);
  }
  PlainTextProtocolRegistration& operator=(PlainTextProtocolRegistration const&) { return *this; }

  Str type() override { return Str("Protocol"); }
  // A literal, not the class's constant: other source files' statics may not be set up yet (or any more).
  Str name() override { return Str("PlainText"); }
  virtual Status registerVendor() {
    Ptr<Vendor<Protocol>> vendor(makePtr<DerivedVendor<Protocol, PlainTextProtocol>>());
    return LibraryFactory<Protocol>::registerVendor(name(), PlainTextProtocol::Revision, Str("2020/11/18 19:32:30"),
                                                    vendor);
  }
};

namespace {
PlainTextProtocolRegistration registration;
}  // namespace

}  // namespace VX
