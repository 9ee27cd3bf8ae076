#include "interfaces/xlgrid/TableVendor.h"

#include <set>

#include "lookup/LookupFactory.h"
#include "table/TableCopy.h"

namespace LK {

namespace {

// The classes this add-in registered; each is deregistered when the add-in unloads, while the vendor's code is
// still there. (At process exit the factory may be gone first: deregistering then does nothing.)
class AddinClasses {
public:
  AddinClasses() = default;
  AddinClasses(AddinClasses const&) = delete;
  AddinClasses& operator=(AddinClasses const&) = delete;
  ~AddinClasses() {
    for (VX::Str const& name : m_names) {
      try {
        LookupFactory::deRegisterVendor(name, -1).ignore();  // nothing to report to at unload
      } catch (...) {
      }
    }
  }
  void add(VX::Str const& name) { m_names.insert(name); }

private:
  std::set<VX::Str> m_names;
};

AddinClasses addinClasses;

}  // namespace

TableVendor::TableVendor(VX::Ptr<VX::Table const> const& table) : m_table(VX::deepCopy(*table)) {}

TableVendor::~TableVendor() = default;

VX::Ptr<VX::Table> TableVendor::create() { return m_table; }

VX::Ptr<VX::Vendor<VX::Table>> TableVendor::clone() {
  return VX::Ptr<VX::Vendor<VX::Table>>(VX::makePtr<TableVendor>(VX::Ptr<VX::Table const>(m_table)));
}

VX::Status TableVendor::registerClass(VX::Str const& className, VX::Ptr<VX::Table const> const& classTable) {
  VX::Ptr<VX::Vendor<VX::Table>> vendor(VX::makePtr<TableVendor>(classTable));
  LookupFactory::deRegisterVendor(className, -1).ignore();  // a class not registered yet is no failure
  addinClasses.add(className);
  return LookupFactory::registerVendor(className, -1, vendor);
}

}  // namespace LK
