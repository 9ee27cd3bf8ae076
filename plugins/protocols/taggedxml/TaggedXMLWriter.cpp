// The writing side of the tagged-XML protocol: the document frame, the persistence merge and the table
// blocks.
#include <string>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "table/Cell.h"
#include "table/FetchAhead.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX {

namespace {

Status noSink() { return Status::makeError(Str("No sink to write to")); }

// Writes table blocks into a text that goes to the sink in pieces of about 64 KB, so that a file sink,
// which writes through at once, is not asked to write each element. A failed write (a sink past its limit
// among them) is kept and answered from then on, as a failed stream would, and ends the walk.
class Writer {
public:
  // allowTexts: the table whose texts the weighing left unread, or null.
  Writer(Sink& sink, TableImplementation const* allowTexts) : sink(sink), allowTexts(allowTexts) {
    out.reserve(Reserved);
  }

  Status block(Table const& table, bool withAttributes) {
    Status result;
    out.append("<").append(TaggedXMLProtocol::TableElement.str()).append(" Name=\"");
    XMLProtocol::appendXMLSafe(out, table.name().str(), true);
    out.append("\">\n");

    std::size_t const count = table.indices();
    std::size_t const width = table.items();
    if (width != 0) {
      // Element names are the same for every item: escape each key once.
      std::vector<std::string> names(count);
      for (std::size_t i = 0; i < count; ++i) {
        Str key = taggedxml::keyText(table, i);
        if (key.empty())
          names[i] = TaggedXMLProtocol::EmptyKeyPrefix.str() + std::to_string(i);
        else
          XMLProtocol::appendXMLSafe(names[i], key.str(), true);
      }
      if (width == 1) {
        for (std::string const& name : names) {
          out.append("<").append(name).append("></").append(name).append(">");
          if (!handIfFull()) return failure;
        }
      }
      // Each index's tags made once, and its cells read through a view of it.
      std::vector<std::string> opens(count), closes(count);
      std::vector<IndexView> columns;
      columns.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        opens[i].append("<").append(names[i]).append(">");
        closes[i].append("</").append(names[i]).append(">\n");
        columns.push_back(table.storage()->index(i));
      }
      Cell const none;
      bool const allowing = table.storage() == allowTexts;
      for (std::size_t j = 1; j < width; ++j) {
        for (std::size_t i = 0; i < count; ++i) {
          IndexView const& column = columns[i];
          // A text's bytes lie in its object, away from the cell: asked for rows ahead of their turn.
          if (j + AheadRows < column.size()) fetchObject(column[j + AheadRows]);
          Cell const& cell = j < column.size() ? column[j] : none;
          out.append(opens[i]);
          if (cell.isA() == TableCell) {
            out.push_back('\n');
            // A table cell that gives no table (another maker's) is an empty table, as a cell made of no
            // table holds one.
            Cell::TableOf const nested = cell.tableOf();
            result = nested ? block(**nested, true) : block(Table(Str(NullTableName)), true);
            if (!result.ok()) return result;
          } else {
            std::size_t const text = out.size();
            taggedxml::appendCellText(out, cell);
            // A text the weighing left unread (one no other cell shares): what it writes goes beyond the
            // sink's limit.
            if (allowing && (cell.isA() == StringCell || cell.isA() == ErrorCell) && !TablePathCount::shared(cell))
              allowed += out.size() - text;
          }
          out.append(closes[i]);
          if (!handIfFull()) return failure;
        }
      }
    }

    if (withAttributes) {
      Ptr<Table> attributes = table.getAttributes();
      if (attributes->items() != 0) {
        out.append("<").append(TaggedXMLProtocol::AttributesElement.str()).append(">\n");
        result = block(*attributes, false);
        if (!result.ok()) return result;
        out.append("<").append(TaggedXMLProtocol::AttributesEnd.str()).append(">\n");
      }
    }
    out.append("<").append(TaggedXMLProtocol::TableEnd.str()).append(">\n");
    handIfFull();
    return failure;
  }

  void append(Str const& text) { out.append(text.str()); }

  // Hands what is left to the sink; the status of every write.
  Status finish() {
    if (!out.empty()) hand();
    return failure;
  }

private:
  static constexpr std::size_t Piece = std::size_t(1) << 16;
  static constexpr std::size_t Reserved = Piece + Piece / 4;
  // Rows read this far ahead of the one written.
  static constexpr std::size_t AheadRows = 2;

  // False once a write failed: the walk then stops, as nothing more would be written.
  bool handIfFull() {
    if (out.size() >= Piece) hand();
    return failure.ok();
  }

  void hand() {
    sink.allowHeld(allowed);
    allowed = 0;
    if (failure.ok()) failure = sink.write(Str(std::move(out)), false);
    out = std::string();
    out.reserve(Reserved);
  }

  Sink& sink;
  TableImplementation const* allowTexts;
  std::size_t allowed = 0;  // bytes in out written for allowTexts' texts
  std::string out;
  Status failure;
};

}  // namespace

Status TaggedXMLProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& persistence, Ptr<Table>& table) const {
  if (sink.isNull()) return noSink();
  if (table.isNull()) return Status::makeError(Str("No table to save"));

  // The attribute table the document will carry, checked with the table before anything is written; it
  // becomes the table's own only once the document has been started.
  Ptr<Table> merged = taggedxml::mergePersistence(*table, persistence);
  TableImplementation const* leftTexts = nullptr;
  Status result = taggedxml::inspect(*table, merged.get(), sink.get(), &leftTexts);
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

  Writer writer(*sink, leftTexts);
  result = writer.block(*table, true);
  writer.append(RootEnd + "\n");
  Status written = writer.finish();
  return result.ok() ? written : result;
}

Status TaggedXMLProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& table) const {
  if (table.isNull()) return Status();
  if (sink.isNull()) return noSink();
  TableImplementation const* leftTexts = nullptr;
  Status result = taggedxml::inspect(*table, nullptr, sink.get(), &leftTexts);
  if (!result.ok()) return result;
  Writer writer(*sink, leftTexts);
  result = writer.block(*table, true);
  Status written = writer.finish();
  return result.ok() ? written : result;
}

}  // namespace VX
