/*
 * Writes and reads a whole plain-text file for a table. Saving checks the sink and the table, then
 * merges the persistence table into the table's attributes. One Writer inspects the table before
 * writing the protocol line, an empty Attributes block and the Data block. Loading hands the
 * sink's stream to a block-reading Reader, which finds the Attributes section and then the Data
 * section, in that order. It then gives the table the attributes it read. The remaining hooks
 * write the empty attribute section or a Data block, or read one named section from a stream.
 */
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextProtocol.h"

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

namespace {

// One writing form is shared by both writers made here, so a saved file and a Data block written
// alone come out alike.
plaintext::Writer::Form const form{true, true, false, true};

Status noSink() { return Status::makeError(Str("No sink to write to")); }

}  // namespace

const Str PlainTextProtocol::ProtocolName("PlainText");

PlainTextProtocol::PlainTextProtocol() : Protocol(1) { name(ProtocolName); }
PlainTextProtocol::PlainTextProtocol(PlainTextProtocol const& other) = default;
PlainTextProtocol& PlainTextProtocol::operator=(PlainTextProtocol const& other) = default;
PlainTextProtocol::~PlainTextProtocol() = default;

Status PlainTextProtocol::setAttributes(Ptr<Table>) { return Status(); }

Status PlainTextProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const {
  if (sink.isNull()) return noSink();
  if (table.isNull()) return Status::makeError(Str("No table to save"));

  // The attribute table the file will carry: the table's own with the persistence table overlaid under
  // "Persistence". Checked together with the table before anything is written.
  Ptr<Table> entry = makePtr<Table>(Str("Attributes"));
  entry->at(Str("Persistence"), 1) = Cell(persistence);
  Ptr<Table> merged;
  // The result lands in merged. The table's own attributes are replaced by it only after
  // inspection and the protocol line succeed.
  table->getAttributes()->overlay(entry, merged, false, false, true).ignore();

  // The writer that weighed the table writes it: it lets the sink through the texts it left unread.
  plaintext::Writer writer(*sink, form);
  Status result = writer.inspect(*table, merged.get());
  if (!result.ok()) return result;

  result = writer.line((Str("TableProtocol ") + ProtocolName + " " + Str::asString(Revision)).data());
  if (!result.ok()) return result;
  // Set only once inspection and the first line have succeeded, so a save that fails before this
  // point leaves the caller's attributes as they were.
  table->setAttributes(merged);

  result = writer.line(plaintext::AttributesIdentifier);
  if (result.ok()) result = writer.line("Attributes End");
  if (result.ok()) result = writer.data(*table);
  return result;
}

Status PlainTextProtocol::writeAttributes(Ptr<Sink> sink, Ptr<Table const> const&) const {
  if (sink.isNull()) return noSink();
  Status result = sink->write(Str(plaintext::AttributesIdentifier).append('\n'), false);
  if (result.ok()) result = sink->write(Str("Attributes End\n"), false);
  return result;
}

Status PlainTextProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& table) const {
  if (sink.isNull()) return noSink();
  plaintext::Writer writer(*sink, form);
  // Without a table the block is still written, empty: the Data line followed by its end line.
  if (table.isNull()) {
    Status result = writer.line(plaintext::DataIdentifier);
    return result.ok() ? writer.line("Data End") : result;
  }
  return writer.data(*table);
}

Status PlainTextProtocol::getProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& table, bool) const {
  if (sink.isNull()) return Status::makeError(Str("No sink to read from"));
  std::istream* in = nullptr;
  Status result = sink->read(in);
  if (!result.ok()) return result;
  if (!in) return Status::makeError(Str("No stream to read from"));

  // The stream is the file's, read to its end: it is taken in large blocks.
  plaintext::Reader reader(*in, {.readAhead = true});
  Ptr<Table> attributes;
  // Each getData searches forward line by line for its marker, so Attributes must come before
  // Data. A file without an Attributes marker is consumed by that search, the Data search then
  // finds nothing, and the call returns OK with table unchanged.
  result = reader.getData(Str(plaintext::AttributesIdentifier), attributes);
  if (result.ok()) result = reader.getData(Str(plaintext::DataIdentifier), table);
  // Either section may be absent and the read still returns OK. The attributes are attached only
  // when both tables were found.
  if (result.ok() && !attributes.isNull() && !table.isNull()) table->setAttributes(attributes);
  return result;
}

Status PlainTextProtocol::getAttributeData(std::istream&, Ptr<Table>&) const { return Status(); }

Status PlainTextProtocol::getData(std::istream& in, Str const& identifier, Ptr<Table>& table) const {
  // This reader takes the stream line by line, without the block read-ahead used for whole files.
  plaintext::Reader reader(in);
  return reader.getData(identifier, table);
}

Status PlainTextProtocol::properties(Ptr<Table>& properties) const {
  // A caller's table is added to. A new one is made only when none is given.
  if (properties.isNull()) properties = makePtr<Table>(Str("Protocol Properties"));
  Ptr<Table> endPoints = makePtr<Table>(Str("EndPoints"));
  endPoints->at(Str("EndPoint"), npos) = Cell(Str("Folder"));
  properties->at(Str("EndPoints"), npos) = Cell(endPoints);
  return Status();
}

}  // namespace VX
