// A protocol plug-in for the tests: writes tables and their persistence attributes in the probe line form.
#include <sstream>

#include "TableText.h"
#include "include/LibraryFactory.h"
#include "stream/Protocol.h"

using namespace VX;

namespace {

class ProbeProtocol : public Protocol {
public:
  // The name comes from PROBE_PROTOCOL_NAME, which the registration also uses.
  ProbeProtocol() : Protocol(1) { name(Str(PROBE_PROTOCOL_NAME)); }

  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const override {
    // Stores the persistence table as an attribute of the caller's table, so the attributes
    // written next carry it and a load gets it back with them.
    table->setAttribute(Str("Persistence"), Cell(persistence)).ignore();
    std::string text;
    // Writes two blocks, the table and then its attributes table; getProtocolStream reads them
    // back in that order.
    probe::writeTable(text, *table);
    probe::writeTable(text, *table->getAttributes());
    return sink->write(Str(text), false);
  }

  Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& result, bool) const override {
    std::istream* in = nullptr;
    Status status = sink->read(in);
    if (!status.ok()) return status;
    Ptr<Table> table = probe::readTable(*in);
    Ptr<Table> attributes = probe::readTable(*in);
    // Both blocks must parse: a text with only one of them, or none, is rejected rather than half
    // loaded.
    if (table.isNull() || attributes.isNull()) return Status(Str("Probe: not a probe table"), Status::error, -1);
    table->setAttributes(attributes);
    result = table;
    return Status();
  }

  Status properties(Ptr<Table>& result) const override {
    result = makePtr<Table>(Str("Properties"));
    Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
    // PROBE_PROTOCOL_ENDPOINTS is split on whitespace, and each name becomes one EndPoint item of
    // the EndPoints table.
    std::istringstream names(PROBE_PROTOCOL_ENDPOINTS);
    for (std::string name; names >> name;) endPoints->at(Str("EndPoint"), npos) = Cell(Str(name));
    result->at(Str("EndPoints"), 1) = Cell(endPoints);
    return Status();
  }
};

class ProbeProtocolRegistration : public Registration {
public:
  // As with the end point, construction and destruction of the static object below tie
  // registration to the library's load and unload.
  ProbeProtocolRegistration() { registerVendor().ignore(); }
  ~ProbeProtocolRegistration() override { LibraryFactory<Protocol>::unregisterVendor(name(), 1).ignore(); }
  Str type() override { return Str("Protocol"); }
  Str name() override { return Str(PROBE_PROTOCOL_NAME); }
  Status registerVendor() {
    Ptr<Vendor<Protocol>> vendor(makePtr<DerivedVendor<Protocol, ProbeProtocol>>());
    return LibraryFactory<Protocol>::registerVendor(name(), 1, Str("2026/01/02 03:04:05"), vendor);
  }
};

ProbeProtocolRegistration registration;

}  // namespace
