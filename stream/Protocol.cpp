/*
 * Default bodies for the Protocol base. The attribute and write slots succeed without doing
 * anything, while the read, properties and user slots report errors. The query slot gives a null
 * pointer. A plug-in therefore overrides only what it supports.
 */
#include "stream/Protocol.h"

#include "table/Table.h"

namespace VX {

Protocol::Protocol(int interfaceId) : LibraryBase(interfaceId) {}
Protocol::Protocol(Protocol const& other) = default;
Protocol& Protocol::operator=(Protocol const& other) = default;
Protocol::~Protocol() = default;

Status Protocol::setAttributes(Ptr<Table>) { return Status(); }

Status Protocol::setProtocolStream(Ptr<Sink>, Ptr<Table> const&, Ptr<Table>&) const { return Status(); }

Status Protocol::getProtocolStream(Ptr<Sink>, Ptr<Table> const&, Ptr<Table>&, bool) const {
  return Status::makeError(Str("Protocol::getProtocolStream - not overridden"));
}

Status Protocol::properties(Ptr<Table>&) const { return Status::makeError(Str("Not implemented")); }

// The comparison is exact: "Editions" gives "edt", but "editions" or "Dravels" gives "tbl".
Str Protocol::getType(Str const& objectType) const { return objectType == Str("Editions") ? Str("edt") : Str("tbl"); }

// The null pointer tells callers that this protocol offers no listing query.
Ptr<DravelQuery> Protocol::getQuery(Ptr<Sink>&, Str const&) const { return Ptr<DravelQuery>(); }

DravelQuery::~DravelQuery() = default;

Status DravelQuery::getUsers(Str const&, Str const&, Str const&, Ptr<Table>&) {
  return Status::makeError(Str("Security model not implemented"));
}

Status DravelQuery::setUser(Str const&, Str const&, Str const&, Str const&, Str const&, Str const&) {
  return Status::makeError(Str("Security model not implemented"));
}

}  // namespace VX
