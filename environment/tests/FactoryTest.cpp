/*
 * Tests the Factory registry template on Widget, a kind defined here whose process-wide registry
 * is set up by the macros below. Most tests build their own OpenFactory and drive it through the
 * internal calls: keys built from a name and a revision and split back apart, vendors that give
 * either one shared instance or a new object on each call, registration that replaces the vendor
 * under a key, misses answered by notFound, clearing, and copying. The last tests go through the
 * static facade instead, which reaches the one registry. The death test checks that calls made
 * while or after that registry is destroyed answer empty and still report success.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "include/Factory.h"

namespace VX {

// A kind of the tests' own, with its registry defined here as a library would define its own.
class Widget {
public:
  // Each Widget takes the next serial, starting at 1, so two objects can be told apart by value as
  // well as by address.
  Widget() : serial(++made) {}
  virtual ~Widget() = default;
  virtual Str what() const { return "widget"; }
  int serial;
  static inline int made = 0;
};

template <>
struct FactoryKind<Widget> {
  // This text is what the error messages show as "Factory<class VX::Widget>", and the tests expect
  // the short kind made from it to be "Widget".
  static constexpr char const* typeText = "class VX::Widget";
};

}  // namespace VX

// These macros set up the single registry that the static calls of Factory<Widget> reach, both in
// StaticFacadeReachesTheOneRegistry and in the death test.
VX_FACTORY_SINGLETON_DECLARE(VX::Widget)
VX_FACTORY_SINGLETON(VX::Widget, VX::Factory<VX::Widget>)

using VX::Factory;
using VX::Ptr;
using VX::Str;
using VX::Vendor;
using VX::Widget;

namespace {

class Gizmo : public Widget {
public:
  Str what() const override { return "gizmo"; }
};
class Doohickey : public Widget {
public:
  Str what() const override { return "doohickey"; }
};

using GizmoVendor = VX::DerivedVendor<Widget, Gizmo>;
using DoohickeyVendor = VX::DerivedVendor<Widget, Doohickey>;

// Exposes the protected parts, and answers misses with a vendor of its own revision.
class OpenFactory : public Factory<Widget> {
public:
  using Factory::getVendor;
  using Factory::internalDeRegister;
  // There are three answers to a miss. "Nope" falls through to the base class, which the tests
  // show throws "Entry not found"; "Empty" gives a null vendor; any other name gets a Gizmo vendor
  // at revision 5, whatever revision was asked for.
  Ptr<Vendor<Widget>> notFound(Str const& name, int revision) override {
    if (name == "Nope") return Factory::notFound(name, revision);
    if (name == "Empty") return Ptr<Vendor<Widget>>();
    Ptr<Vendor<Widget>> vendor = VX::makePtr<GizmoVendor>();
    vendor->revision(5);
    return vendor;
  }
};

std::vector<Str> keysOf(Factory<Widget>& factory) {
  std::vector<Str> keys;
  EXPECT_TRUE(factory.internalList(keys).ok());
  return keys;
}

// The call must throw VX::Except with an error state and code -1, and the message is returned. If
// nothing is thrown, a failure is recorded and an empty Str comes back; exceptions of other types
// pass through.
Str thrownMessage(auto&& call) {
  try {
    call();
  } catch (VX::Except const& e) {
    EXPECT_EQ(e.report.state, VX::Status::error);
    EXPECT_EQ(e.report.code, -1);
    return e.report.message(false);
  }
  ADD_FAILURE() << "nothing thrown";
  return Str();
}

}  // namespace

// A revision above zero is appended after a slash, while 0 and any negative revision give the bare
// name. An empty name with revision 3 still gives "/3".
TEST(FactoryKeys, RevisionAboveZeroJoinsTheName) {
  struct Case {
    char const* name;
    int revision;
    char const* key;
  } const cases[] = {{"Folder", 1, "Folder/1"}, {"PlainText", 2, "PlainText/2"}, {"Folder", 0, "Folder"},
                     {"Folder", -1, "Folder"},  {"Folder", -7, "Folder"},        {"", 3, "/3"}};
  for (Case const& c : cases) EXPECT_EQ(Factory<Widget>::keyFromName(c.name, c.revision), Str(c.key));
}

TEST(FactoryKeys, SplitAtTheLastSlash) {
  struct Case {
    char const* key;
    char const* name;
    int revision;
  } const cases[] = {{"A/B/2", "A/B", 2},       {"Folder", "Folder", -1}, {"X/abc", "X", 7},
                     {"Folder/1", "Folder", 1}, {"X/", "X", 7},           {"X/2.0", "X", 2}};
  // The split is made at the last slash, so "A/B/2" gives name "A/B". A key with no slash gives
  // revision -1. A tail that does not start with a digit keeps the caller's 7, and "2.0" reads as
  // 2, so only the leading digits count.
  for (Case const& c : cases) {
    Str name;
    int revision = 7;  // a tail that is no number leaves what the caller put here
    Factory<Widget>::nameFromKey(c.key, name, revision);
    EXPECT_EQ(name, Str(c.name)) << c.key;
    EXPECT_EQ(revision, c.revision) << c.key;
  }
}

TEST(FactoryKeys, KindTextsAndShortNames) {
  EXPECT_EQ(Factory<VX::EndPoint>::typeText(), Str("class VX::EndPoint"));
  EXPECT_EQ(Factory<VX::Protocol>::shortKind(), Str("Protocol"));
  EXPECT_EQ(Factory<VX::SchemaType>::shortKind(), Str("SchemaType"));
  EXPECT_EQ(Factory<VX::Validation>::shortKind(), Str("Validation"));
  EXPECT_EQ(Factory<VX::Log>::typeText(), Str("class VX::Log"));
  EXPECT_EQ(Factory<VX::Library>::typeText(), Str("class VX::Library"));
  EXPECT_EQ(Factory<VX::Table>::typeText(), Str("class VX::Table"));
  EXPECT_EQ(Factory<Widget>::shortKind(), Str("Widget"));
}

// A vendor that was never registered has the name "Not Provided" and revision -1. instance() gives
// the same object on every call, and a clone shares it, while create() makes a new object each
// time.
TEST(Vendor, UnregisteredVendorAndClones) {
  GizmoVendor vendor;
  EXPECT_EQ(vendor.name(), Str("Not Provided"));
  EXPECT_EQ(vendor.revision(), -1);
  EXPECT_EQ(thrownMessage([] { Vendor<Widget>().clone(); }), Str("Unsupported operation : clone"));

  vendor.name("Gizmo");
  vendor.revision(3);
  Ptr<Widget> shared = vendor.instance();
  EXPECT_EQ(vendor.instance().get(), shared.get());
  EXPECT_NE(vendor.create().get(), shared.get());
  Ptr<Vendor<Widget>> copy = vendor.clone();
  EXPECT_EQ(copy->name(), Str("Gizmo"));
  EXPECT_EQ(copy->revision(), 3);
  EXPECT_EQ(copy->instance().get(), shared.get());
  EXPECT_EQ(copy->create()->what(), Str("gizmo"));
}

// Registering sets the vendor's own name and revision. A second vendor under "PlainText/2" takes
// the place of the first, while revision 1 is a separate key.
TEST(Factory, RegistrationUnderAKeyReplacesTheEarlierVendor) {
  OpenFactory factory;
  Ptr<Vendor<Widget>> first = VX::makePtr<GizmoVendor>();
  EXPECT_TRUE(factory.internalRegister("PlainText", 2, first).ok());
  EXPECT_EQ(first->name(), Str("PlainText"));
  EXPECT_EQ(first->revision(), 2);
  EXPECT_TRUE(factory.internalRegister("PlainText", 2, VX::makePtr<DoohickeyVendor>()).ok());
  EXPECT_TRUE(factory.internalRegister("PlainText", 1, VX::makePtr<GizmoVendor>()).ok());
  EXPECT_EQ(keysOf(factory), (std::vector<Str>{"PlainText/1", "PlainText/2"}));
  EXPECT_EQ(factory.internalCreateObject("PlainText", 2)->what(), Str("doohickey"));
  EXPECT_EQ(factory.internalCreateObject("PlainText", 1)->what(), Str("gizmo"));
  EXPECT_EQ(first.useCount(), 1u);  // the replaced vendor is no longer held
}

// internalCreateObject makes a new Widget on each call, whereas internalCreateClass keeps
// returning one instance, which is neither of the objects made.
TEST(Factory, ObjectsAreNewButTheSharedInstanceIsOne) {
  OpenFactory factory;
  factory.internalRegister("Folder", 1, VX::makePtr<GizmoVendor>()).ignore();
  Ptr<Widget> a = factory.internalCreateObject("Folder", 1);
  Ptr<Widget> b = factory.internalCreateObject("Folder", 1);
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(a->serial, b->serial);
  Ptr<Widget> c = factory.internalCreateClass("Folder", 1);
  EXPECT_EQ(factory.internalCreateClass("Folder", 1).get(), c.get());
  EXPECT_NE(c.get(), a.get());
}

// An empty name gets its own message, distinct from a miss. A null vendor from notFound yields
// null objects and is not registered, so no keys remain afterwards.
TEST(Factory, MissesAndEmptyNames) {
  OpenFactory factory;
  EXPECT_EQ(thrownMessage([&] { factory.internalCreateObject("Nope", 3); }),
            Str("Entry not found for Nope:revision 3 in Factory<class VX::Widget>"));
  EXPECT_EQ(thrownMessage([&] { factory.internalCreateObject("Nope", -1); }),
            Str("Entry not found for Nope:revision -1 in Factory<class VX::Widget>"));
  EXPECT_EQ(thrownMessage([&] { factory.internalCreateObject("", 1); }),
            Str("Create invoked with empty name in Factory<class VX::Widget>"));
  EXPECT_TRUE(factory.internalCreateObject("Empty", 1).isNull());
  EXPECT_TRUE(factory.internalCreateClass("Empty", 1).isNull());
  EXPECT_TRUE(keysOf(factory).empty());
}

// The vendor found on a miss is renamed to the name that was asked for, but it is stored under the
// revision it already carried, so the key is "Found/5" and not "Found/1".
TEST(Factory, AVendorAnsweredOnAMissIsRegisteredUnderItsOwnRevision) {
  OpenFactory factory;
  Ptr<Vendor<Widget>> vendor = factory.getVendor("Found", 1);
  ASSERT_FALSE(vendor.isNull());
  EXPECT_EQ(vendor->name(), Str("Found"));
  EXPECT_EQ(keysOf(factory), (std::vector<Str>{"Found/5"}));
}

// Clearing with revision -1 removes only the bare key "Folder" and leaves "Folder/1".
// Deregistering a key that is absent still reports ok. Clearing with an empty name removes every
// key, whatever the revision.
TEST(Factory, ClearingAndDeregistering) {
  OpenFactory factory;
  factory.internalRegister("Folder", 1, VX::makePtr<GizmoVendor>()).ignore();
  factory.internalRegister("Folder", -1, VX::makePtr<GizmoVendor>()).ignore();
  factory.internalRegister("Other", -1, VX::makePtr<GizmoVendor>()).ignore();
  factory.internalClear("Folder", -1);
  EXPECT_EQ(keysOf(factory), (std::vector<Str>{"Folder/1", "Other"}));
  EXPECT_TRUE(factory.internalDeRegister("Missing", 4).ok());
  EXPECT_TRUE(factory.internalDeRegister("Folder", 1).ok());
  EXPECT_EQ(keysOf(factory), (std::vector<Str>{"Other"}));
  factory.internalClear("", 9);
  EXPECT_TRUE(keysOf(factory).empty());
}

// Copy construction yields a valid but empty registry. Assignment copies the entries, and the
// vendors in them are shared, so both registries give back one and the same instance.
TEST(Factory, CopyIsEmptyAssignmentSharesTheVendors) {
  OpenFactory factory;
  Ptr<Vendor<Widget>> vendor = VX::makePtr<GizmoVendor>();
  factory.internalRegister("Folder", 1, vendor).ignore();
  Factory<Widget> copy(factory);
  EXPECT_TRUE(copy.isValid());
  EXPECT_TRUE(keysOf(copy).empty());
  copy = factory;
  EXPECT_EQ(keysOf(copy), (std::vector<Str>{"Folder/1"}));
  EXPECT_EQ(copy.internalCreateClass("Folder", 1).get(), factory.internalCreateClass("Folder", 1).get());
}

// The singleton lives for the whole test process, so it is emptied first so that the key list
// holds only what this test registers.
TEST(Factory, StaticFacadeReachesTheOneRegistry) {
  Factory<Widget>::clear("", -1);
  EXPECT_TRUE(Factory<Widget>::registerVendor("Gizmo", 1, VX::makePtr<GizmoVendor>()).ok());
  EXPECT_EQ(Factory<Widget>::create("Gizmo", 1)->what(), Str("gizmo"));
  std::vector<Str> keys;
  EXPECT_TRUE(Factory<Widget>::list(keys).ok());
  EXPECT_EQ(keys, (std::vector<Str>{"Gizmo/1"}));
  Factory<Widget>::clear("Gizmo", 1);
  keys.clear();
  Factory<Widget>::list(keys).ignore();
  EXPECT_TRUE(keys.empty());
}

namespace {

// Registered in the singleton; when the registry releases it, it tries the facade again.
class ReentrantVendor : public GizmoVendor {
public:
  // This runs while the registry lets go of its vendors. Any create must come back null and any
  // registration must still report ok; otherwise exit code 3 fails the death test.
  ~ReentrantVendor() override {
    bool quiet = Factory<Widget>::create("Gizmo", 1).isNull() &&
                 Factory<Widget>::registerVendor("Late", 1, VX::makePtr<GizmoVendor>()).ok();
    if (!quiet) std::_Exit(3);
  }
};

void afterTheRegistryIsGone() {
  std::vector<Str> keys;
  // By now the registry has been destroyed, so every call must answer empty or ok. std::_Exit then
  // ends the process with no further destructors or handlers, giving 0 or 4.
  bool quiet = Factory<Widget>::create("Gizmo", 1).isNull() && Factory<Widget>::list(keys).ok() && keys.empty() &&
               Factory<Widget>::registerVendor("Later", 1, VX::makePtr<GizmoVendor>()).ok();
  Factory<Widget>::clear("", -1);
  std::_Exit(quiet ? 0 : 4);
}

}  // namespace

// The exit codes show where a run went wrong. 2 means the first create failed, 3 means the
// vendor's destructor saw a live registry, and 4 means the handler saw one. 1 means std::exit went
// all the way through without the handler ending the process.
TEST(FactoryDeathTest, DestroyedSingletonAnswersEmptyAndTouchesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, in which the registry is made below
  EXPECT_EXIT(
      {
        std::atexit(afterTheRegistryIsGone);  // runs after the registry made later is destroyed
        Factory<Widget>::registerVendor("Gizmo", 1, VX::makePtr<ReentrantVendor>()).ignore();
        if (Factory<Widget>::create("Gizmo", 1).isNull()) std::_Exit(2);
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}
