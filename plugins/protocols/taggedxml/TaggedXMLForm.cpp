#include "plugins/protocols/taggedxml/TaggedXMLForm.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "stream/RepeatedKey.h"
#include "table/FetchAhead.h"
#include "table/Npos.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX::taggedxml {

namespace {

// White space that splits a word for the tag reader; the blank itself is escaped.
constexpr char Splitting[] = "\t\n\v\f\r";

bool startsWith(std::string const& text, Str const& prefix) { return text.rfind(prefix.str(), 0) == 0; }

// Calls found(table) for each nested table after the keys, row by row as the writer meets them (a cell of
// another maker's that gives no table holds none).
template <class Found>
void forNestedTables(Table const& table, Found const& found) {
  std::size_t const count = table.indices();
  std::size_t const width = table.items();
  std::vector<IndexView> columns;
  columns.reserve(count);
  for (std::size_t i = 0; i < count; ++i) columns.push_back(table.storage()->index(i));
  for (std::size_t j = 1; j < width; ++j) {
    for (IndexView const& column : columns) {
      if (j >= column.size() || column[j].isA() != TableCell) continue;
      if (Cell::TableOf const nested = column[j].tableOf(); nested && !found(**nested)) return;
    }
  }
}

Status refusal(Str const& tableName, Str const& reason) {
  return Status::makeError(Str("Unable to save table '") + tableName + "' as tagged XML: " + reason);
}

struct Inspection {
  TableWalk path;
  std::size_t growth = 0;
  // The tables whose keys were checked: a table shared by many cells has the same keys at each.
  std::unordered_set<TableImplementation const*> keysChecked;
};

// A load finds an index by the text of its element name and appends to the first index of that text, so a
// later index of the same key text would lose its own shape in the earlier one. keys holds each index's key
// text; those without one are numbered apart. Linear in the indices.
Status repeatedKeys(Table const& table, std::vector<Str> const& keys) {
  std::size_t const count = keys.size();
  auto refused = [&](std::size_t first, std::size_t later) {
    return refusal(table.name(), Str(repeatedKey(later, "", "'" + keys[later].str() + "'", first)));
  };
  // Few keys are compared with each other sooner than hashed.
  constexpr std::size_t Compared = 12;
  if (count <= Compared) {
    for (std::size_t i = 1; i < count; ++i) {
      if (keys[i].empty()) continue;
      for (std::size_t k = 0; k < i; ++k)
        if (keys[k] == keys[i]) return refused(k, i);
    }
    return Status();
  }
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (keys[i].empty()) continue;
    auto const [at, added] = seen.emplace(std::string_view(keys[i].data(), keys[i].size()), i);
    if (!added) return refused(at->second, i);
  }
  return Status();
}

// A load puts a table met under an index without a key text in the first index without one, so a table held by
// a later such index would move there. keys as for repeatedKeys. Reads the cells of those later indices only.
Status keylessTables(Table const& table, std::vector<Str> const& keys) {
  std::size_t const count = keys.size();
  std::size_t first = npos;
  for (std::size_t i = 0; i < count; ++i) {
    if (!keys[i].empty()) continue;
    if (first == npos) {
      first = i;
      continue;
    }
    IndexView const index = table.storage()->index(i);
    for (std::size_t j = 1; j < index.size(); ++j)
      if (index[j].isA() == TableCell)
        return refusal(table.name(), Str("index " + std::to_string(i) + " has no key and holds a table in item " +
                                         std::to_string(j) + ", which a load would put in index " +
                                         std::to_string(first) + ", the first index without a key"));
  }
  return Status();
}

Status walk(Table const& table, Table const* attributes, bool withAttributes, int depth, Inspection& state) {
  if (state.path.contains(table.storage())) return refusal(table.name(), "it contains itself");
  if (depth > MaximumDepth)
    return refusal(table.name(), Str("tables nest more than ") + Str::asString(MaximumDepth) + " deep");
  if (!nameCarried(table.name().str())) return refusal(table.name(), "its name holds a tab or a line break");

  // Reading "__Empty" + i grows the table to i + 1 indices at most.
  std::size_t const count = table.indices();
  bool const checkKeys = state.keysChecked.insert(table.storage()).second;
  std::vector<Str> keys;
  if (checkKeys) keys.reserve(count);
  std::size_t lastEmpty = npos;
  for (std::size_t i = 0; i < count; ++i) {
    Str key = keyText(table, i);
    if (key.empty())
      lastEmpty = i;
    else if (!keyCarried(key.str()))
      return refusal(table.name(), Str("the key '") + key + "' cannot be told apart from the format's own elements");
    if (!checkKeys) continue;
    // An element name holds no table: a load would give the index an empty key.
    if (table.at(i, 0).isA() == TableCell)
      return refusal(table.name(), Str("the key of index " + std::to_string(i) +
                                       " is a table, which no element name can hold, and a load would give the "
                                       "index an empty key"));
    keys.push_back(std::move(key));
  }
  if (checkKeys) {
    Status status = repeatedKeys(table, keys);
    if (status.ok()) status = keylessTables(table, keys);
    if (!status.ok()) return status;
  }
  if (lastEmpty != npos) {
    state.growth += lastEmpty + 1;
    if (state.growth > MaximumEmptyGrowth)
      return refusal(table.name(), "too many indices lie before an empty key for a reader to accept");
  }

  state.path.enter(table);
  Status status;
  forNestedTables(table, [&](Table const& nested) {
    status = walk(nested, nullptr, true, depth + 1, state);
    return status.ok();
  });
  if (!status.ok()) return status;
  if (withAttributes) {
    Ptr<Table> own;
    if (!attributes) {
      own = table.getAttributes();
      attributes = own.get();
    }
    if (attributes->items() != 0) {
      status = walk(*attributes, nullptr, false, depth + 1, state);
      if (!status.ok()) return status;
    }
  }
  state.path.leave();
  return Status();
}

}  // namespace

bool keyCarried(std::string const& key) {
  if (key == TaggedXMLProtocol::TableElement.str() || key == TaggedXMLProtocol::AttributesElement.str()) return false;
  if (!key.empty() && key[0] == '/') return false;
  if (startsWith(key, TaggedXMLProtocol::EmptyKeyPrefix)) return false;
  return key.find_first_of(Splitting) == std::string::npos;
}

bool nameCarried(std::string const& name) { return name.find_first_of(Splitting) == std::string::npos; }

Str keyText(Table const& table, std::size_t index) {
  Str text;
  if (!table.at(index, 0).keyText(text).ok()) return Str();
  return text;
}

Str cellText(Cell const& cell) {
  Str text;
  cell.get(text, -1).ignore();
  if (cell.isA() != NumericCell) return text;
  AnalyticDouble number;
  cell.get(number).ignore();
  if (!number.isValid() || Cell::ExactPrefix.comparePrefix(text, false, 1) == 0) return text;
  Cell back(text);
  double read = 0.0;
  if (back.isA() == NumericCell && back.get(read).ok() && read == number.value) return text;
  std::string exact;
  appendExactText(exact, number.value);
  return Str(std::move(exact));
}

namespace {

// The exact form into buffer, which has room for 32 bytes; its length.
std::size_t exactText(double value, char* buffer) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  std::memcpy(buffer, "## ", 3);
  char* p = std::to_chars(buffer + 3, buffer + 15, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))).ptr;
  *p++ = ' ';
  p = std::to_chars(p, buffer + 32, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))).ptr;
  return static_cast<std::size_t>(p - buffer);
}

}  // namespace

void appendExactText(std::string& out, double value) {
  char buffer[32];
  out.append(buffer, exactText(value, buffer));
}

namespace {

// How a valid number is written: its digits, the exact form, or as cellText gives it.
enum class NumberForm { Digits, Exact, Text };

NumberForm numberForm(AnalyticDouble const& number) {
  double const v = number.value;
  if (!number.isValid()) return NumberForm::Text;
  if (v == std::trunc(v) && v > -2147483649.0 && v < 2147483648.0 && !(v == 0 && std::signbit(v)))
    return NumberForm::Digits;
  if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0 || std::fabs(v - std::trunc(v)) > 1e-6)
    return NumberForm::Exact;
  return NumberForm::Text;
}

// The digits of a whole number of the 32-bit range into digits (room for 16); their count.
std::size_t wholeDigits(double value, char* digits) {
  return static_cast<std::size_t>(std::to_chars(digits, digits + 16, static_cast<long long>(value)).ptr - digits);
}

}  // namespace

void appendCellText(std::string& out, Cell const& cell) {
  CellType const kind = cell.isA();
  if (kind == StringCell || kind == ErrorCell) {
    XMLProtocol::appendXMLSafe(out, cell.textOf()->str(), false);
    return;
  }
  if (kind == NumericCell) {
    AnalyticDouble const number = cell.number();
    switch (numberForm(number)) {
      case NumberForm::Digits: {
        char digits[16];
        out.append(digits, wholeDigits(number.value, digits));
        return;
      }
      case NumberForm::Exact: appendExactText(out, number.value); return;
      case NumberForm::Text: break;
    }
  }
  XMLProtocol::appendXMLSafe(out, cellText(cell).str(), false);
}

std::size_t cellTextLength(Cell const& cell, bool exact, std::size_t& held) {
  held = 0;
  CellType const kind = cell.isA();
  if (kind == StringCell || kind == ErrorCell) {
    Cell::TextOf const text = cell.textOf();
    held = text->size();
    return exact ? XMLProtocol::xmlSafeLength(text->str(), false) : held * XMLProtocol::MostEscaped;
  }
  if (kind == NumericCell) {
    if (!exact) return Cell::NumberTextRoom;  // room for any of its forms
    AnalyticDouble const number = cell.number();
    switch (numberForm(number)) {
      case NumberForm::Digits: {
        char digits[16];
        return wholeDigits(number.value, digits);
      }
      case NumberForm::Exact: {
        char buffer[32];
        return exactText(number.value, buffer);
      }
      case NumberForm::Text: break;
    }
  }
  return XMLProtocol::xmlSafeLength(cellText(cell).str(), false);
}

namespace {

// The cell elements and bytes the document of table will hold, each distinct table weighed once, so that
// the walk below, which takes every path, has no more paths than elements to write.
Status count(Table const& table, Table const* attributes, Sink* sink, TableImplementation const** leftTexts) {
  enum Role { Saved, WithAttributes, WithoutAttributes };
  // The fixed parts of what a block writes: "<Table Name=\"" and "\">" with its line feed, the end line, and the
  // lines around an attribute block.
  std::size_t const startLine = TaggedXMLProtocol::TableElement.size() + 11;
  std::size_t const endLine = TaggedXMLProtocol::TableEnd.size() + 3;
  std::size_t const attributeLines =
      TaggedXMLProtocol::AttributesElement.size() + TaggedXMLProtocol::AttributesEnd.size() + 6;
  Ptr<Table> const nullTable = makePtr<Table>(Str(NullTableName));
  auto weigh = [&](Table const& t, int role, TablePathCount::Own& own, std::vector<TablePathCount::Part>& parts) {
    std::size_t const count = t.indices();
    std::size_t const width = t.items();
    TableImplementation const& storage = *t.storage();
    std::size_t bytes = startLine + XMLProtocol::xmlSafeLength(t.name().str(), true) + endLine;
    // Every index names an element at every item after its key ("<K>" and "</K>" with a line feed), or once
    // in a table one item wide ("<K></K>"); each element name is the escaped key or "__Empty" and the index.
    std::size_t names = 0;
    for (std::size_t i = 0; i < count; ++i) {
      Str const key = keyText(t, i);
      names += key.empty() ? TaggedXMLProtocol::EmptyKeyPrefix.size() + TablePathCount::digits(i)
                           : XMLProtocol::xmlSafeLength(key.str(), true);
    }
    std::size_t const elements = width == 1 ? count : count * (width == 0 ? 0 : width - 1);
    if (width == 1) bytes += 2 * names + 5 * count;
    if (width > 1) bytes += (width - 1) * (2 * names + 6 * count);
    // What a cell puts between its tags: its text, or a line feed and the block of its table. An index's
    // first cell is its key, which the element names.
    for (std::size_t i = 0; i < count; ++i) {
      IndexView const index = storage.index(i);
      std::size_t const items = std::min(width, index.size());
      for (std::size_t j = 0; j < items; ++j) {
        // Objects are asked for ahead: a text's is read, or asked whether other cells share it.
        if (j + FetchDistance < items) fetchObject(index[j + FetchDistance]);
        Cell const& cell = index[j];
        CellType const kind = cell.isA();
        if (kind == EmptyCell) continue;
        std::size_t held = 0;
        bool const text = kind == StringCell || kind == ErrorCell;
        if (j == 0) {
          if (text) held = cell.textOf()->size();
        } else if (kind == TableCell) {
          ++bytes;  // the line feed before the table's block
          // A cell of another maker's that gives no table is written as an empty table.
          Cell::TableOf const nested = cell.tableOf();
          parts.push_back(nested ? TablePathCount::Part{nested->get(), WithAttributes, *nested}
                                 : TablePathCount::Part{nullTable.get(), WithAttributes, {}});
        } else if (text && own.leavesText(cell)) {
          // Its text unread: the writer hands the sink what it writes for it.
        } else if (kind == NumericCell && !own.exact() && cell.number().valid) {
          bytes += Cell::NumberTextRoom;  // room for any of its forms, as cellTextLength weighs it
        } else if (std::size_t length = 0; text && !cell.empty() && own.textMetBefore(cell, length)) {
          // A text other cells share, weighed where it was met first: written again here.
          bytes += length;
          continue;
        } else {
          length = cellTextLength(cell, own.exact(), held);
          bytes += length;
          if (text && !cell.empty()) {
            own.holdsText(cell, held, length);
            continue;
          }
        }
        if (!cell.empty()) own.holds(held);
      }
    }
    Table const* written = nullptr;
    Ptr<Table> mine;
    if (role == Saved && attributes) {
      written = attributes;
    } else if (role != WithoutAttributes) {
      mine = t.getAttributes();
      written = mine.get();
    }
    if (written && written->items() != 0) {
      parts.push_back({written, WithoutAttributes, mine});
      bytes += attributeLines;
    }
    own.writes(elements, bytes);
  };
  TablePathCount counter(weigh, MaximumDepth);
  if (leftTexts) {
    counter.leaveSavedTexts();
    *leftTexts = nullptr;
  }
  TablePathCount::Weight weight;
  if (!counter.count(table, Saved, weight)) {
    if (counter.refusal() == TableWalk::Recurs) return refusal(counter.culprit(), "it contains itself");
    return refusal(counter.culprit(), Str("tables nest more than ") + Str::asString(MaximumDepth) + " deep");
  }
  if (weight.cells > MaximumCells) return refusal(table.name(), counter.cellsRefusal(weight.cells, MaximumCells));
  if (!counter.withinBytes(weight)) return refusal(table.name(), counter.bytesRefusal(weight));
  if (sink) sink->limit(TablePathCount::byteBound(counter.held()));
  if (leftTexts && counter.leftSavedTexts()) *leftTexts = table.storage();
  return Status();
}

}  // namespace

Status inspect(Table const& table, Table const* attributes, Sink* sink, TableImplementation const** leftTexts) {
  Status status = count(table, attributes, sink, leftTexts);
  if (!status.ok()) return status;
  Inspection state;
  return walk(table, attributes, true, 1, state);
}

Ptr<Table> mergePersistence(Table const& table, Ptr<Table> const& persistence) {
  Ptr<Table> entry = makePtr<Table>(Str("Attributes"));
  entry->at(Str("Persistence"), 1) = Cell(persistence);
  Ptr<Table> merged;
  table.getAttributes()->overlay(entry, merged, false, false, true).ignore();
  return merged;
}

}  // namespace VX::taggedxml
