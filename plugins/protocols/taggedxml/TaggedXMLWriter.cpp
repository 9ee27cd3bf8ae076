// The writing side of the tagged-XML protocol: the document frame, the persistence merge and the table
// blocks.
#include <string>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX {

namespace {

Status noSink() { return Status::makeError(Str("No sink to write to")); }

// Gathers the element lines of a document and hands them to the real sink in large pieces, so that a
// file sink, which flushes every write, is not asked to flush every line. A failed write is kept and
// answered from then on, as a failed stream would.
class GatheringSink : public Sink {
public:
  using Sink::read;
  using Sink::write;

  explicit GatheringSink(Ptr<Sink> target) : target(std::move(target)) {}

  Status write(Str const& text, bool) override {
    if (!failure.ok()) return failure;
    buffer.append(text.str());
    if (buffer.size() >= Piece) flush().ignore();
    return failure;
  }
  Status read(std::istream*&) override { return Status::makeError(Str("Not implemented")); }
  Status reset() override { return Status(); }
  Status writeHeader(Str const& text, bool flag) override { return write(text, flag); }
  Status writeTrailer(Str const& text, bool flag) override { return write(text, flag); }

  // Hands what is gathered to the real sink; the status of everything written so far.
  Status flush() {
    if (failure.ok() && !buffer.empty()) {
      failure = target->write(Str(std::move(buffer)), false);
      buffer = std::string();
    }
    return failure;
  }

private:
  static constexpr std::size_t Piece = std::size_t(1) << 16;
  Ptr<Sink> target;
  std::string buffer;
  Status failure;
};

// Writes table blocks, one sink write per line (per element of a keys-only table).
class Writer {
public:
  explicit Writer(Sink& sink) : sink(sink) {}

  Status block(Table const& table, bool withAttributes) {
    Status result;
    line.assign("<").append(TaggedXMLProtocol::TableElement.str()).append(" Name=\"");
    line.append(XMLProtocol::makeXMLSafe(table.name().str(), true)).append("\">\n");
    put();

    std::size_t const count = table.indices();
    std::size_t const width = table.items();
    if (width != 0) {
      // Element names are the same for every item: escape each key once.
      std::vector<std::string> names(count);
      for (std::size_t i = 0; i < count; ++i) {
        Str key = taggedxml::keyText(table, i);
        names[i] = key.empty() ? TaggedXMLProtocol::EmptyKeyPrefix.str() + std::to_string(i)
                               : XMLProtocol::makeXMLSafe(key.str(), true);
      }
      if (width == 1) {
        for (std::string const& name : names) {
          line.assign("<").append(name).append("></").append(name).append(">");
          put();
        }
      }
      for (std::size_t j = 1; j < width; ++j) {
        for (std::size_t i = 0; i < count; ++i) {
          Cell const& cell = table.at(i, j);
          if (cell.isA() == TableCell) {
            line.assign("<").append(names[i]).append(">\n");
            put();
            Ptr<Table> nested;
            cell.get(nested).ignore();
            result = block(*nested, true);
            line.assign("</").append(names[i]).append(">\n");
            put();
          } else {
            line.assign("<").append(names[i]).append(">");
            line.append(XMLProtocol::makeXMLSafe(taggedxml::cellText(cell).str(), false));
            line.append("</").append(names[i]).append(">\n");
            put();
          }
        }
      }
    }

    if (withAttributes) {
      Ptr<Table> attributes = table.getAttributes();
      if (attributes->items() != 0) {
        line.assign("<").append(TaggedXMLProtocol::AttributesElement.str()).append(">\n");
        put();
        result = block(*attributes, false);
        line.assign("<").append(TaggedXMLProtocol::AttributesEnd.str()).append(">\n");
        put();
      }
    }
    line.assign("<").append(TaggedXMLProtocol::TableEnd.str()).append(">\n");
    put();
    return result;
  }

private:
  // The statuses of single writes are not examined: a failed sink stays failed, and the document's
  // last write reports it.
  void put() { sink.write(Str(line), false).ignore(); }

  Sink& sink;
  std::string line;
};

}  // namespace

Status TaggedXMLProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const {
  if (sink.isNull()) return noSink();
  if (table.isNull()) return Status::makeError(Str("No table to save"));

  // The attribute table the document will carry, checked with the table before anything is written; it
  // becomes the table's own only once the document has been started.
  Ptr<Table> merged = taggedxml::mergePersistence(*table, persistence);
  Status result = taggedxml::inspect(*table, merged.get());
  if (!result.ok()) return result;

  Str start(XMLDeclaration);
  start.append("\n").append(RootStart);
  start.append(" ").append(ProtocolAttribute).append("=\"").append(ProtocolName).append("\"");
  start.append(" ").append(RevisionAttribute).append("=\"").append(RevisionText).append("\"");
  // The banner goes last: the root tag's reader stops at the first word that is not name="value".
  start.append(" ").append(CopyrightAttribute).append("=\"").append(Banner).append("\">\n");
  result = sink->write(start, false);
  if (!result.ok()) return result;
  table->setAttributes(merged);

  Ptr<GatheringSink> gathering = makePtr<GatheringSink>(sink);
  result = setData(gathering, table);
  if (result.ok()) result = gathering->write(RootEnd + "\n", false);
  Status flushed = gathering->flush();
  return result.ok() ? flushed : result;
}

Status TaggedXMLProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& table) const {
  if (table.isNull()) return Status();
  if (sink.isNull()) return noSink();
  Status result = taggedxml::inspect(*table, nullptr);
  if (!result.ok()) return result;
  Writer writer(*sink);
  return writer.block(*table, true);
}

}  // namespace VX
