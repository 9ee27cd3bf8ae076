#include "plugins/protocols/plaintextprotocol/rev-1/PlainTextProtocol.h"

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextWriter.h"
#include "table/Table.h"

namespace VX {

namespace {

// No attribute blocks, no length form, orientation on table lines. Files of this revision are not read
// back, so only what would make the writer run away (a table containing itself) is refused.
plaintext::Writer::Form const form{false, false, true, false};

Status noSink() { return Status::makeError(Str("No sink to write to")); }

// The file's attribute section: the table's block between "Attributes" and "Attributes End".
Status writeAttributes(plaintext::Writer& writer, Table const* attributes) {
  if (attributes) return writer.section(plaintext::AttributesIdentifier, *attributes);
  Status result = writer.line(plaintext::AttributesIdentifier);
  if (result.ok()) result = writer.line("Attributes End");
  return result;
}

// "Data", the table's block, "Data End".
Status writeData(plaintext::Writer& writer, Table const* table) {
  if (table) return writer.data(*table);
  Status result = writer.line(plaintext::DataIdentifier);
  return result.ok() ? writer.line("Data End") : result;
}

}  // namespace

PlainTextProtocol::PlainTextProtocol() : Protocol(1) {}
PlainTextProtocol::PlainTextProtocol(PlainTextProtocol const& other) = default;
PlainTextProtocol& PlainTextProtocol::operator=(PlainTextProtocol const& other) = default;
PlainTextProtocol::~PlainTextProtocol() = default;

Status PlainTextProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const {
  if (sink.isNull()) return noSink();
  // Both tables weighed, each on its own, and written by the writer that weighed them: the sink takes what
  // each may write, together, and the texts the weighing left unread.
  plaintext::Writer writer(*sink, form);
  Status result = writer.inspect({persistence.get(), table.get()});
  if (!result.ok()) return result;
  result = writer.line((Str("TableProtocol PlainText ") + Str::asString(Revision)).data());
  if (result.ok()) result = writeAttributes(writer, persistence.get());
  if (result.ok()) result = writeData(writer, table.get());
  return result;
}

Status PlainTextProtocol::setAttributes(Ptr<Sink> sink, Ptr<Table const> const& attributes) const {
  if (sink.isNull()) return noSink();
  plaintext::Writer writer(*sink, form);
  return writeAttributes(writer, attributes.get());
}

Status PlainTextProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& table) const {
  if (sink.isNull()) return noSink();
  plaintext::Writer writer(*sink, form);
  return writeData(writer, table.get());
}

Status PlainTextProtocol::getProtocolStream(Ptr<Sink> sink, Ptr<Table>& table) const {
  if (sink.isNull()) return Status::makeError(Str("No sink to read from"));
  std::istream* in = nullptr;
  Status result = sink->read(in);
  if (!result.ok()) return result;
  if (!in) return Status::makeError(Str("No stream to read from"));
  // The stream is the file's, read to its end: it is taken in large blocks.
  plaintext::Reader reader(*in, {.revisionOne = true, .readAhead = true});
  Ptr<Table> attributes;
  result = reader.getData(Str(plaintext::AttributesIdentifier), attributes);
  if (result.ok()) result = reader.getData(Str(plaintext::DataIdentifier), table);
  return result;
}

Status PlainTextProtocol::getData(std::istream& in, Str const& identifier, Ptr<Table>& table) const {
  plaintext::Reader reader(in, {.revisionOne = true});
  return reader.getData(identifier, table);
}

}  // namespace VX
