// The reading side of the tagged-XML protocol: one table block after another, element by element, as the
// stream library's simple tag reader takes them, from texts cut out of the stream in place.
#include <istream>
#include <string>
#include <string_view>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/TaggedXMLKeys.h"
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "plugins/protocols/taggedxml/TaggedXMLScanner.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/ReadGrowth.h"
#include "table/Table.h"
#include "table/TextCells.h"

namespace VX {

namespace {

Status truncated(Table const& table) {
  return Status::makeError(Str("Tagged XML ends before the end of table '") + table.name() + "'");
}

Status tooDeep() {
  return Status::makeError(Str("Tagged XML nests tables more than ") + Str::asString(taggedxml::MaximumDepth) +
                           " deep");
}

// The text of the element's "Name" attribute; empty without one.
Str nameOf(Ptr<Table> const& attributes) {
  Str name;
  if (attributes.isNull()) return name;
  Table const& read = *attributes;
  if (!read.at(Str("Name"), 1).get(name, 0).ok()) return Str();
  return name;
}

// What one read shares across its levels: how far "__Empty" numbers have grown the tables, the cells of
// recent texts, and the document's texts.
struct ReadState {
  explicit ReadState(taggedxml::Scanner& scanner) : scanner(scanner) {}
  taggedxml::Scanner& scanner;
  std::size_t growth = 0;
  std::size_t values = 0;  // key elements read
  TextCells cells;
  std::string name;  // an element name that held an entity, unescaped
};

// The cell a key element's text stands for: a number as it reads, any other kind's text unescaped and
// read again (so the empty form gives the empty text). A text without entities is the same text again.
// lane: the index the value goes to, as TextCells takes it.
Cell valueOf(std::string_view raw, TextCells& cells, std::size_t lane) {
  Cell const& first = cells.cell(raw, lane);
  CellType const kind = first.isA();
  if (kind == NumericCell || (kind == StringCell && raw.find('&') == std::string_view::npos)) return first;
  Str text;
  first.get(text, 0).ignore();  // a kind without a text reads as the empty text
  return cells.cell(XMLProtocol::restoreFromXML(text.str()), lane);
}

// The first word of a tag, unescaped (held in state.name where it held an entity); empty when the tag
// holds white space only. more tells whether anything follows the word.
std::string_view firstWord(std::string_view tag, ReadState& state, bool& more) {
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0;
  std::size_t const n = tag.size();
  while (begin < n && blank(tag[begin])) ++begin;
  std::size_t end = begin;
  bool entity = false;
  for (; end < n && !blank(tag[end]); ++end) entity |= tag[end] == '&';
  more = end < n;
  std::string_view word = tag.substr(begin, end - begin);
  if (!entity) return word;
  state.name = XMLProtocol::restoreFromXML(std::string(word));
  return state.name;
}

bool startsWith(std::string_view text, Str const& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix.str()) == 0;
}

Status readLevel(Ptr<Table>& table, ReadState& state, int depth, bool made);

// One table block as it is read: its tag loop, with a member for each kind of element. A member answers
// false to end the block, with failure set where it ends in error.
class Level {
public:
  // made as for Keys; the outermost table (depth 1) is the rest of the stream, bar its attribute table, so
  // its length can be planned.
  Level(Ptr<Table>& table, ReadState& state, int depth, bool made)
      : table(table), state(state), scanner(state.scanner), depth(depth), keys(*table, made, scanner, depth == 1) {}

  Status read() {
    for (;;) {
      std::string_view tag = scanner.next('>');
      if (tag.empty()) return truncated(*table);
      bool more = false;
      std::string_view name = firstWord(tag, state, more);
      bool goesOn = true;
      if (name == TaggedXMLProtocol::TableElement.str()) {
        goesOn = nestedTable(tag, more);
      } else if (name == TaggedXMLProtocol::TableEnd.str()) {
        scanner.skip('<');
        return Status();
      } else if (name == TaggedXMLProtocol::AttributesElement.str()) {
        goesOn = attributes();
      } else if (name == TaggedXMLProtocol::AttributesEnd.str() || name.empty()) {
        // Nothing: the attribute table was stored when its block ended.
        scanner.skip('<');
      } else if (name[0] == '/') {
        goesOn = keyEnd(name);
      } else {
        goesOn = keyStart(name);
      }
      if (!goesOn) return std::move(failure);
    }
  }

private:
  bool fail(Status status) {
    failure = std::move(status);
    return false;
  }

  // A table as a value: read whole into the last value.
  bool nestedTable(std::string_view tag, bool more) {
    if (depth >= taggedxml::MaximumDepth) return fail(tooDeep());
    Str read;
    Ptr<Table> attributes;
    if (more) SimpleXMLParser::readTag(std::string(tag), read, attributes);
    scanner.skip('<');
    Ptr<Table> nested = makePtr<Table>(nameOf(attributes));
    Status status = readLevel(nested, state, depth + 1, true);
    if (!status.ok()) return fail(std::move(status));
    last = Cell(nested);
    stored = nullptr;
    return true;
  }

  // The table's attribute table, when the attributes element holds one.
  bool attributes() {
    scanner.skip('<');
    std::string_view innerTag = scanner.next('>');
    if (innerTag.empty()) return fail(truncated(*table));
    bool more = false;
    bool inner = firstWord(innerTag, state, more) == TaggedXMLProtocol::TableElement.str();
    scanner.skip('<');
    if (!inner) return true;
    if (depth >= taggedxml::MaximumDepth) return fail(tooDeep());
    Ptr<Table> read = makePtr<Table>(Str("Attributes"));
    Status status = readLevel(read, state, depth + 1, true);
    table->setAttributes(read);
    return status.ok() || fail(std::move(status));
  }

  // The end of a key element, whatever name it gives: stores the last value under the open key.
  bool keyEnd(std::string_view name) {
    Cell value;
    if (stored)
      value = *stored;
    else
      value = std::move(last);
    if (value.isA() != TableCell && !named && !numbered)
      return fail(Status::makeError(Str("Tagged XML has the end tag <") + Str(name.data(), name.size()) +
                                    "> without a start tag in table '" + table->name() + "'"));
    scanner.skip('<');
    ++state.values;
    if (named) {
      stored = &keys.append(pendingKey, pendingFound, std::move(value));
    } else if (value.isA() == TableCell) {
      std::size_t index = npos;
      stored = &keys.append(std::string_view(), index, std::move(value));
    } else {
      // Every other element adds one item to one index: only a number's indices grow a table beyond what
      // is read (ReadGrowth).
      std::size_t const grown = ReadGrowth::indices(keys.count(), pendingIndex);
      if (!ReadGrowth::fits(state.growth, grown, 0, taggedxml::MaximumEmptyGrowth) ||
          !ReadGrowth::fits(state.growth, grown, state.values, taggedxml::MaximumUnreadIndices))
        return fail(Status::makeError(Str("Tagged XML grows table '") + table->name() +
                                      "' by more empty-key indices than a reader accepts"));
      state.growth += grown;
      stored = &keys.appendNumbered(pendingIndex, std::move(value));
    }
    return true;
  }

  // The start of a key element and the value after it; "__Empty" and a number stand for the empty key of
  // that index.
  bool keyStart(std::string_view name) {
    if (startsWith(name, TaggedXMLProtocol::EmptyKeyPrefix)) {
      std::string_view digits = name.substr(TaggedXMLProtocol::EmptyKeyPrefix.size());
      Cell number(Str(digits.data(), digits.size()));
      int index = -1;
      if (number.isA() != NumericCell || !number.get(index).ok() || index < 0)
        return fail(Status::makeError(Str("Tagged XML element <") + Str(name.data(), name.size()) + "> in table '" +
                                      table->name() + "' does not name an index"));
      named = false;
      pendingIndex = static_cast<std::size_t>(index);
      pendingFound = npos;
      numbered = true;
    } else {
      named = true;
      pendingFound = keys.find(name);
      if (pendingFound == npos) pendingKey.assign(name);
    }
    std::size_t const lane = !named ? pendingIndex : pendingFound != npos ? pendingFound : keys.count();
    last = valueOf(scanner.next('<'), state.cells, lane);
    stored = nullptr;
    return true;
  }

  Ptr<Table>& table;
  ReadState& state;
  taggedxml::Scanner& scanner;
  int const depth;
  taggedxml::Keys keys;
  Status failure;
  bool numbered = false;            // an "__Empty" key element has been read
  std::size_t pendingIndex = 0;     // the index it names
  bool named = false;               // a key element with a name is open
  std::string pendingKey;           // its name, kept only while no index has it
  std::size_t pendingFound = npos;  // the index of the open key, once found
  // The last value read. An end tag moves it into the table; a further end tag before the next value
  // stores a copy of it again, taken from where it went (good until the next value is stored).
  Cell last;
  Cell const* stored = nullptr;
};

// Reads a level into table; made as for Keys.
Status readLevel(Ptr<Table>& table, ReadState& state, int depth, bool made) {
  Level level(table, state, depth, made);
  return level.read();
}

}  // namespace

Status TaggedXMLProtocol::getProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& table, bool) const {
  if (sink.isNull()) return Status::makeError(Str("No sink to read from"));
  Status result;
  try {
    std::istream* in = nullptr;
    result = sink->read(in);
    if (!result.ok()) return result;
    if (!in) return Status::makeError(Str("No stream to read from"));
    // The end point has read past the root start tag: the next tag opens the table. The document is read
    // to its end, so the stream is read ahead in blocks.
    taggedxml::Scanner scanner(*in);
    std::string tag(scanner.next('>'));
    Str name;
    Ptr<Table> attributes;
    SimpleXMLParser::readTag(tag, name, attributes);
    scanner.skip('<');
    if (name == TableElement) {
      table = makePtr<Table>(nameOf(attributes));
      ReadState state(scanner);
      result = readLevel(table, state, 1, true);
    }
  } catch (Except const& e) {
    result = e.report;
  }
  return result;
}

Status TaggedXMLProtocol::getData(SimpleXMLParser& reader, Ptr<Table>& table) const {
  if (table.isNull()) return Status::makeError(Str("No table to read into"));
  // The caller reads on after the table: nothing beyond its end tag is taken from the stream.
  taggedxml::Scanner scanner(reader.stream(), taggedxml::Scanner::Exact{});
  ReadState state(scanner);
  return readLevel(table, state, 1, false);
}

}  // namespace VX
