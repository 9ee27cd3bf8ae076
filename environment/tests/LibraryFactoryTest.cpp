/*
 * Tests the per-kind vendor registry of LibraryFactory<Gadget>. A plug-in opened with dlopen
 * registers its vendor from a static registration object, the objects it creates carry the
 * plug-in's own deleter, and closing it unregisters the vendor. Other tests register local vendors
 * directly to check revision keys, clearing and unregistering, and that each kind keeps its own
 * registry under its type text. Each test clears the Gadget registry first, so vendors left by
 * earlier tests do not show.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "environment/tests/Gadget.h"
#include "include/LibraryFactory.h"

using VX::Gadget;
using VX::LibraryFactory;
using VX::Ptr;
using VX::Str;

namespace {

// A local product for directly registered vendors; "local" tells its objects apart from the
// plug-in's.
class Widget2 : public Gadget {
public:
  Str what() const override { return "local"; }
};

// Keys read "Name/revision", with a bare name for revision 0 or -1, as the revision test shows.
std::vector<Str> gadgetKeys() {
  std::vector<Str> keys;
  EXPECT_TRUE(LibraryFactory<Gadget>::list(keys).ok());
  return keys;
}

// Loads the test plug-in, whose registration object registers Sprocket/2 while it loads.
struct Plugin {
  // RTLD_NOW resolves every symbol during dlopen, so a missing one fails here; RTLD_LOCAL keeps
  // the plug-in's symbols out of the global scope.
  Plugin() {
    char const* path = std::getenv("GADGET_PLUGIN");
    EXPECT_NE(path, nullptr);
    if (path) handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
  }
  // dlclose runs the plug-in's static destructors, whose registration object unregisters
  // Sprocket/2.
  ~Plugin() {
    if (handle) dlclose(handle);
  }
  void* handle = nullptr;
};

}  // namespace

TEST(LibraryFactory, APluginsVendorIsSeenByEveryModuleAndMakesItsObjects) {
  LibraryFactory<Gadget>::clear("");
  {
    Plugin plugin;
    ASSERT_NE(plugin.handle, nullptr);
    EXPECT_EQ(gadgetKeys(), (std::vector<Str>{"Sprocket/2"}));
    Ptr<Gadget> a = LibraryFactory<Gadget>::create("Sprocket", 2);
    Ptr<Gadget> b = LibraryFactory<Gadget>::create("Sprocket", 2);
    ASSERT_FALSE(a.isNull());
    // Every create makes a new object; the vendor hands out no shared instance.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->what(), Str("sprocket"));
    EXPECT_EQ(a->version(), 2.0);                    // stamped with the vendor's revision
    EXPECT_STREQ(a.block()->location(), "testdll");  // made, and destroyed, by the plug-in's code
    Dl_info info{};
    // dladdr finds the shared object holding the deleter's address; its file name must be the
    // plug-in's.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(a.block()->deleter()), &info), 0);
    EXPECT_NE(std::strstr(info.dli_fname, "env_gadget_plugin"), nullptr) << info.dli_fname;
  }  // objects released, then the plug-in unloads and unregisters
  EXPECT_TRUE(gadgetKeys().empty());
  // With the vendor gone, create throws instead of returning null.
  EXPECT_THROW(LibraryFactory<Gadget>::create("Sprocket", 2), VX::Except);
}

TEST(LibraryFactory, RegistrationRevisionsAndClearing) {
  LibraryFactory<Gadget>::clear("");
  using LocalVendor = VX::DerivedVendor<Gadget, Widget2>;
  EXPECT_TRUE(LibraryFactory<Gadget>::registerVendor("Local", 1, "BUILD_DATE", VX::makePtr<LocalVendor>()).ok());
  EXPECT_TRUE(LibraryFactory<Gadget>::registerVendor("Local", -1, "BUILD_DATE", VX::makePtr<LocalVendor>()).ok());
  // Revisions 0 and -1 both map to the bare key "Local", so this registration replaces the
  // previous one and only two keys remain.
  EXPECT_TRUE(LibraryFactory<Gadget>::registerVendor("Local", 0, "BUILD_DATE", VX::makePtr<LocalVendor>()).ok());
  EXPECT_EQ(gadgetKeys(), (std::vector<Str>{"Local", "Local/1"}));
  EXPECT_EQ(LibraryFactory<Gadget>::create("Local", 1)->version(), 1.0);
  EXPECT_EQ(LibraryFactory<Gadget>::create("Local", -1)->version(), 0.0);  // the revision 0 vendor replaced it
  LibraryFactory<Gadget>::clear("Local");                                  // only the key without revision
  EXPECT_EQ(gadgetKeys(), (std::vector<Str>{"Local/1"}));
  EXPECT_TRUE(LibraryFactory<Gadget>::unregisterVendor("Local", 1).ok());
  // Unregistering a key that is already gone still succeeds.
  EXPECT_TRUE(LibraryFactory<Gadget>::unregisterVendor("Local", 1).ok());
  EXPECT_TRUE(gadgetKeys().empty());
  LibraryFactory<Gadget>::registerVendor("A", 1, "", VX::makePtr<LocalVendor>()).ignore();
  LibraryFactory<Gadget>::registerVendor("B", 2, "", VX::makePtr<LocalVendor>()).ignore();
  LibraryFactory<Gadget>::clear("");
  EXPECT_TRUE(gadgetKeys().empty());
}

TEST(LibraryFactory, KindsKeepSeparateRegistries) {
  LibraryFactory<Gadget>::clear("");
  LibraryFactory<Gadget>::registerVendor("Local", 1, "", VX::makePtr<VX::DerivedVendor<Gadget, Widget2>>()).ignore();
  // Registries are looked up by the kind's type text from FactoryKind, so the Gadget vendor never
  // appears in the Protocol registry.
  EXPECT_TRUE(VX::PluginRegistry::vendors("class VX::Gadget")->contains("Local/1"));
  EXPECT_EQ(VX::PluginRegistry::vendors("class VX::Protocol")->size(), 0u);
  EXPECT_EQ(LibraryFactory<Gadget>::instance().internalCreateObject("Local", 1)->what(), Str("local"));
  LibraryFactory<Gadget>::clear("");
}

TEST(Registration, BaseAnswersEmptyTexts) {
  VX::Registration base;
  EXPECT_TRUE(base.type().empty());
  EXPECT_TRUE(base.name().empty());
  // The base Registration is copied by assignment; the test only needs this to compile and run.
  VX::Registration other;
  other = base;
}
