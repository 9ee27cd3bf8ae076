#pragma once
// The tagged-XML protocol: a table, its nested tables and its attribute table written as a small
// XML-like document of one element per cell, read back by the stream library's simple tag reader.
#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "stream/SimpleXMLParser.h"
#include "stream/Sink.h"
#include "stream/XMLProtocol.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT TaggedXMLProtocol : public XMLProtocol {
public:
  TaggedXMLProtocol();
  TaggedXMLProtocol(TaggedXMLProtocol const& other);
  TaggedXMLProtocol& operator=(TaggedXMLProtocol const& other);
  ~TaggedXMLProtocol() override;

  // Writes the whole document. The persistence table is merged into the table's attribute table under
  // "Persistence" (the caller's table keeps it) and written with the table. A table the format cannot
  // carry is refused before anything is written.
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const override;
  // Reads one table from a stream that the end point has read past the root start tag.
  Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table, bool flag) const override;
  // "Protocol Properties" naming the folder end point under "EndPoints".
  Status properties(Ptr<Table>& properties) const override;

  // Writes the block of one table with its nested tables and its attribute table; nothing for an empty
  // pointer.
  virtual Status setData(Ptr<Sink> sink, Ptr<Table const> const& table) const;
  // Reads the content of one table block, after its start tag, up to and including its end tag.
  virtual Status getData(SimpleXMLParser& reader, Ptr<Table>& table) const;

  // The texts of the format.
  static const Str ProtocolName;
  static const Str RevisionText;
  static const Str RootStart;
  static const Str RootEnd;
  static const Str ProtocolAttribute;
  static const Str RevisionAttribute;
  static const Str CopyrightAttribute;
  static const Str Banner;
  static const Str TableElement;
  static const Str TableEnd;
  static const Str AttributesElement;
  static const Str AttributesEnd;
  static const Str EmptyKeyPrefix;
  static constexpr int Revision = 1;
};

}  // namespace VX
