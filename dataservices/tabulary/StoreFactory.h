#pragma once
// The named, process-wide stores of tables. Every caller asking for one name shares one store, made empty on the
// first request and kept until the process ends.
#include "base/Str.h"
#include "include/Export.h"
#include "include/Factory.h"
#include "include/Store.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace VX {

using TableStore = Store<Str, Ptr<Table>>;

template <>
struct FactoryKind<TableStore> {
  static constexpr char const* typeText = "class VX::Store";
};

}  // namespace VX

VX_FACTORY_SINGLETON_DECLARE(VX::TableStore)

class VX_EXPORT StoreFactory : public VX::Factory<VX::TableStore> {
public:
  StoreFactory();
  StoreFactory(StoreFactory const&) = delete;
  StoreFactory& operator=(StoreFactory const&) = delete;
  ~StoreFactory() override;

  // The store of that name, shared by every caller; empty once the registry is gone (process exit).
  static VX::Ptr<VX::TableStore> get(VX::Str const& name);

protected:
  // Any name: a new default vendor whose one store is made on first use.
  VX::Ptr<VX::Vendor<VX::TableStore>> notFound(VX::Str const& name, int revision) override;
  // The registry; valid only while registry() answers it.
  static StoreFactory& instance();
  // The registry, or null once its destruction has begun.
  static StoreFactory* registry();

  friend class VX::Factory<VX::TableStore>;
};
