#pragma once
// The add-in's vendor of lookup classes: a class is one table, registered with the lookup factory under the
// class name. The vendor is the add-in's code, so every class registered through registerClass is withdrawn
// from the factory when the add-in unloads (the factory lives on in its own library).
#include "base/Status.h"
#include "base/Str.h"
#include "include/Factory.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace LK {

class TableVendor : public VX::Vendor<VX::Table> {
public:
  // Keeps a deep copy of table; throws the copy's Except for a table that contains itself.
  explicit TableVendor(VX::Ptr<VX::Table const> const& table);
  ~TableVendor() override;

  // The kept table itself, shared, on every call.
  VX::Ptr<VX::Table> create() override;
  // A new vendor over the kept table, so holding a further deep copy.
  VX::Ptr<VX::Vendor<VX::Table>> clone() override;

  // Replaces the class's vendor by a new one over classTable (revision -1); the registration's Status. The
  // class is withdrawn again when the add-in unloads.
  static VX::Status registerClass(VX::Str const& className, VX::Ptr<VX::Table const> const& classTable);

private:
  VX::Ptr<VX::Table> m_table;
};

}  // namespace LK
