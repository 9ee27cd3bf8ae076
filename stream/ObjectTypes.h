#pragma once
// The object-type reference table, offered through the lookup factory under "ObjectTypes" so callers can
// list the valid object types.
#include "include/Export.h"
#include "include/Factory.h"
#include "table/Ptr.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace VX {

class VX_EXPORT EndPointStaticCreator {
public:
  // A new table "EndPoint Static" whose "Type" holds Dravels, CSV, Attributes and Editions.
  Ptr<Table> create();
};

// A lookup vendor that builds its table on demand; each create() answers a deep copy.
template <class T>
class TableCreatorVendor : public Vendor<Table> {
public:
  Ptr<Table> create() override {
    T creator;
    Ptr<Table> made = creator.create();
    return made.isNull() ? made : deepCopy(*made);
  }
};

}  // namespace VX
