// SQLDravelProtocol.1: registers the nested-table SQL protocol while the library loads and takes it away while
// the library unloads.
#include "LibraryFactory.h"
#include "environment/Logs.h"
#include "plugins/protocols/sqldravel/rev-1/SQLDravelProtocol.h"

namespace VX {

namespace {

constexpr int Revision = 1;
char const* const BuildStamp = "2020/11/18 19:33:11";

class SQLDravelProtocolRegistration : public Registration {
public:
  SQLDravelProtocolRegistration() {
    // Nothing may escape a library load.
    try {
      registerVendor();
    } catch (...) {
      Logs::send(Str("VX"), Str("SQLDravel: registration failed"), 2);
    }
  }
  ~SQLDravelProtocolRegistration() override {
    try {
      LibraryFactory<Protocol>::unregisterVendor(SQLDravelProtocol::ProtocolName, Revision);
    } catch (...) {
    }
  }
  SQLDravelProtocolRegistration& operator=(SQLDravelProtocolRegistration const&) { return *this; }

  Str type() override { return Str("Protocol"); }
  Str name() override { return SQLDravelProtocol::ProtocolName; }
  virtual Status registerVendor() {
    Ptr<Vendor<Protocol>> vendor(makePtr<DerivedVendor<Protocol, SQLDravelProtocol>>());
    return LibraryFactory<Protocol>::registerVendor(SQLDravelProtocol::ProtocolName, Revision, Str(BuildStamp),
                                                    vendor);
  }
};

SQLDravelProtocolRegistration registration;

}  // namespace

}  // namespace VX
