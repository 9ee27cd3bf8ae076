/*
 * Defines the tagged-XML format's texts, names the protocol, reports its properties and registers
 * it as a Protocol plugin.
 */
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"

#include "include/LibraryFactory.h"
#include "stream/Protocol.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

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

// The protocol is known by ProtocolName, the same text it is registered under.
TaggedXMLProtocol::TaggedXMLProtocol() { name(ProtocolName); }
TaggedXMLProtocol::TaggedXMLProtocol(TaggedXMLProtocol const& other) = default;
TaggedXMLProtocol& TaggedXMLProtocol::operator=(TaggedXMLProtocol const& other) = default;
TaggedXMLProtocol::~TaggedXMLProtocol() = default;

Status TaggedXMLProtocol::properties(Ptr<Table>& properties) const {
  // A null pointer gets a fresh table; a table the caller passes keeps its entries and gains the
  // end points under "EndPoints".
  if (properties.isNull()) properties = makePtr<Table>(Str("Protocol Properties"));
  Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
  endPoints->at(Str("EndPoint"), npos) = Cell(Str("Folder"));
  properties->at(Str("EndPoints"), npos) = Cell(endPoints);
  return Status();
}

namespace {
// Constructed during static initialization, it registers the class as a Protocol under "TaggedXML"
// with Revision.
PluginRegistration<Protocol, TaggedXMLProtocol> registration("TaggedXML", TaggedXMLProtocol::Revision,
                                                             "2020/11/18 19:32:42");
}  // namespace

}  // namespace VX
