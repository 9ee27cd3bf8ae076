// A test plug-in of the Gadget kind, built several times under different file names: it registers
// PLUGIN_NAME with PLUGIN_REVISION while it loads and unregisters while it unloads.
#include "environment/tests/Gadget.h"
#include "include/LibraryFactory.h"

namespace {

class Part : public VX::Gadget {
public:
  VX::Str what() const override { return PLUGIN_NAME; }
};

class PartRegistration : public VX::Registration {
public:
  // Static set-up runs inside the loader's dlopen: nothing may escape from it.
  PartRegistration() {
    try {
      registerVendor().ignore();
    } catch (...) {
    }
  }
  ~PartRegistration() override {
    try {
      VX::LibraryFactory<VX::Gadget>::unregisterVendor(PLUGIN_NAME, PLUGIN_REVISION).ignore();
    } catch (...) {
    }
  }
  VX::Str type() override { return "Gadget"; }
  VX::Str name() override { return PLUGIN_NAME; }
  VX::Status registerVendor() {
    return VX::LibraryFactory<VX::Gadget>::registerVendor(PLUGIN_NAME, PLUGIN_REVISION, "Feb  1 2026 10:11:12",
                                                          VX::makePtr<VX::DerivedVendor<VX::Gadget, Part>>());
  }
};

PartRegistration registration;

}  // namespace
