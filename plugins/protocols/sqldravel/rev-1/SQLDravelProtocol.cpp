#include "plugins/protocols/sqldravel/rev-1/SQLDravelProtocol.h"

#include <string>

#include "plugins/protocols/sqldrav/SQLSink.h"
#include "plugins/protocols/sqldrav/SqlText.h"
#include "plugins/protocols/sqldravel/rev-1/DravelRows.h"
#include "plugins/protocols/sqldravel/rev-1/SQLDravelQuery.h"
#include "plugins/protocols/sqldravel/rev-1/ShownText.h"
#include "plugins/protocols/sqldravel/rev-1/StoredRows.h"
#include "table/Cell.h"
#include "table/CellString.h"
#include "table/Except.h"
#include "table/KeyIndex.h"
#include "table/Npos.h"
#include "table/ReadGrowth.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX {

// The registration reads ProtocolName while the library loads: the constants are made before any other static
// object of the library.
const Str SQLDravelProtocol::ProtocolName __attribute__((init_priority(200))) ("SQLDravel");
const Str SQLDravelProtocol::ProtocolRevision __attribute__((init_priority(200))) ("1");
const Str SQLDravelProtocol::Delimiter __attribute__((init_priority(200))) ("'");
const Str SQLDravelProtocol::Quotes __attribute__((init_priority(200))) ("\"");

namespace {

Cell number(int value) { return Cell(static_cast<double>(value)); }

// A row naming an item further than a load may grow its tables to.
Status farItem(int item) {
  return Status::makeError(Str("Stored item number ") + Str::asString(item) + " is out of bounds");
}

// A row the load cannot place: its number in the order the rows came (the head row 1), its table, tag and item.
Status unplaced(std::size_t row, int table, Cell const& tag, int item, std::string const& reason) {
  return Status::makeError(Str("Stored row " + std::to_string(row) + " (table " + std::to_string(table) + ", tag " +
                               shownText(SqlText::cellText(tag)) + ", item " + std::to_string(item) +
                               ") cannot be placed: " + reason));
}

}  // namespace

SQLDravelProtocol::SQLDravelProtocol() { name(ProtocolName); }
SQLDravelProtocol::~SQLDravelProtocol() = default;

Status SQLDravelProtocol::setAttributes(Ptr<Table> persistence) {
  Ptr<Table> genreTable;
  if (persistence.isNull() || !persistence->get(Str("Genre"), 1).get(genreTable).ok() || genreTable.isNull())
    VX_THROW("Genre details not found");
  m_genre = genreTable->get(Str("Genre"), 1).text();
  Cell const nameCell = persistence->get(Str("Name"), 1);
  if (nameCell.isA() == EmptyCell) VX_THROW("No name specified for file save operation");
  m_name = nameCell.text();
  m_categories = Str();
  Ptr<Table> categoryTable;
  if (!genreTable->get(Str("Categories"), 1).get(categoryTable).ok() || categoryTable.isNull())
    VX_THROW("Categories undefined in attributes");
  Table const& pairs = *categoryTable;
  std::size_t items = pairs.items();
  for (std::size_t k = 1; k < items; ++k) {
    // The path is data that the database keeps: its separator is always "\".
    if (k > 1) m_categories.append("\\");
    m_categories.append(pairs.at(Str("Categories"), k).text());
  }
  m_type = persistence->get(Str("Type"), 1).text();
  m_edition = 0;
  Cell const editionCell = persistence->get(Str("Edition"), 1);
  if (!editionCell.empty() && !editionCell.get(m_edition).ok()) m_edition = 0;
  return Status();
}

Status SQLDravelProtocol::setProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& data) const {
  return setData(sink, Ptr<Table const>(data));
}

Status SQLDravelProtocol::getProtocolStream(Ptr<Sink> sink, Ptr<Table> const&, Ptr<Table>& data, bool) const {
  if (data.isNull()) data = makePtr<Table>(Str("SQLDravel"));
  try {
    sink->reset().ignore();
    return getData(sink, data);
  } catch (Except const& e) {
    return Status(e.report);
  }
}

Str SQLDravelProtocol::getType(Str const&) const { return Str("SQLDravel"); }

Ptr<DravelQuery> SQLDravelProtocol::getQuery(Ptr<Sink>& sink, Str const& arena) const {
  return Ptr<DravelQuery>(makePtr<SQLDravelQuery>(sink, arena));
}

Status SQLDravelProtocol::setIndexFields(Ptr<Table> const&) const { return Status(); }

Ptr<Table> SQLDravelProtocol::parameters(bool forSave) const {
  Ptr<Table> parameters = makePtr<Table>();
  Table& p = *parameters;
  p.at(std::size_t(0), std::size_t(0), Cell(Str("Parameters")));
  std::size_t k = 1;
  auto add = [&](Cell const& cell) { p.at(std::size_t(0), k++, cell); };
  add(Cell::ofText(m_name));
  add(Cell::ofText(m_genre));
  add(Cell::ofText(m_categories));
  add(Cell::ofText(m_type));
  if (forSave) {
    add(Cell::ofText(name()));
    add(Cell(version()));
    add(number(0));
  }
  add(number(m_edition));
  return parameters;
}

Status SQLDravelProtocol::createDravelId(Ptr<Sink> sink, int& id) const {
  Ptr<Table> result = makePtr<Table>();
  Status status = sink->execute(Str("VX_GetDravelId"), Ptr<Table const>(parameters(true)), result);
  if (!status.ok()) return status;
  if (result->items() != 2 || !result->get(Str("TableId"), 1).get(id).ok()) status << "No DravelId returned";
  return status;
}

Status SQLDravelProtocol::readDravelId(Ptr<Sink> sink, int& id) const {
  Ptr<Table> result = makePtr<Table>();
  Status status = sink->execute(Str("VX_ReadDravelId"), Ptr<Table const>(parameters(false)), result);
  if (!status.ok()) return status;
  if (result->items() != 2 || !result->get(Str("TableId"), 1).get(id).ok()) status << "No DravelId returned";
  return status;
}

Status SQLDravelProtocol::indexConditions(Str const&, Ptr<Table>& conditions) const {
  conditions = makePtr<Table>();
  Table& c = *conditions;
  c.at(std::size_t(0), std::size_t(0), Cell(Str("XPath")));
  c.at(std::size_t(1), std::size_t(0), Cell(Str("Categories")));
  Cell const values[5] = {Cell::ofText(m_genre), Cell::ofText(m_categories), Cell::ofText(m_name), Cell::ofText(m_type),
                          number(m_edition)};
  char const* const columns[5] = {"Genre", "Categories", "Name", "Type", "Edition"};
  for (std::size_t k = 0; k < 5; ++k) {
    c.at(std::size_t(0), k + 1, Cell(Str(columns[k])));
    c.at(std::size_t(1), k + 1, values[k]);
  }
  return Status();
}

Status SQLDravelProtocol::getDravelId(Ptr<Sink> sink, int& id) const {
  id = -1;
  Ptr<Table> conditions;
  indexConditions(Str(), conditions).ignore();
  sink->genre(Str("TableIndex"));
  sink->categories(conditions);
  Ptr<Table> result;
  Status status = sink->read(result);
  if (status.ok() && !result.isNull() && result->items() >= 2) result->get(Str("TableId"), 1).get(id).ignore();
  return status;
}

Status SQLDravelProtocol::readDravel(Ptr<Sink> sink, std::unique_ptr<SQLResult>& rows) const {
  Ptr<Table const> const arguments(parameters(false));
  if (auto const* sql = dynamic_cast<SQLSink const*>(sink.get()))
    return sql->executeRows(Str("VX_ReadDravel"), arguments, rows);
  // Any other sink answers with the rows whole.
  Ptr<Table> table = makePtr<Table>();
  Status status = sink->execute(Str("VX_ReadDravel"), arguments, table);
  if (status.ok() && !table.isNull()) rows = std::make_unique<TableResult>(Ptr<Table const>(table));
  return status;
}

Status SQLDravelProtocol::setData(Ptr<Sink> sink, Ptr<Table const> const& data) const {
  // Its rows would never end: refuse before anything reaches the database.
  if (!data.isNull() && !data->check()) return Status::makeError("A table that contains itself cannot be saved");
  // Nor is anything written that a load would refuse.
  Status status = DravelRows::measure(data, MaxDepth, MaxRows, sink.get());
  if (!status.ok()) return status;
  status = DravelRows::check(data);
  if (!status.ok()) return status;
  int dravelId = 0;
  status = createDravelId(sink, dravelId);
  if (!status.ok()) return status;
  Ptr<Table> filter = makePtr<Table>();
  filter->at(Str("Categories"), 1) = number(dravelId);
  filter->at(Str("XPath"), 1) = Cell::ofText(Str("DravelId"));
  sink->genre(Str("TableData"));
  sink->categories(filter);
  DravelRows rows(dravelId, m_name, data);
  return writeRows(sink, rows);
}

Status SQLDravelProtocol::getData(Ptr<Sink> sink, Ptr<Table>& data) const {
  std::unique_ptr<SQLResult> result;
  Status status = readDravel(sink, result);
  // The rows are taken as they come and the statement ends with them, however the load ends.
  StoredRows rows(std::move(result));
  if (status.ok() && !rows.next()) {
    status = rows.status();
    if (status.ok()) status << "No Dravel found";
  }
  if (!status.ok()) return status;
  // Rows that do not start with the head row hold no table this load knows.
  int first = 0;
  if (!rows.at(StoredRows::TableId).get(first).ok() || first != 1) return status;
  rows.putBack();
  Ptr<Table> root = makePtr<Table>();
  Loading loading;
  status = getTableData(rows, 1, root, loading);
  if (status.ok()) {
    Ptr<Table> loaded;
    if (root->get(Str("Attributes"), 1).get(loaded).ok() && !loaded.isNull()) data = loaded;
  }
  return status;
}

Status SQLDravelProtocol::getTableData(StoredRows& rows, int tableId, Ptr<Table>& table, Loading& loading,
                                       int depth) const {
  if (depth > MaxDepth) return Status::makeError("Stored tables are nested too deeply");
  // The table's rows come while it is open: a row of a table around it ends them.
  loading.open.insert(tableId);
  struct Closing {
    Loading& loading;
    int id;
    ~Closing() { loading.open.erase(id); }
  } const closing{loading, tableId};
  // Only this loop adds the table's indices or writes its keys: a row's index is found by its tag without a
  // scan of the indices, with the very answers of a scan, so a table of many indices loads in linear time.
  TableImplementation const& storage = *table->storage();
  KeyIndex keys(storage);
  auto cellAt = [&](StoredRows::Column column) -> Cell const& { return rows.at(column); };
  // The row before's tag and index while they hold: the rows of a save come index by index, so a row's tag is
  // most often the row before's, and its index is that one's unless the row before added an index or rewrote
  // a key, or rows of other tables came between.
  bool sameIndex = false;
  Cell lastTag;
  std::size_t lastIndex = npos;
  while (rows.next()) {
    // Rows are read once each, in order: row counts the rows read so far, this one included.
    std::size_t const row = rows.read();
    int id = 0;
    cellAt(StoredRows::TableId).get(id).ignore();
    int item = 0;
    cellAt(StoredRows::Item).get(item).ignore();
    if (id != tableId) {
      // The row starts the rest of a table further up; any other table's row has no place here or later.
      if (!loading.open.count(id)) {
        std::string const table = std::to_string(id);
        return unplaced(row, id, cellAt(StoredRows::Tag), item,
                        loading.named.count(id) ? "the rows of table " + table + " ended before it"
                                                : "no row before it names table " + table);
      }
      rows.putBack();
      return Status();
    }
    if (tableId == 1 && row > 1)
      return unplaced(row, id, cellAt(StoredRows::Tag), item, "table 1 holds the head row alone");
    bool const again = sameIndex && rows.repeated(StoredRows::Tag);
    // The cell as the sink read it from the stored text: its text form at precision 0 would cut numbers.
    Cell const value = cellAt(StoredRows::Value);
    Cell const related = cellAt(StoredRows::RelatedTableId);
    Cell const attributeId = cellAt(StoredRows::AttributeTableId);
    // An item number outside the table's range is no cell of it.
    if (item < 0) item = 0;
    std::size_t const position = static_cast<std::size_t>(item);
    // What the row makes the table grow by is weighed before anything grows: the items its index lacks up
    // to its own, the key included when the tag is new.
    // A number in its exact text, as the key it names was stored: precision 0 could name another number.
    Cell const tagCell = again ? lastTag : Cell(SqlText::cellText(cellAt(StoredRows::Tag)));
    std::size_t const index = again ? lastIndex : keys.find(tagCell);
    std::size_t const had = index == npos ? 0 : storage.length(index);
    std::size_t const grown = ReadGrowth::items(had, position);
    if (!ReadGrowth::fits(loading.cells, grown, row, MaxUnreadCells)) return farItem(item);
    loading.cells += grown;
    // A new tag appends its index, as Table::at by key would after finding none.
    auto place = [&](Cell const& cell) {
      std::size_t const target = index == npos ? table->indices() : index;
      if (index == npos) table->store(target, 0, tagCell);
      table->store(target, position, cell);
      if (index == npos || position == 0) keys.keyChanged(target);
    };
    sameIndex = index != npos && position != 0 && related.empty();
    lastTag = tagCell;
    lastIndex = index;
    if (related.empty()) {
      place(value);
    } else {
      int attributeTable = 0, relatedTable = 0;
      attributeId.get(attributeTable).ignore();
      related.get(relatedTable).ignore();
      // A table is named by one row: named again, its rows would be read twice or its cell left empty.
      for (std::size_t k = attributeId.empty() ? 1 : 0; k < 2; ++k) {
        int const named = k == 0 ? attributeTable : relatedTable;
        if (!loading.named.insert(named).second)
          return unplaced(row, id, cellAt(StoredRows::Tag), item,
                          "it names table " + std::to_string(named) + ", which a row before it named");
      }
      Ptr<Table> attributes;
      Status status;
      if (!attributeId.empty()) {
        // The nested table's rows follow its attribute table's, and end them as a table around would.
        loading.open.insert(relatedTable);
        attributes = makePtr<Table>(Str("Attributes"));
        status = getTableData(rows, attributeTable, attributes, loading, depth + 1);
        if (!status.ok()) return status;
      }
      Ptr<Table> nested = makePtr<Table>(value.text());
      status = getTableData(rows, relatedTable, nested, loading, depth + 1);
      if (!status.ok()) return status;
      if (!attributes.isNull()) nested->setAttributes(attributes);
      place(Cell(nested));
    }
  }
  // A read that failed is no end of the rows.
  return rows.status();
}

}  // namespace VX
