/*
 * Exercises the lookup registry through its static calls alone: creating by name, replacing a
 * vendor, listing and deregistering, then misses on unknown names and the refusal of an empty
 * vendor. The helper vendor names each table after its label so a test can tell which vendor built
 * it, and registered() reads the names back out of list().
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "lookup/LookupFactory.h"

using LK::LookupFactory;
using VX::Ptr;
using VX::Str;
using VX::Table;

namespace {

// Makes a fresh table named after what it was built with, as a library's creator vendor does.
class NamedTableVendor : public VX::Vendor<Table> {
public:
  explicit NamedTableVendor(char const* label) : label(label) {}
  Ptr<Table> create() override { return VX::makePtr<Table>(Str(label)); }
  char const* label;
};

std::vector<Str> registered() {
  Ptr<Table> types = LookupFactory::list();
  std::vector<Str> names;
  Table const& table = *types;
  // Row 0 of "Types" is the placeholder list() always writes, so names are read from row 1 on.
  for (std::size_t item = 1; item < table.items(VX::npos); ++item) {
    Str name;
    table.at(Str("Types"), item).get(name).ignore();
    names.push_back(name);
  }
  return names;
}

// Yields the message of the VX::Except the call throws; if nothing is thrown it records a failure
// and yields an empty Str.
Str thrownMessage(auto&& call) {
  try {
    call();
  } catch (VX::Except const& e) {
    return e.report.message(false);
  }
  ADD_FAILURE() << "no Except thrown";
  return Str();
}

}  // namespace

TEST(LookupFactory, RegisteredTablesAreCreatedByName) {
  EXPECT_TRUE(LookupFactory::registerVendor("ObjectTypes", -1, VX::makePtr<NamedTableVendor>("first")).ok());
  Ptr<Table> a = LookupFactory::create("ObjectTypes", "");
  Ptr<Table> b = LookupFactory::create("ObjectTypes", "ignored");
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->name(), Str("first"));
  // Each create asks the vendor again, so two calls give two distinct tables.
  EXPECT_NE(a.get(), b.get());
  // Re-registering replaces the vendor; the name is listed once.
  EXPECT_TRUE(LookupFactory::registerVendor("ObjectTypes", -1, VX::makePtr<NamedTableVendor>("second")).ok());
  EXPECT_EQ(LookupFactory::create("ObjectTypes", "")->name(), Str("second"));
  EXPECT_TRUE(LookupFactory::registerVendor("Currencies", -1, VX::makePtr<NamedTableVendor>("ccy")).ok());
  // Listed in key order, so Currencies comes first though it was registered second.
  EXPECT_EQ(registered(), (std::vector<Str>{"Currencies", "ObjectTypes"}));
  EXPECT_TRUE(LookupFactory::deRegisterVendor("Currencies", -1).ok());
  EXPECT_TRUE(LookupFactory::deRegisterVendor("ObjectTypes", -1).ok());
  EXPECT_TRUE(registered().empty());
}

TEST(LookupFactory, RefusalsAndMisses) {
  // Deregistering an unknown name still reports ok.
  EXPECT_TRUE(LookupFactory::deRegisterVendor("Unknown", -1).ok());
  EXPECT_EQ(thrownMessage([] { LookupFactory::create("Unknown", ""); }),
            Str("Entry not found for Unknown:revision -1 in Factory<class VX::Table>"));
  bool standard = false, except = false;
  try {
    LookupFactory::registerVendor("Empty", -1, Ptr<VX::Vendor<Table>>()).ignore();
  } catch (VX::Except const&) {
    except = true;
  } catch (std::exception const& e) {
    standard = std::string(e.what()) == "Empty Pointer";
  }
  EXPECT_TRUE(standard);
  EXPECT_FALSE(except);
  Ptr<Table> types = LookupFactory::list();
  EXPECT_EQ(types->indices(), 1u);  // the "Types" index is there even when empty
  EXPECT_EQ(static_cast<Table const&>(*types).at(Str("Types"), 0).isA(), VX::StringCell);
}
