// The EndPoint base: defaults, refusals and the protocol choice.
#include "stream/EndPoint.h"

#include "base/Report.h"
#include "environment/Logs.h"
#include "include/LibraryFactory.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

EndPoint::EndPoint(int interfaceId) : LibraryBase(interfaceId) {}
EndPoint::EndPoint(Str const& root, int interfaceId) : LibraryBase(interfaceId), m_root(root) {}
EndPoint::EndPoint(EndPoint const& other) = default;
EndPoint& EndPoint::operator=(EndPoint const& other) = default;
EndPoint::~EndPoint() = default;

// Each operation a derived end point does not override answers an error status instead of
// throwing, so a caller can ask any end point and test the status.
Status EndPoint::checkArena() { return Status::makeError("Arena not accessible"); }
Status EndPoint::open(bool) { return Status::makeError("Open Not Supported"); }
Status EndPoint::close() const { return Status::makeError("Close Not Supported"); }
Status EndPoint::save(Ptr<Table>&, Ptr<Table>&, Str const&) const { return Status::makeError("Save Not Supported"); }
Status EndPoint::load(Ptr<Table>&, Ptr<Table>&, Str const&) const { return Status::makeError("Load Not Supported"); }
Status EndPoint::getGenres(Ptr<Table>&) const { return Status::makeError("EndPoint::getGenres - Not implemented"); }
Status EndPoint::getCategories(Str const&, std::vector<Str> const&, std::vector<Str> const&, Ptr<Table>&,
                               Str const&) const {
  return Status::makeError("EndPoint::getCategories - Not implemented");
}
Status EndPoint::getObjects(Ptr<Table const> const&, Str const&, Ptr<Table>&, Str const&) const {
  return Status::makeError("EndPoint::getObjects - Not implemented");
}
Status EndPoint::getEditions(Ptr<Table const> const&, Str const&, Ptr<Table>&) const {
  return Status::makeError("EndPoint::getEditions - Not implemented");
}
Status EndPoint::canValidate(Ptr<Table>&, Ptr<Table>&, Str&, Str&, Str&, int&) {
  return Status::makeError("Not implemented");
}
Status EndPoint::getUsers(Str const&, Str const&, Str const&, Ptr<Table>&) {
  return Status::makeError("getUsers not implemented");
}
Status EndPoint::setUserRole(Str const&, Str const&, Str const&, Str const&, Str const&, Str const&) {
  return Status::makeError("setUser not implemented");
}
Status EndPoint::getLatestEdition(Str const&, Str const&, Ptr<Protocol>, int&) const {
  return Status::makeError("getLatestEdition not implemented");
}
Str EndPoint::genreAttributesLocation() const { return Str(); }

// Always succeeds: neither path is checked here.
Status EndPoint::setRoot(Str const& arena, Str const& root) {
  m_root = root;
  m_arena = arena;
  return Status();
}

Status EndPoint::registerProtocol(Str const& name, int revision, Str const& buildDate, Ptr<Vendor<Protocol>> vendor) {
  // Once registered with the protocol factory, later create calls find the vendor by name and
  // revision.
  return LibraryFactory<Protocol>::registerVendor(name, revision, buildDate, vendor);
}

Status EndPoint::protocols(Ptr<Table>& result) const {
  // A table the caller passes in is appended to; only a null one is replaced by a new "Protocol
  // Classes" table.
  if (result.isNull()) result = makePtr<Table>(Str("Protocol Classes"));
  Ptr<Table> listing;
  // A failed enumeration is not an error: with no listing the result stays as it was and the
  // status is OK.
  LibraryFactory<Protocol>::enumerate(Str("Protocol"), Str(), listing).ignore();
  if (listing.isNull()) return Status();

  Table const& files = *listing;
  Str const kind("Protocol");
  for (std::size_t i = 1; i < files.items(npos); ++i) {
    try {
      Str file;
      files.at(Str("File"), i).get(file, 0).ignore();
      int version = -1;
      // A Version cell that is not a number leaves -1, which is passed to create as it is.
      if (!files.at(Str("Version"), i).get(version).ok()) version = -1;
      // The last kind.size() characters are cut off without checking what they are:
      // "TaggedXMLProtocol" (17 characters) minus 8 gives "TaggedXML"; a file name shorter than 8
      // characters gives an empty name.
      Str name = file.size() >= kind.size() ? Str(file.str().substr(0, file.size() - kind.size())) : Str();
      // Creating it loads its plug-in: asking for the protocols loads every protocol plug-in present.
      Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(name, version);
      if (protocol.isNull()) continue;
      Ptr<Table> properties;
      protocol->properties(properties).ignore();
      if (properties.isNull()) continue;
      Ptr<Table> endPoints;
      // A protocol whose properties carry no "EndPoints" table is skipped, not refused.
      if (!properties->get(Str("EndPoints"), 1).get(endPoints).ok() || endPoints.isNull()) continue;
      Table const& names = *endPoints;
      for (std::size_t j = 1; j < names.items(npos); ++j) {
        Str endPoint;
        names.at(Str("EndPoint"), j).get(endPoint, 0).ignore();
        if (endPoint == LibraryBase::name()) result->at(Str("Protocols"), npos) = Cell(protocol->name());
      }
    } catch (Except const& e) {
      // One protocol that cannot be loaded or asked must not hide the others.
      Status note;
      // Logged under an OK status at level 5, so one failing plug-in neither stops the loop nor
      // turns the overall result into an error.
      note.set(e.report.text, Status::OK, -1);
      Logs::send(Str("VX"), Report(note, Str("endpoint"), __LINE__), 5).ignore();
    }
  }
  return Status();
}

Status EndPoint::isValidProtocol(Str const& protocol, int) const {
  Ptr<Table> available;
  // Each check builds the full listing again, loading every protocol plug-in present.
  Status listed = protocols(available);
  if (!listed.ok()) return listed;
  Status result;
  // The status starts out carrying the refusal; the first matching name clears it, which also ends
  // the loop.
  result << "Protocol " << protocol << " not supported by EndPoint " << LibraryBase::name();
  Table const& table = *available;
  for (std::size_t i = 1; i < table.items(npos) && !result.ok(); ++i) {
    Str name;
    table.at(Str("Protocols"), i).get(name, 0).ignore();
    if (name.compare(protocol, false) == 0) result.clear();
  }
  return result;
}

Status EndPoint::setWriteProtocol(Str const& protocol, int revision) {
  Status result = isValidProtocol(protocol, revision);
  if (!result.ok()) return result;
  // create's result is stored as it comes, null included, and the status stays OK.
  m_writeProtocol = LibraryFactory<Protocol>::create(protocol, revision);
  return Status();
}

Status EndPoint::getAttributes(Ptr<Table>& attributes) const {
  // A fresh classes table on each call; the item below is added even when the listing failed, and
  // that failure is what is returned.
  Ptr<Table> classes = makePtr<Table>(Str("Protocol Classes"));
  Status result = protocols(classes);
  if (attributes.isNull()) attributes = makePtr<Table>(Str("Arena Properties"));
  // The growing form: a new entry, or one more item on each call.
  attributes->at(Str("Protocol Classes"), npos) = Cell(classes);
  return result;
}

Status EndPoint::getReadProtocol(Ptr<Sink>&, Ptr<Protocol const>& protocol) const {
  // The sink is not looked at: every read uses the write protocol, which is null until
  // setWriteProtocol succeeds.
  protocol = m_writeProtocol;
  return Status();
}

Status EndPoint::getProtocol(Str const& name, int revision, Ptr<Protocol const>& protocol) const {
  // No check: a name the factory cannot create leaves protocol null with an OK status.
  protocol = LibraryFactory<Protocol>::create(name, revision);
  return Status();
}

}  // namespace VX
