#pragma once
// The plain-text protocol, revision 1: the older form of the plain-text encoding. The persistence table
// goes into the file's attribute section, table lines carry an orientation, a table's own attributes are
// not written and multi-line texts are written as they are. Files of this revision are written, not read
// back through the end points.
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

  static constexpr int Revision = 1;

  // The base slots stay callable beside this revision's operations of the same names.
  using Protocol::getProtocolStream;
  using Protocol::setAttributes;

  // Writes the whole file; the caller's table is not changed.
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const override;
  // This revision's own reading operation; the end points do not call it.
  virtual Status getProtocolStream(Ptr<Sink> sink, Ptr<Table>& table) const;

protected:
  // The file's attribute section: the given table's block between "Attributes" and "Attributes End".
  virtual Status setAttributes(Ptr<Sink> sink, Ptr<Table const> const& attributes) const;
  // "Data", the table's block, "Data End".
  virtual Status setData(Ptr<Sink> sink, Ptr<Table const> const& table) const;
  virtual Status getData(std::istream& in, Str const& identifier, Ptr<Table>& table) const;
};

}  // namespace VX
