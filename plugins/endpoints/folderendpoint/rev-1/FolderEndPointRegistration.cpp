// Makes the folder end point known to the end point factory while this plug-in loads, and takes it away
// while it unloads.
#include "LibraryFactory.h"
#include "plugins/endpoints/folderendpoint/rev-1/FolderEndPoint.h"

namespace VX {

class VX_EXPORT FolderEndPointRegistration : public Registration {
public:
  FolderEndPointRegistration() {
    // Nothing may escape a library's start-up; a failed registration shows as the loader's "not registered".
    try {
      registerVendor();
    } catch (...) {
    }
  }
  ~FolderEndPointRegistration() override { LibraryFactory<EndPoint>::unregisterVendor(name(), Revision); }
  FolderEndPointRegistration& operator=(FolderEndPointRegistration const&) { return *this; }

  Str type() override { return Str("EndPoint"); }
  Str name() override { return Str("Folder"); }
  virtual Status registerVendor() {
    Ptr<Vendor<EndPoint>> vendor(makePtr<DerivedVendor<EndPoint, FolderEndPoint>>());
    return LibraryFactory<EndPoint>::registerVendor(name(), Revision, Str(BuildStamp), vendor);
  }

  static constexpr int Revision = 1;
  static constexpr char BuildStamp[] = "2020/11/18 19:32:46";
};

namespace {
FolderEndPointRegistration registration;
}  // namespace

}  // namespace VX
