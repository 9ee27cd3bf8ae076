#include "plugins/protocols/sqldravel/rev-1/DravelRows.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "plugins/protocols/sqldrav/SqlText.h"
#include "plugins/protocols/sqldravel/rev-1/StoredKeys.h"
#include "stream/Sink.h"
#include "table/FetchAhead.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX {

namespace {

char const* const ColumnNames[] = {"DravelId", "TableId", "Tag", "Item", "Value", "RelatedTableId", "AttributeTableId"};

// The digits of the numbers below count, in decimal.
std::size_t digitsBelow(std::size_t count) {
  std::size_t digits = 0;
  for (std::size_t from = 0, to = 10, width = 1; from < count; ++width) {
    digits += (std::min(count, to) - from) * width;
    from = to;
    to = to > SIZE_MAX / 10 ? SIZE_MAX : to * 10;
  }
  return digits;
}

// The most characters an id's text takes: the digits of the largest int and a sign.
constexpr std::size_t IdRoom = std::numeric_limits<int>::digits10 + 2;

// A number as its cell's text gives it.
void numberText(int value, std::string& text) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.assign(digits, end);
}

}  // namespace

DravelRows::DravelRows(int dravelId, Str const& name, Ptr<Table const> const& data)
    : m_dravelId(dravelId), m_data(data), m_name(name) {}

bool DravelRows::hasAttributes(Table const& table) {
  Ptr<Table> attributes = table.getAttributes();
  return !attributes.isNull() && attributes->items() >= 1;
}

Status DravelRows::check(Ptr<Table const> const& data) {
  // Depth first without recursion; a table met again on its own path (through attributes too) never ends.
  struct Step {
    Ptr<Table const> table;
    bool leaving;
  };
  std::vector<Step> steps;
  std::unordered_set<TableImplementation const*> onPath, done;
  if (!data.isNull()) steps.push_back({data, false});
  while (!steps.empty()) {
    Step step = std::move(steps.back());
    steps.pop_back();
    Table const& t = *step.table;
    TableImplementation const* storage = t.storage();
    if (step.leaving) {
      onPath.erase(storage);
      done.insert(storage);
      continue;
    }
    if (storage && onPath.count(storage)) return Status::makeError("A table that contains itself cannot be saved");
    if (storage && done.count(storage)) continue;
    if (storage) onPath.insert(storage);
    steps.push_back({step.table, true});
    if (hasAttributes(t)) steps.push_back({Ptr<Table const>(t.getAttributes()), false});
    std::size_t const indices = t.indices();
    for (std::size_t j = 0; j < indices; ++j) {
      Str key;
      Status status = t.at(j, 0).get(key, 0);
      if (!status.ok()) return status;
      // Each index as far as it holds items: those beyond are empty cells.
      for (Cell const& cell : t.storage()->index(j)) {
        Cell::TableOf const nested = cell.tableOf();
        if (nested) steps.push_back({Ptr<Table const>(*nested), false});
      }
    }
    // Indices that a load would find as one lose cells on the way back: refused before the first row.
    Status status = StoredKeys::check(t);
    if (!status.ok()) return status;
  }
  return Status();
}

Status DravelRows::measure(Ptr<Table const> const& data, int maxDepth, std::size_t maxRows, Sink* sink) {
  if (data.isNull()) return Status();
  // Every index writes a row at every item up to the table's width, its missing items as empty values; a row
  // carries its key, its item number and its value, besides ids (the save's and its table's, and the nested
  // table's and its attributes' where it names them), weighed at the most an id's text takes, since they are
  // given only as the rows are written and the sink holds the rows to what is weighed here.
  auto weigh = [](Table const& t, int, TablePathCount::Own& own, std::vector<TablePathCount::Part>& parts) {
    std::size_t const indices = t.indices(), width = t.items();
    TableImplementation const& storage = *t.storage();
    std::size_t const itemDigits = digitsBelow(width);
    std::size_t bytes = 0;
    for (std::size_t j = 0; j < indices; ++j) {
      IndexView const index = storage.index(j);
      std::size_t const items = std::min(width, index.size());
      std::size_t keyLength = 0, held = 0;
      if (items != 0) keyLength = SqlText::cellTextLength(index[0], true, held);
      bytes += width * (keyLength + 2 * IdRoom) + itemDigits;
      for (std::size_t i = 0; i < items; ++i) {
        if (i + FetchDistance < items) fetchObject(index[i + FetchDistance]);
        Cell const& cell = index[i];
        if (cell.isA() == EmptyCell) continue;
        if (cell.isA() == TableCell) {
          held = 0;
          bytes += IdRoom;  // the id the row gives its table
          if (Cell::TableOf const nested = cell.tableOf()) {
            Table const& inner = **nested;
            bytes += inner.name().size() + (hasAttributes(inner) ? IdRoom : 0);
            parts.push_back({&inner, 0, *nested});
          } else {
            bytes += sizeof NullTableName - 1;  // a cell of another maker's that gives none: an empty table
          }
        } else {
          // A text other cells share holds its length once and is read once, and is written at each of them.
          bool const text = i != 0 && (cell.isA() == StringCell || cell.isA() == ErrorCell) && !cell.empty();
          std::size_t length = 0;
          if (text && own.textMetBefore(cell, length)) {
            bytes += length;
            continue;
          }
          length = SqlText::cellTextLength(cell, own.exact() || i == 0, held);
          bytes += length;
          if (text) {
            own.holdsText(cell, held, length);
            continue;
          }
        }
        if (!cell.empty()) own.holds(held);
      }
    }
    if (hasAttributes(t)) {
      Ptr<Table> attributes = t.getAttributes();
      parts.push_back({attributes.get(), 0, attributes});
    }
    own.writes(indices * width, bytes);
  };
  TablePathCount counter(weigh, maxDepth);
  TablePathCount::Weight weight;
  if (!counter.count(*data, 0, weight)) {
    if (counter.refusal() == TableWalk::Recurs)
      return Status::makeError("A table that contains itself cannot be saved");
    return Status::makeError(Str("Tables nested deeper than ") + Str::asString(maxDepth) + " levels cannot be saved");
  }
  std::size_t const rows = weight.cells == SIZE_MAX ? SIZE_MAX : weight.cells + 1;
  if (rows > maxRows)
    return Status::makeError(Str("The table cannot be saved: ") + counter.cellsRefusal(rows, maxRows));
  if (!counter.withinBytes(weight))
    return Status::makeError(Str("The table cannot be saved: ") + counter.bytesRefusal(weight));
  if (sink) sink->limit(TablePathCount::byteBound(counter.held()));
  return Status();
}

std::size_t DravelRows::columns() const { return std::size(ColumnNames); }

Str DravelRows::column(std::size_t j) const { return Str(ColumnNames[j]); }

bool DravelRows::more() {
  if (!m_headDone) return true;
  while (!m_frames.empty()) {
    Frame& top = m_frames.back();
    if (!top.attributesSeen) {
      top.attributesSeen = true;
      if (hasAttributes(*top.table)) push(Ptr<Table const>(top.table->getAttributes()), ++m_lastId);
      continue;
    }
    if (top.index < top.indices) {
      if (top.item < top.items) return true;
      ++top.index;
      top.item = 0;
      continue;
    }
    m_frames.pop_back();
  }
  return false;
}

void DravelRows::push(Ptr<Table const> table, int id) {
  Frame frame;
  frame.indices = table->indices();
  frame.items = table->items();
  frame.table = std::move(table);
  frame.id = id;
  m_frames.push_back(std::move(frame));
}

void DravelRows::next() {
  m_cell = nullptr;
  if (!m_headDone) {
    m_headDone = true;
    m_table = 1;
    m_tag = Str("Attributes");
    m_item = 1;
    m_text = m_name;
    m_related = 2;
    m_attribute = !m_data.isNull() && hasAttributes(*m_data) ? 3 : 0;
    if (!m_data.isNull()) push(m_data, 2);
    return;
  }
  Frame& top = m_frames.back();
  Table const& t = *top.table;
  // The key in the exact text its own row's value is written in: a load finds the index again by it, where
  // a number's 16-digit text could name another number and split the index in two.
  if (top.item == 0) top.key = SqlText::cellText(t.at(top.index, 0));
  Cell const& cell = t.at(top.index, top.item);
  m_table = top.id;
  m_tag = top.key;
  m_item = static_cast<int>(top.item);
  ++top.item;
  m_related = m_attribute = 0;
  if (cell.isA() != TableCell) {
    m_cell = &cell;
    return;
  }
  m_related = ++m_lastId;
  Ptr<Table const> nested;
  cell.get(nested).ignore();
  // A cell of another maker's that gives no table is saved as the empty table it displays as.
  m_text = nested.isNull() ? Str(NullTableName) : nested->name();
  if (nested.isNull()) return;
  if (hasAttributes(*nested)) m_attribute = m_related + 1;
  push(std::move(nested), m_related);  // top is no longer valid
}

bool DravelRows::value(std::size_t j, std::string& text) {
  switch (j) {
    case 0: numberText(m_dravelId, text); return true;
    case 1: numberText(m_table, text); return true;
    case 2: text = m_tag.str(); return true;
    case 3: numberText(m_item, text); return true;
    case 4: text = m_cell ? SqlText::cellText(*m_cell).str() : m_text.str(); return true;
    case 5:
      if (!m_related) return false;
      numberText(m_related, text);
      return true;
    default:
      if (!m_attribute) return false;
      numberText(m_attribute, text);
      return true;
  }
}

}  // namespace VX
