// The reading side of the tagged-XML protocol: one table block after another, element by element, as the
// stream library's simple tag reader takes them, from texts cut out of the stream in place.
#include <algorithm>
#include <functional>
#include <istream>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLForm.h"
#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "plugins/protocols/taggedxml/TaggedXMLScanner.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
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

// The indices of one table by key text, so that each value finds its index without a search through the
// table: the first index of a key takes every later value of that key. The indices it adds are gathered
// and handed to the table whole when it ends.
class Keys {
public:
  // made tells that the reader made the table for this level, so that no other handle shares its storage.
  // scanner is the level's; plans is true for the outermost table's level. There, with a scanner whose
  // stream tells its size, the indices gathered are planned to the length that the share read so far
  // promises (the table is the rest of the stream), so that each grows once.
  Keys(Table& table, bool made, taggedxml::Scanner const& scanner, bool plans)
      : table(table),
        base(table.indices()),
        made(made),
        scanner(scanner),
        planner(plans && scanner.size() ? &scanner : nullptr),
        start(scanner.position()) {
    for (std::size_t i = 0; i < base; ++i) {
      Cell const& key = static_cast<Table const&>(table).at(i, 0);
      Str text;
      if (key.isA() == TableCell || !key.keyText(text).ok()) continue;
      remember(i, text.str(), key.isA() == StringCell && text.empty());
    }
  }
  Keys(Keys const&) = delete;
  Keys& operator=(Keys const&) = delete;

  // Stores the gathered indices after the table's own, whichever way the level ends; an index made only
  // by a later index's growth stays without cells. A table the reader made, still without cells, takes
  // new storage that holds the gathered indices whole.
  ~Keys() {
    if (made && base == 0) {
      // A plan that promised more rows than came leaves no more room than growing would have.
      for (TableImplementation::Index& cells : added)
        if (cells.capacity() / 2 > cells.size()) cells.shrink_to_fit();
      TableImplementation::fill(table, std::move(added));
      return;
    }
    for (std::size_t k = 0; k < added.size(); ++k) {
      TableImplementation::Index& cells = added[k];
      if (cells.empty()) continue;  // made by a later index's growth
      std::size_t const index = base + k;
      table.at(index, cells.size() - 1);
      for (std::size_t j = 0; j < cells.size(); ++j) table.at(index, j) = std::move(cells[j]);
    }
  }

  // How many indices the table has, those gathered included.
  std::size_t count() const { return base + added.size(); }

  // The index whose key is the text, npos when none is; the search starts at the index after the last
  // one found, since tables are written item by item across the indices.
  std::size_t find(std::string_view key) {
    if (key.empty()) return emptyKeyed.empty() ? npos : *emptyKeyed.begin();
    std::size_t index = npos;
    if (predicted < owners.size() && owners[predicted] && *owners[predicted] == key) {
      index = predicted;
    } else {
      auto found = keyed.find(key);
      if (found == keyed.end()) return npos;
      index = found->second;
    }
    predicted = index + 1 < count() ? index + 1 : 0;
    return index;
  }

  // Appends value to index, or when index is npos to the index of key, which is added at the end when no
  // index has it yet (index then tells which); the cell stored, good until the next one is.
  Cell const& append(std::string_view key, std::size_t& index, Cell&& value) {
    if (index == npos) index = find(key);
    if (index == npos) {
      index = count();
      TableImplementation::Index& cells = added.emplace_back();
      // Indices are mostly as long as each other: one begun after the first has grown gets its length.
      if (added.size() > 1) reserve(cells, std::max(planned, added.front().size()));
      store(cells, Cell(Str(key.data(), key.size())));
      remember(index, std::string(key), key.empty());
    }
    return push(index, std::move(value));
  }

  // Gives index n the empty text as its key and appends value to it; the cell stored, as append.
  Cell const& appendNumbered(std::size_t index, Cell&& value) {
    if (index < owners.size() && owners[index]) {
      auto found = keyed.find(*owners[index]);
      if (found != keyed.end() && found->second == index) keyed.erase(found);
      owners[index] = nullptr;
    }
    if (index < base) {
      table.at(index, 0) = Cell(Str());
    } else {
      if (index >= count()) added.resize(index + 1 - base);
      TableImplementation::Index& cells = added[index - base];
      if (cells.empty())
        store(cells, Cell(Str()));
      else
        cells[0] = Cell(Str());
    }
    emptyKeyed.insert(index);
    return push(index, std::move(value));
  }

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };

  Cell const& push(std::size_t index, Cell&& value) {
    if (index < base) return table.at(index, npos) = std::move(value);
    TableImplementation::Index& cells = added[index - base];
    if (cells.size() == cells.capacity()) {
      if (planner && cells.size() >= PlanAfter) plan(cells.size());
      if (planned > cells.size()) reserve(cells, planned);
    }
    return store(cells, std::move(value));
  }

  // Appends value to a gathered index, keeping count of the cells held and the room left.
  Cell const& store(TableImplementation::Index& cells, Cell&& value) {
    std::size_t const before = cells.capacity() - cells.size();
    Cell const& stored = cells.emplace_back(std::move(value));
    room = room - before + (cells.capacity() - cells.size());
    ++held;
    return stored;
  }

  // Gives a gathered index room for length cells, as far as spare() allows.
  void reserve(TableImplementation::Index& cells, std::size_t length) {
    if (length <= cells.capacity()) return;
    std::size_t const more = std::min(length - cells.capacity(), spare());
    if (more == 0) return;
    std::size_t const before = cells.capacity() - cells.size();
    try {
      cells.reserve(cells.capacity() + more);
    } catch (std::bad_alloc const&) {
      planned = 0;  // the plan was too hopeful: the index grows as it fills
      return;
    }
    room = room - before + (cells.capacity() - cells.size());
  }

  // The room that may still be reserved: the room left unfilled across all gathered indices stays within
  // the cells the rest of the stream can hold, or, where the stream tells no size, within the cells
  // already held, so that a small document never claims memory it cannot fill.
  std::size_t spare() const {
    std::size_t const total = scanner.size(), at = scanner.position();
    std::size_t const bound = total == 0 ? held : total > at ? (total - at) / MinimumCellText : 0;
    return bound > room ? bound - room : 0;
  }

  // Plans the indices' length once one of them is full at a length of PlanAfter cells or more: the rows
  // read so far (that length) with the share of the stream they took give the rows its rest holds, and a
  // few more for rows that run shorter. Every cell takes at least an end tag ("</>") of the stream, which bounds the
  // plan by what the rest can hold.
  void plan(std::size_t length) {
    planner = nullptr;
    std::size_t const at = scanner.position();
    if (at <= start || scanner.size() <= at) return;
    double const rows = double(length);
    double const left = double(scanner.size() - at);
    double const estimate = rows * (1.0 + left / double(at - start)) * (1.0 + 1.0 / 16);
    double const bound = rows + left / (double(MinimumCellText) * double(added.size()));
    planned = static_cast<std::size_t>(std::min(estimate, bound));
  }

  void remember(std::size_t index, std::string key, bool emptyText) {
    if (emptyText) {
      emptyKeyed.insert(index);
      return;
    }
    if (key.empty()) return;
    auto [entry, added] = keyed.emplace(std::move(key), index);
    if (!added) return;
    if (owners.size() <= index) owners.resize(index + 1, nullptr);
    owners[index] = &entry->first;
  }

  // The length is planned from an index of this many cells on; the fewest characters a cell takes.
  static constexpr std::size_t PlanAfter = 4096;
  static constexpr std::size_t MinimumCellText = 3;

  Table& table;
  std::size_t const base;  // indices the table had before the level
  bool const made;
  taggedxml::Scanner const& scanner;
  taggedxml::Scanner const* planner;              // until the plan is made
  std::size_t const start;                        // the scanner's position when the level began
  std::size_t planned = 0;                        // the length planned for each gathered index; 0 before the plan
  std::vector<TableImplementation::Index> added;  // the indices after those, gathered
  std::size_t held = 0;                           // cells in the gathered indices
  std::size_t room = 0;                           // their room not yet filled
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> keyed;
  std::set<std::size_t> emptyKeyed;
  // The key text each index is found by, for the indices the map leads to.
  std::vector<std::string const*> owners;
  std::size_t predicted = 0;
};

// Reads a level into table; made as for Keys.
Status readLevel(Ptr<Table>& table, ReadState& state, int depth, bool made) {
  taggedxml::Scanner& scanner = state.scanner;
  // The outermost table is the rest of the stream, bar its attribute table: its length can be planned.
  Keys keys(*table, made, scanner, depth == 1);
  bool numbered = false;
  std::size_t pendingIndex = 0;
  bool named = false;               // a key element with a name is open
  std::string pendingKey;           // its name, kept only while no index has it
  std::size_t pendingFound = npos;  // the index of the open key, once found
  // The last value read. An end tag moves it into the table; a further end tag before the next value
  // stores a copy of it again, taken from where it went (good until the next value is stored).
  Cell last;
  Cell const* stored = nullptr;
  for (;;) {
    std::string_view tag = scanner.next('>');
    if (tag.empty()) return truncated(*table);
    bool more = false;
    std::string_view name = firstWord(tag, state, more);

    if (name == TaggedXMLProtocol::TableElement.str()) {
      if (depth >= taggedxml::MaximumDepth) return tooDeep();
      Str read;
      Ptr<Table> attributes;
      if (more) SimpleXMLParser::readTag(std::string(tag), read, attributes);
      scanner.skip('<');
      Ptr<Table> nested = makePtr<Table>(nameOf(attributes));
      Status status = readLevel(nested, state, depth + 1, true);
      if (!status.ok()) return status;
      last = Cell(nested);
      stored = nullptr;
    } else if (name == TaggedXMLProtocol::TableEnd.str()) {
      scanner.skip('<');
      return Status();
    } else if (name == TaggedXMLProtocol::AttributesElement.str()) {
      scanner.skip('<');
      std::string_view innerTag = scanner.next('>');
      if (innerTag.empty()) return truncated(*table);
      bool inner = firstWord(innerTag, state, more) == TaggedXMLProtocol::TableElement.str();
      scanner.skip('<');
      if (inner) {
        if (depth >= taggedxml::MaximumDepth) return tooDeep();
        Ptr<Table> read = makePtr<Table>(Str("Attributes"));
        Status status = readLevel(read, state, depth + 1, true);
        table->setAttributes(read);
        if (!status.ok()) return status;
      }
    } else if (name == TaggedXMLProtocol::AttributesEnd.str()) {
      // Nothing: the attribute table was stored when its block ended.
      scanner.skip('<');
    } else if (!name.empty() && name[0] == '/') {
      // The end of a key element, whatever name it gives, stores the last value under the open key.
      Cell value;
      if (stored)
        value = *stored;
      else
        value = std::move(last);
      if (value.isA() != TableCell && !named && !numbered)
        return Status::makeError(Str("Tagged XML has the end tag <") + Str(name.data(), name.size()) +
                                 "> without a start tag in table '" + table->name() + "'");
      scanner.skip('<');
      if (named) {
        stored = &keys.append(pendingKey, pendingFound, std::move(value));
      } else if (value.isA() == TableCell) {
        std::size_t index = npos;
        stored = &keys.append(std::string_view(), index, std::move(value));
      } else {
        if (pendingIndex >= keys.count()) {
          state.growth += pendingIndex + 1 - keys.count();
          if (state.growth > taggedxml::MaximumEmptyGrowth)
            return Status::makeError(Str("Tagged XML grows table '") + table->name() +
                                     "' by more empty-key indices than a reader accepts");
        }
        stored = &keys.appendNumbered(pendingIndex, std::move(value));
      }
    } else if (!name.empty()) {
      // The start of a key element; "__Empty" and a number stand for the empty key of that index.
      if (startsWith(name, TaggedXMLProtocol::EmptyKeyPrefix)) {
        std::string_view digits = name.substr(TaggedXMLProtocol::EmptyKeyPrefix.size());
        Cell number(Str(digits.data(), digits.size()));
        int index = -1;
        if (number.isA() != NumericCell || !number.get(index).ok() || index < 0)
          return Status::makeError(Str("Tagged XML element <") + Str(name.data(), name.size()) + "> in table '" +
                                   table->name() + "' does not name an index");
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
    } else {
      scanner.skip('<');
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
