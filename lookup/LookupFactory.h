#pragma once
// The registry of lookup tables: read-only tables that a library or the user registers by name and any part
// of the process asks for by that name. A vendor registered by another library is that library's code: it
// must deregister before that library unloads, since this library outlives it.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace LK {

class VX_EXPORT LookupFactory : public VX::Factory<VX::Table> {
public:
  LookupFactory();
  ~LookupFactory() override;

  // Replaces any vendor under the same key; an empty vendor pointer throws the standard "Empty Pointer".
  static VX::Status registerVendor(VX::Str const& name, int revision, VX::Ptr<VX::Vendor<VX::Table>> vendor);
  static VX::Status deRegisterVendor(VX::Str const& name, int revision);
  // A table from the vendor registered under name (revision -1); second is not read.
  static VX::Ptr<VX::Table> create(VX::Str const& name, VX::Str const& second);
  // A new table whose index "Types" holds the registered names, in key order.
  static VX::Ptr<VX::Table> list();

  // The registry, or null once its destruction has begun.
  static LookupFactory* instance();
};

}  // namespace LK
