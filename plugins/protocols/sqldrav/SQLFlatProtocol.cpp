#include "plugins/protocols/sqldrav/SQLFlatProtocol.h"

#include <algorithm>
#include <string>

#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX {

const Str SQLFlatProtocol::ProtocolName("SQLFlat");
const Str SQLFlatProtocol::Delimiter("'");
const Str SQLFlatProtocol::Quotes("\"");

SQLFlatProtocol::SQLFlatProtocol() { name(ProtocolName); }
SQLFlatProtocol::~SQLFlatProtocol() = default;

Status SQLFlatProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& data) const {
  return setData(sink, Ptr<Table const>(data));
}

Status SQLFlatProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& data) const {
  if (data.isNull()) return Status();
  Table const& table = *data;
  std::size_t items = table.items(), indices = table.indices();
  if (items == 0) return Status();
  Str head(" (");
  for (std::size_t j = 0; j < indices; ++j) {
    Str key;
    table.at(j, 0).get(key, 0).ignore();
    if (j) head.append(", ");
    head.append(SqlText::identifier(key));
  }
  head.append(") values ");
  // Each batch carries its own rows only: the first write replaces the slice, the later ones add to it.
  Status result;
  for (std::size_t first = 0; first < items && result.ok(); first += BatchItems) {
    std::size_t end = std::min(items, first + BatchItems);
    Str text = head;
    for (std::size_t i = std::max<std::size_t>(first, 1); i < end; ++i) {
      text.append(i == first || i == 1 ? " (" : ",(");
      for (std::size_t j = 0; j < indices; ++j) {
        if (j) text.append(", ");
        Cell const& cell = table.at(j, i);
        // A cell's text is data: always quoted, so a text that looks like a literal keeps its quotes.
        if (cell.isA() == EmptyCell)
          text.append("NULL");
        else
          text.append(SqlText::literal(SqlText::cellText(cell)));
      }
      text.append(")");
    }
    result = sink->write(text, first != 0);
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
