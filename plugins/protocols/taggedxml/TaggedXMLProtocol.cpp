#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"

#include <exception>

#include "plugins/protocols/taggedxml/TaggedXMLRegistration.h"
#include "stream/Protocol.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

// The constants come before the registration object below: its name() returns ProtocolName, and both are
// built in this order while the plug-in loads.
const Str TaggedXMLProtocol::ProtocolName("TaggedXML");
const Str TaggedXMLProtocol::RevisionText("1");
const Str TaggedXMLProtocol::RootStart("<Dravel");
const Str TaggedXMLProtocol::RootEnd("</Dravel>");
const Str TaggedXMLProtocol::ProtocolAttribute("Protocol");
const Str TaggedXMLProtocol::RevisionAttribute("Revision");
const Str TaggedXMLProtocol::CopyrightAttribute("Copyright");
// One word without double quotes or '>': the root tag's reader splits it at blanks.
const Str TaggedXMLProtocol::Banner("(c)2020-Morvane-Software");
const Str TaggedXMLProtocol::TableElement("Table");
const Str TaggedXMLProtocol::TableEnd("/Table");
const Str TaggedXMLProtocol::AttributesElement("Attributes");
const Str TaggedXMLProtocol::AttributesEnd("/Attributes");
const Str TaggedXMLProtocol::EmptyKeyPrefix("__Empty");

TaggedXMLProtocol::TaggedXMLProtocol() { name(ProtocolName); }
TaggedXMLProtocol::TaggedXMLProtocol(TaggedXMLProtocol const& other) = default;
TaggedXMLProtocol& TaggedXMLProtocol::operator=(TaggedXMLProtocol const& other) = default;
TaggedXMLProtocol::~TaggedXMLProtocol() = default;

Status TaggedXMLProtocol::properties(Ptr<Table>& properties) const {
  if (properties.isNull()) properties = makePtr<Table>(Str("Protocol Properties"));
  Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
  endPoints->at(Str("EndPoint"), npos) = Cell(Str("Folder"));
  properties->at(Str("EndPoints"), npos) = Cell(endPoints);
  return Status();
}

TaggedXMLProtocolRegistration::TaggedXMLProtocolRegistration() {
  // A library load must not fail on a registration: the loader reports a plug-in that did not register.
  try {
    registerVendor();
  } catch (std::exception const&) {
  }
}

TaggedXMLProtocolRegistration::~TaggedXMLProtocolRegistration() {
  try {
    LibraryFactory<Protocol>::unregisterVendor(name(), TaggedXMLProtocol::Revision);
  } catch (std::exception const&) {
  }
}

TaggedXMLProtocolRegistration& TaggedXMLProtocolRegistration::operator=(TaggedXMLProtocolRegistration const&) {
  return *this;
}

Str TaggedXMLProtocolRegistration::type() { return Str("Protocol"); }
Str TaggedXMLProtocolRegistration::name() { return TaggedXMLProtocol::ProtocolName; }

Status TaggedXMLProtocolRegistration::registerVendor() {
  Ptr<Vendor<Protocol>> vendor(makePtr<DerivedVendor<Protocol, TaggedXMLProtocol>>());
  return LibraryFactory<Protocol>::registerVendor(name(), TaggedXMLProtocol::Revision, Str(BuildStamp), vendor);
}

namespace {
TaggedXMLProtocolRegistration registration;
}  // namespace

}  // namespace VX
