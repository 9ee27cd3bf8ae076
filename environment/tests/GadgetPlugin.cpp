// A plug-in of the test kind: registers "Sprocket" revision 2 while it loads, unregisters while it unloads.
#include "environment/tests/Gadget.h"
#include "include/LibraryFactory.h"

namespace {

class Sprocket : public VX::Gadget {
public:
  VX::Str what() const override { return "sprocket"; }
};

class SprocketRegistration : public VX::Registration {
public:
  SprocketRegistration() { registerVendor().ignore(); }
  ~SprocketRegistration() override { VX::LibraryFactory<VX::Gadget>::unregisterVendor("Sprocket", 2).ignore(); }
  VX::Str type() override { return "Gadget"; }
  VX::Str name() override { return "Sprocket"; }
  VX::Status registerVendor() {
    return VX::LibraryFactory<VX::Gadget>::registerVendor("Sprocket", 2, "01-Jan-2024",
                                                          VX::makePtr<VX::DerivedVendor<VX::Gadget, Sprocket>>());
  }
};

SprocketRegistration registration;

}  // namespace
