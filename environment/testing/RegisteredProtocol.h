#pragma once
// For tests that save through a protocol of their own: the protocol registered in the process, and the
// environment's protocol location pointed at an empty folder, so that no protocol plug-in of the build loads.
#include <string>

#include "environment/Environment.h"
#include "include/LibraryFactory.h"
#include "table/Table.h"

namespace VX::testing {

// Registers ProtocolType as the protocol "Fake", revision 1.
template <class ProtocolType>
void registerFakeProtocol() {
  LibraryFactory<Protocol>::registerVendor(Str("Fake"), 1, Str("2024/01/01 00:00:00"),
                                           Ptr<Vendor<Protocol>>(makePtr<DerivedVendor<Protocol, ProtocolType>>()))
      .ignore();
}

// Protocol plug-ins are looked for in emptyFolder only, until restorePluginLocations.
inline void onlyRegisteredProtocols(std::string const& emptyFolder) {
  Ptr<Table> locations = makePtr<Table>(Str("Locations"));
  locations->at(Str("Type"), 1) = Cell("Protocol");
  locations->at(Str("Name"), 1) = Cell("");
  locations->at(Str("Revision"), 1) = Cell("");
  locations->at(Str("Location"), 1) = Cell(Str(emptyFolder));
  Environment::setLoadLibraryLocation(Ptr<Table const>(locations)).ignore();
}

inline void restorePluginLocations() { Environment::setLoadLibraryLocation(Ptr<Table const>()).ignore(); }

}  // namespace VX::testing
