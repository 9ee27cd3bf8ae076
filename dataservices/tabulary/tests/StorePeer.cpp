// A module of its own that reaches the "xl" store: it adds a table it made, and reports what it finds.
#include "dataservices/tabulary/StoreFactory.h"
#include "include/Export.h"

extern "C" VX_EXPORT void peerAdd(char const* key, char const* tableName) {
  StoreFactory::get("xl")->add(key, VX::makePtr<VX::Table>(VX::Str(tableName))).ignore();
}

// The name of the table under key, or "" when there is none.
extern "C" VX_EXPORT char const* peerFind(char const* key) {
  static VX::Str found;
  VX::Ptr<VX::Table> table;
  found = StoreFactory::get("xl")->find(key, table).ok() ? table->name() : VX::Str();
  return found.data();
}
