#include "plugins/protocols/sqldrav/SQLFlatProtocol.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plugins/protocols/sqldrav/ColumnNames.h"
#include "plugins/protocols/sqldrav/SQLSink.h"
#include "plugins/protocols/sqldrav/SliceCheck.h"
#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/FetchAhead.h"
#include "table/Table.h"
#include "table/TableImplementation.h"
#include "table/TableWalk.h"

namespace VX {

const Str SQLFlatProtocol::ProtocolName("SQLFlat");
const Str SQLFlatProtocol::Delimiter("'");
const Str SQLFlatProtocol::Quotes("\"");

SQLFlatProtocol::SQLFlatProtocol() { name(ProtocolName); }
SQLFlatProtocol::~SQLFlatProtocol() = default;

Status SQLFlatProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& data) const {
  // Checked before the sink's first write deletes the slice.
  Ptr<SQLSink> sql = sink.dynamicCast<SQLSink>();
  if (!sql.isNull()) {
    Status inside = SliceCheck::rowsInside(Ptr<Table const>(sql->categories()), Ptr<Table const>(data));
    if (!inside.ok()) return inside;
  }
  return setData(sink, Ptr<Table const>(data));
}

namespace {

// The items 1 and up of a table as rows: its keys as the columns, an empty cell as NULL and any other cell as
// its text (a text that looks like a literal is still data).
class TableRows : public SQLRows {
public:
  explicit TableRows(Table const& table) : m_table(table), m_items(table.items()) {}
  std::size_t columns() const override { return m_table.indices(); }
  Str column(std::size_t j) const override {
    Str key;
    m_table.at(j, 0).get(key, 0).ignore();
    return key;
  }
  bool more() override { return m_item + 1 < m_items; }
  void next() override { ++m_item; }
  bool value(std::size_t j, std::string& text) override {
    Cell const& cell = m_table.at(j, m_item);
    if (cell.isA() == EmptyCell) return false;
    SqlText::cellText(cell, text);
    return true;
  }

private:
  Table const& m_table;
  std::size_t m_items;
  std::size_t m_item = 0;
};

// Weighs the rows as the SQL sink counts their values, against what the table holds: a row for each item of
// the longest index, and in it a value for each index, NULL where the index has no cell, weighed as its
// keyword; a text many cells share lies in memory once and is written in each of its rows. A save it takes
// sets an SQL sink's limit.
Status weighRows(Table const& data, Sink& sink) {
  auto weigh = [](Table const& t, int, TablePathCount::Own& own, std::vector<TablePathCount::Part>&) {
    std::size_t const width = t.items(), rows = width == 0 ? 0 : width - 1;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < t.indices(); ++i) {
      IndexView const index = t.storage()->index(i);
      std::size_t const items = std::min(width, index.size());
      std::size_t values = 0;  // of the index's rows, those not NULL
      for (std::size_t j = 0; j < items; ++j) {
        if (j + FetchDistance < items) fetchObject(index[j + FetchDistance]);
        Cell const& cell = index[j];
        if (cell.isA() == EmptyCell) continue;
        values += j != 0;
        if (cell.empty()) continue;
        bool const text = cell.isA() == StringCell || cell.isA() == ErrorCell;
        std::size_t length = 0, held = 0;
        if (j == 0) {
          // The key names its column.
          own.holds(text ? cell.textOf()->size() : 0);
        } else if (text && own.textMetBefore(cell, length)) {
          bytes += length;
        } else {
          length = SqlText::cellTextLength(cell, own.exact(), held);
          bytes += length;
          if (text)
            own.holdsText(cell, held, length);
          else
            own.holds(held);
        }
      }
      bytes = TablePathCount::sum(bytes, (rows - values) * SqlText::NullLength);
    }
    own.writes(t.indices() * rows, bytes);
  };
  TablePathCount counter(weigh, 1);
  TablePathCount::Weight weight;
  if (!counter.count(data, 0, weight)) return Status::makeError(Str("The table cannot be saved: ") + counter.refusal());
  if (weight.cells > SQLFlatProtocol::MaxValues)
    return Status::makeError(Str("The table cannot be saved: ") +
                             counter.cellsRefusal(weight.cells, SQLFlatProtocol::MaxValues));
  if (!counter.withinBytes(weight))
    return Status::makeError(Str("The table cannot be saved: ") + counter.bytesRefusal(weight));
  if (dynamic_cast<SQLSink*>(&sink)) sink.limit(TablePathCount::byteBound(counter.held()));
  return Status();
}

}  // namespace

Status SQLFlatProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& data) const {
  if (data.isNull() || data->items() == 0) return Status();
  TableRows rows(*data);
  if (Status named = ColumnNames::distinct(rows); !named.ok()) return named;
  if (!sink.isNull()) {
    Status weighed = weighRows(*data, *sink);
    if (!weighed.ok()) return weighed;
  }
  return writeRows(sink, rows);
}

Status SQLFlatProtocol::writeRows(Ptr<Sink> const& sink, SQLRows& rows) const {
  // The SQL sink may bind the values; any other sink takes the text.
  auto* sql = dynamic_cast<SQLSink*>(sink.get());
  Status result;
  // The first batch counts the keys' item: each batch spans BatchItems item numbers.
  for (bool first = true; result.ok() && (first || rows.more()); first = false) {
    std::size_t count = first ? BatchItems - 1 : BatchItems;
    result = sql ? sql->writeRows(rows, count, !first) : sink->write(SQLSink::rowsText(rows, count), !first);
  }
  return result;
}

Str SQLFlatProtocol::makeSafeString(Str const& value, Str const& delimiter) const {
  std::string const& v = value.str();
  std::string const& d = delimiter.str();
  if (d.empty()) return value;
  std::size_t n = d.size();
  if (v.size() >= 2 * n && v.compare(0, n, d) == 0 && v.compare(v.size() - n, n, d) == 0) {
    // Already one literal only when every delimiter inside comes doubled.
    std::size_t end = v.size() - n;
    bool whole = true;
    for (std::size_t at = v.find(d, n); whole && at != std::string::npos && at < end; at = v.find(d, at + 2 * n))
      whole = at + 2 * n <= end && v.compare(at + n, n, d) == 0;
    if (whole) return value;
  }
  std::string out;
  out.reserve(v.size() + 2 * n + 8);
  out.append(d);
  for (std::size_t at = 0;;) {
    std::size_t next = v.find(d, at);
    if (next == std::string::npos) {
      out.append(v, at, std::string::npos);
      break;
    }
    out.append(v, at, next + n - at).append(d);
    at = next + n;
  }
  out.append(d);
  return Str(std::move(out));
}

Str SQLFlatProtocol::escapeQuotes(Str const& value) const {
  std::string out;
  for (char c : value.str()) {
    out.push_back(c);
    if (c == '"') out.push_back(c);
  }
  return Str(std::move(out));
}

}  // namespace VX
