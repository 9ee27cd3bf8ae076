// The reading side of the tagged-XML protocol: one table block after another, element by element,
// through the stream library's simple tag reader.
#include <istream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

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

// What one read shares across its levels: how far "__Empty" numbers have grown the tables.
struct ReadState {
  std::size_t growth = 0;
};

// The indices of one table by key text, so that each value finds its index without a search through the
// table: the first index of a key takes every later value of that key.
class Keys {
public:
  explicit Keys(Table& table) : table(table) {
    for (std::size_t i = 0; i < table.indices(); ++i) {
      Cell const& key = static_cast<Table const&>(table).at(i, 0);
      Str text;
      if (key.isA() == TableCell || !key.keyText(text).ok()) continue;
      remember(i, text.str(), key.isA() == StringCell && text.empty());
    }
  }

  // Appends value to the index of key, which is added at the end when no index has it yet.
  void append(Str const& key, Cell const& value) {
    std::size_t index = find(key.str());
    if (index == npos) {
      index = table.indices();
      table.at(index, 0) = Cell(key);
      remember(index, key.str(), key.empty());
    }
    table.at(index, npos) = value;
  }

  // Gives index n the empty text as its key and appends value to it.
  void appendNumbered(std::size_t index, Cell const& value) {
    if (index < owners.size() && owners[index]) {
      auto found = keyed.find(*owners[index]);
      if (found != keyed.end() && found->second == index) keyed.erase(found);
      owners[index] = nullptr;
    }
    table.at(index, 0) = Cell(Str());
    emptyKeyed.insert(index);
    table.at(index, npos) = value;
  }

private:
  std::size_t find(std::string const& key) const {
    if (key.empty()) return emptyKeyed.empty() ? npos : *emptyKeyed.begin();
    auto found = keyed.find(key);
    return found == keyed.end() ? npos : found->second;
  }

  void remember(std::size_t index, std::string const& key, bool emptyText) {
    if (emptyText) {
      emptyKeyed.insert(index);
      return;
    }
    if (key.empty()) return;
    auto [entry, added] = keyed.emplace(key, index);
    if (!added) return;
    if (owners.size() <= index) owners.resize(index + 1, nullptr);
    owners[index] = &entry->first;
  }

  Table& table;
  std::unordered_map<std::string, std::size_t> keyed;
  std::set<std::size_t> emptyKeyed;
  // The key text each index is found by, for the indices the map leads to.
  std::vector<std::string const*> owners;
};

Status readLevel(SimpleXMLParser& reader, Ptr<Table>& table, ReadState& state, int depth) {
  Keys keys(*table);
  Str pendingKey;
  bool numbered = false;
  std::size_t pendingIndex = 0;
  Cell last;
  for (;;) {
    Str name;
    Ptr<Table> attributes;
    Cell value;
    if (!reader.processElement(name, attributes, value)) return truncated(*table);
    std::string const& element = name.str();

    if (name == TaggedXMLProtocol::TableElement) {
      if (depth >= taggedxml::MaximumDepth) return tooDeep();
      Ptr<Table> nested = makePtr<Table>(nameOf(attributes));
      Status status = readLevel(reader, nested, state, depth + 1);
      if (!status.ok()) return status;
      last = Cell(nested);
    } else if (name == TaggedXMLProtocol::TableEnd) {
      return Status();
    } else if (name == TaggedXMLProtocol::AttributesElement) {
      Str inner;
      Ptr<Table> innerAttributes;
      Cell innerValue;
      if (!reader.processElement(inner, innerAttributes, innerValue)) return truncated(*table);
      if (inner == TaggedXMLProtocol::TableElement) {
        if (depth >= taggedxml::MaximumDepth) return tooDeep();
        Ptr<Table> read = makePtr<Table>(Str("Attributes"));
        Status status = readLevel(reader, read, state, depth + 1);
        table->setAttributes(read);
        if (!status.ok()) return status;
      }
    } else if (name == TaggedXMLProtocol::AttributesEnd) {
      // Nothing: the attribute table was stored when its block ended.
    } else if (!element.empty() && element[0] == '/') {
      // The end of a key element, whatever name it gives, stores the last value under the open key.
      if (last.isA() == TableCell) {
        keys.append(pendingKey, last);
        continue;
      }
      // A number is kept as it was read; other texts are unescaped and read again.
      Cell cell = last;
      if (last.isA() != NumericCell) {
        Str text;
        last.get(text, 0);
        cell = Cell(Str(XMLProtocol::restoreFromXML(text.str())));
      }
      if (!pendingKey.empty()) {
        keys.append(pendingKey, cell);
      } else if (numbered) {
        if (pendingIndex >= table->indices()) {
          state.growth += pendingIndex + 1 - table->indices();
          if (state.growth > taggedxml::MaximumEmptyGrowth)
            return Status::makeError(Str("Tagged XML grows table '") + table->name() +
                                     "' by more empty-key indices than a reader accepts");
        }
        keys.appendNumbered(pendingIndex, cell);
      } else {
        return Status::makeError(Str("Tagged XML has the end tag <") + name + "> without a start tag in table '" +
                                 table->name() + "'");
      }
    } else if (!element.empty()) {
      // The start of a key element; "__Empty" and a number stand for the empty key of that index.
      if (TaggedXMLProtocol::EmptyKeyPrefix.comparePrefix(name, false, 1) == 0) {
        Cell number(Str(element.substr(TaggedXMLProtocol::EmptyKeyPrefix.size())));
        int index = -1;
        if (number.isA() != NumericCell || !number.get(index).ok() || index < 0)
          return Status::makeError(Str("Tagged XML element <") + name + "> in table '" + table->name() +
                                   "' does not name an index");
        pendingKey = Str();
        pendingIndex = static_cast<std::size_t>(index);
        numbered = true;
      } else {
        pendingKey = name;
      }
      last = value;
    }
  }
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
    // The end point has read past the root start tag: the next tag opens the table.
    SimpleXMLParser reader(*in);
    Str name;
    Ptr<Table> attributes;
    Cell value;
    reader.processElement(name, attributes, value);
    if (name == TableElement) {
      table = makePtr<Table>(nameOf(attributes));
      result = getData(reader, table);
    }
  } catch (Except const& e) {
    result = e.report;
  }
  return result;
}

Status TaggedXMLProtocol::getData(SimpleXMLParser& reader, Ptr<Table>& table) const {
  if (table.isNull()) return Status::makeError(Str("No table to read into"));
  ReadState state;
  return readLevel(reader, table, state, 1);
}

}  // namespace VX
