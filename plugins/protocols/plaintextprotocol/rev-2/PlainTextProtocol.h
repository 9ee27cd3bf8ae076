#pragma once
// The plain-text protocol, revision 2: the system's default encoding of a table, its attribute table and
// its nested tables as a line-oriented text file.
#include <istream>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "stream/Protocol.h"
#include "stream/Sink.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT PlainTextProtocol : public Protocol {
public:
  PlainTextProtocol();
  PlainTextProtocol(PlainTextProtocol const& other);
  PlainTextProtocol& operator=(PlainTextProtocol const& other);
  ~PlainTextProtocol() override;

  // The registration name, and the library name of every protocol of this revision.
  static const Str ProtocolName;
  static constexpr int Revision = 2;

  // OK; the table is not used.
  Status setAttributes(Ptr<Table> attributes) override;
  // Writes the whole file. The persistence table is merged into the table's attribute table under
  // "Persistence" (the caller's table keeps it) and written with the table.
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const override;
  // Reads the whole file (the sink has been read past its first line) into table.
  Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table, bool flag) const override;
  // "Protocol Properties" naming the folder end point under "EndPoints".
  Status properties(Ptr<Table>& properties) const override;

protected:
  // The file's attribute section, which this revision writes empty.
  virtual Status writeAttributes(Ptr<Sink> sink, Ptr<Table const> const& attributes) const;
  // "Data", the table's block, "Data End".
  virtual Status setData(Ptr<Sink> sink, Ptr<Table const> const& table) const;
  // OK; reads nothing.
  virtual Status getAttributeData(std::istream& in, Ptr<Table>& table) const;
  // Reads the section whose marker line begins with identifier into table.
  virtual Status getData(std::istream& in, Str const& identifier, Ptr<Table>& table) const;
};

}  // namespace VX
