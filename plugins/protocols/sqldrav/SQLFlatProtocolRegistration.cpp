// SQLFlatProtocol.1: registers the single-table SQL protocol while the library loads and takes it away while
// the library unloads.
#include "LibraryFactory.h"
#include "environment/Logs.h"
#include "plugins/protocols/sqldrav/SQLFlatProtocol.h"

namespace VX {

namespace {

constexpr int Revision = 1;
char const* const BuildStamp = "2020/11/18 19:33:08";

class SQLFlatProtocolRegistration : public Registration {
public:
  SQLFlatProtocolRegistration() {
    // Nothing may escape a library load.
    try {
      registerVendor();
    } catch (...) {
      Logs::send(Str("VX"), Str("SQLFlat: registration failed"), 2);
    }
  }
  ~SQLFlatProtocolRegistration() override {
    try {
      LibraryFactory<Protocol>::unregisterVendor(Str("SQLFlat"), Revision);
    } catch (...) {
    }
  }
  SQLFlatProtocolRegistration& operator=(SQLFlatProtocolRegistration const&) { return *this; }

  Str type() override { return Str("Protocol"); }
  Str name() override { return Str("SQLFlat"); }
  virtual Status registerVendor() {
    Ptr<Vendor<Protocol>> vendor(makePtr<DerivedVendor<Protocol, SQLFlatProtocol>>());
    return LibraryFactory<Protocol>::registerVendor(Str("SQLFlat"), Revision, Str(BuildStamp), vendor);
  }
};

SQLFlatProtocolRegistration registration;

}  // namespace

}  // namespace VX
