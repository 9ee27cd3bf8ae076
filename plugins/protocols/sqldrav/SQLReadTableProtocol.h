#pragma once
// The single-table relational encoding, read side: a table is the result of the select that the SQL sink
// builds from the object's name and the category filter. The protocol serves only the ODBC end point.
#include "base/Status.h"
#include "base/Str.h"
#include "stream/Protocol.h"
#include "table/Ptr.h"

namespace VX {

class SQLReadTableProtocol : public Protocol {
public:
  SQLReadTableProtocol();
  SQLReadTableProtocol(SQLReadTableProtocol const&) = default;
  SQLReadTableProtocol& operator=(SQLReadTableProtocol const&) = default;
  ~SQLReadTableProtocol() override;

  static const Str ProtocolName;  // "SQLReadTable"
  static const Str Delimiter;     // "'"
  static const Str Quotes;        // "\""

  // Selects the object's rows through the sink into data (a new "SQLReadTable" when empty); an Except thrown
  // by the sink becomes the returned status.
  Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const& attributes, Ptr<Table>& data, bool flag) const override;
  // Appends the table "EndPoints" naming "Odbc" to result (a new "Protocol Properties" when empty).
  Status properties(Ptr<Table>& result) const override;
  Str getType(Str const& objectType) const override;
  Ptr<DravelQuery> getQuery(Ptr<Sink>& sink, Str const& arena) const override;
};

}  // namespace VX
