#pragma once
// Protocol: how a table is encoded on a sink. The base of every protocol plug-in; the end points call
// these slots to write and read a table, to learn the protocol's properties and to get a listing query.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "stream/DravelQuery.h"
#include "stream/Sink.h"
#include "table/LibraryBase.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT Protocol : public LibraryBase {
public:
  explicit Protocol(int interfaceId = 1);
  Protocol(Protocol const& other);
  Protocol& operator=(Protocol const& other);
  ~Protocol() override;

  virtual Status setAttributes(Ptr<Table> attributes);
  // Write side: encodes the table, with the persistence attributes merged into its own, onto the sink.
  virtual Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const;
  // Read side: decodes a table from the sink into result; the flag's meaning is the protocol's.
  virtual Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& result, bool flag) const;
  // Its "EndPoints" entry (item 1, a table) lists under "EndPoint" the end points it can write for.
  virtual Status properties(Ptr<Table>& result) const;
  // The file suffix for an object type: "edt" for exactly "Editions", else "tbl".
  virtual Str getType(Str const& objectType) const;
  virtual Ptr<DravelQuery> getQuery(Ptr<Sink>& sink, Str const& arena) const;
};

}  // namespace VX
