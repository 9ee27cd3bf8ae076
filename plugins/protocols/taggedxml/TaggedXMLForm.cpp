#include "plugins/protocols/taggedxml/TaggedXMLForm.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLProtocol.h"
#include "table/Npos.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX::taggedxml {

namespace {

// White space that splits a word for the tag reader; the blank itself is escaped.
constexpr char Splitting[] = "\t\n\v\f\r";

bool startsWith(std::string const& text, Str const& prefix) { return text.rfind(prefix.str(), 0) == 0; }

// Calls found(cell) for each nested table's cell after the keys, row by row as the writer meets them.
template <class Found>
void forNestedCells(Table const& table, Found const& found) {
  std::size_t const count = table.indices();
  std::size_t const width = table.items();
  std::vector<IndexView> columns;
  columns.reserve(count);
  for (std::size_t i = 0; i < count; ++i) columns.push_back(table.storage()->index(i));
  for (std::size_t j = 1; j < width; ++j) {
    for (IndexView const& column : columns) {
      if (j < column.size() && column[j].isA() == TableCell && !found(column[j])) return;
    }
  }
}

Status refusal(Str const& tableName, Str const& reason) {
  return Status::makeError(Str("Unable to save table '") + tableName + "' as tagged XML: " + reason);
}

struct Inspection {
  TableWalk path;
  std::size_t growth = 0;
};

Status walk(Table const& table, Table const* attributes, bool withAttributes, int depth, Inspection& state) {
  if (state.path.contains(table.storage())) return refusal(table.name(), "it contains itself");
  if (depth > MaximumDepth)
    return refusal(table.name(), Str("tables nest more than ") + Str::asString(MaximumDepth) + " deep");
  if (!nameCarried(table.name().str())) return refusal(table.name(), "its name holds a tab or a line break");

  // Reading "__Empty" + i grows the table to i + 1 indices at most.
  std::size_t const count = table.indices();
  std::size_t lastEmpty = npos;
  for (std::size_t i = 0; i < count; ++i) {
    Str key = keyText(table, i);
    if (key.empty())
      lastEmpty = i;
    else if (!keyCarried(key.str()))
      return refusal(table.name(), Str("the key '") + key + "' cannot be told apart from the format's own elements");
  }
  if (lastEmpty != npos) {
    state.growth += lastEmpty + 1;
    if (state.growth > MaximumEmptyGrowth)
      return refusal(table.name(), "too many indices lie before an empty key for a reader to accept");
  }

  state.path.enter(table);
  Status status;
  forNestedCells(table, [&](Cell const& cell) {
    // A table cell that gives no table is written as an empty table, which needs no look.
    Cell::TableOf const nested = cell.tableOf();
    if (nested) status = walk(**nested, nullptr, true, depth + 1, state);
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

void appendExactText(std::string& out, double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  char buffer[32] = "## ";
  char* p = std::to_chars(buffer + 3, buffer + 15, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))).ptr;
  *p++ = ' ';
  p = std::to_chars(p, buffer + sizeof buffer, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))).ptr;
  out.append(buffer, static_cast<std::size_t>(p - buffer));
}

namespace {

// The cell elements and bytes the document of table will hold, each distinct table weighed once, so that
// the walk below, which takes every path, has no more paths than elements to write.
Status count(Table const& table, Table const* attributes, Sink* sink) {
  enum Role { Saved, WithAttributes, WithoutAttributes };
  auto weigh = [&](Table const& t, int role, std::vector<TablePathCount::Part>& parts) {
    std::size_t const count = t.indices();
    std::size_t const width = t.items();
    forNestedCells(t, [&](Cell const& cell) {
      Ptr<Table> nested;
      cell.get(nested).ignore();
      parts.push_back({nested.get(), WithAttributes, nested});
      return true;
    });
    if (role == Saved && attributes) {
      if (attributes->items() != 0) parts.push_back({attributes, WithoutAttributes, {}});
    } else if (role != WithoutAttributes) {
      if (Ptr<Table> own = t.getAttributes(); own->items() != 0) parts.push_back({own.get(), WithoutAttributes, own});
    }
    // A table one item wide writes an element for each key, a wider one for each cell after the key.
    return width == 1 ? count : count * (width == 0 ? 0 : width - 1);
  };
  TablePathCount counter(weigh, MaximumDepth);
  TablePathCount::Weight weight;
  if (!counter.count(table, Saved, weight)) {
    if (counter.refusal() == TableWalk::Recurs) return refusal(counter.culprit(), "it contains itself");
    return refusal(counter.culprit(), Str("tables nest more than ") + Str::asString(MaximumDepth) + " deep");
  }
  if (weight.cells > MaximumCells)
    return refusal(table.name(), Str("it would write ") + TablePathCount::text(weight.cells) +
                                     " cells, more than the " + TablePathCount::text(MaximumCells) +
                                     " a document holds");
  if (!counter.withinBytes(weight)) return refusal(table.name(), counter.bytesRefusal(weight));
  if (sink) sink->limit(TablePathCount::byteBound(counter.held()));
  return Status();
}

}  // namespace

Status inspect(Table const& table, Table const* attributes, Sink* sink) {
  Status status = count(table, attributes, sink);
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
