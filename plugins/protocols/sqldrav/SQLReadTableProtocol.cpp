/*
 * Reads an object's rows through whatever sink it is given, announces the Odbc end point in its
 * properties, and hands out SQLQuery listings over the caller's sink and arena. getType names
 * SQLFlat for every object type, so writes go through the flat protocol.
 */
#include "plugins/protocols/sqldrav/SQLReadTableProtocol.h"

#include "plugins/protocols/sqldrav/SQLQuery.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

const Str SQLReadTableProtocol::ProtocolName("SQLReadTable");
const Str SQLReadTableProtocol::Delimiter("'");
const Str SQLReadTableProtocol::Quotes("\"");

SQLReadTableProtocol::SQLReadTableProtocol() : Protocol(1) { name(ProtocolName); }
SQLReadTableProtocol::~SQLReadTableProtocol() = default;

Status SQLReadTableProtocol::getProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& data, bool) const {
  if (data.isNull()) data = makePtr<Table>(Str("SQLReadTable"));
  try {
    // reset's status is ignored; the sink's read then selects by its own genre, name and category
    // filter, so those must be set beforehand.
    sink->reset().ignore();
    return sink->read(data);
  } catch (Except const& e) {
    return Status(e.report);
  }
}

Status SQLReadTableProtocol::properties(Ptr<Table>& result) const {
  if (result.isNull()) result = makePtr<Table>(Str("Protocol Properties"));
  Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
  endPoints->at(Str("EndPoint"), 1, Cell(Str("Odbc")));
  result->at(Str("EndPoints"), npos) = Cell(endPoints);
  return Status();
}

Str SQLReadTableProtocol::getType(Str const&) const { return Str("SQLFlat"); }

Ptr<DravelQuery> SQLReadTableProtocol::getQuery(Ptr<Sink>& sink, Str const& arena) const {
  return Ptr<DravelQuery>(makePtr<SQLQuery>(sink, arena));
}

}  // namespace VX
