/*
 * Turns each sink operation into SQL text on the genre's table of the arena and hands it to run(),
 * which the end point implements. Writes are weighed with take() against the sink's limit before
 * anything runs; insert() then deletes the filter's slice on a first write and sends the text as
 * one or more inserts. Reads select by object name and filter, executes call the arena's stored
 * procedures and log the statement at level 5, and open wraps a result already read whole in a
 * TableResult. The genre, filter and name are set through the setters and used by every statement
 * built afterwards.
 */
#include "plugins/protocols/sqldrav/SQLSink.h"

#include <string>

#include "base/Report.h"
#include "environment/Logs.h"
#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX {

namespace {

Cell const& cellAt(Ptr<Table const> const& table, char const* key, std::size_t item) {
  return table->get(Str(key), item);
}

// A failed get is ignored and leaves the text empty.
Str textAt(Ptr<Table const> const& table, char const* key, std::size_t item) {
  Str text;
  cellAt(table, key, item).get(text, 0).ignore();
  return text;
}

// A static empty string lets arena() return a reference when the sink was built without an arena
// pointer.
Str const& noArena() {
  static Str const empty;
  return empty;
}

}  // namespace

SQLSink::SQLSink(Str const* arena, Str const& genre) : m_arena(arena), m_genre(genre) {}
SQLSink::~SQLSink() = default;

Str const& SQLSink::arena() const { return m_arena ? *m_arena : noArena(); }

// Example: A[B]C gives value A and column B, and the text after the close is dropped; a name with
// [ but no ] takes the rest as the column.
void SQLSink::splitName(Str const& name, Str& value, Str& column) {
  std::string const& s = name.str();
  std::size_t open = s.find('[');
  if (open == std::string::npos) {
    value = name;
    column = name;
    return;
  }
  value = Str(s.substr(0, open));
  // The column's "]" is the first after its "[": a value may hold "]" too.
  std::size_t close = s.find(']', open + 1);
  if (close == std::string::npos)
    column = Str(s.substr(open + 1));
  else
    column = Str(s.substr(open + 1, close - open - 1));
}

// Example: London[City] with pairs Country=UK and City=London selects where City equals London and
// Country equals UK; the City pair is skipped because the name already fixes that column, and
// pairs with empty values are skipped too.
Str SQLSink::selectText(Str const& arena, Str const& genre, Str const& name, Ptr<Table> const& filter) {
  Str value, column;
  splitName(name, value, column);
  Str text = Str("select * from ") + SqlText::target(arena, genre) + " where " + SqlText::identifier(column) + " = " +
             SqlText::literal(value);
  if (!filter.isNull()) {
    Ptr<Table const> pairs(filter);
    std::size_t items = pairs->items();
    for (std::size_t k = 1; k < items; ++k) {
      Cell const& category = cellAt(pairs, "Categories", k);
      if (SqlText::cellText(category).empty()) continue;
      Str xpath = textAt(pairs, "XPath", k);
      if (xpath.compare(column, false) == 0) continue;
      text.append(" and ").append(SqlText::identifier(xpath)).append(" = ").append(SqlText::value(category));
    }
  }
  return text;
}

// Unlike selectText, no pair is skipped, not even one with an empty value; a filter holding only
// its keys (one item) or an empty pointer adds no where clause, so the delete covers the whole
// table.
Str SQLSink::deleteText(Str const& arena, Str const& genre, Ptr<Table> const& filter) {
  Str text = Str("delete from ") + SqlText::target(arena, genre);
  Ptr<Table const> pairs(filter);
  std::size_t items = pairs.isNull() ? 0 : pairs->items();
  for (std::size_t k = 1; k < items; ++k) {
    text.append(k == 1 ? " where " : " and ");
    text.append(SqlText::identifier(textAt(pairs, "XPath", k)))
        .append(" = ")
        .append(SqlText::value(cellAt(pairs, "Categories", k)));
  }
  return text;
}

// A table without items gives an empty text with success; each cell is written through
// SqlText::value in key order.
Status SQLSink::insertText(Ptr<Table const> const& table, Str& text) {
  text = Str();
  if (table.isNull()) return Status::makeError(Str("Missing sql data"));
  Table const& t = *table;
  std::size_t items = t.items(), indices = t.indices();
  if (items == 0) return Status();
  text.append(" (");
  for (std::size_t j = 0; j < indices; ++j) {
    Str key;
    t.at(j, 0).get(key, 0).ignore();
    if (j) text.append(", ");
    text.append(SqlText::identifier(key));
  }
  // A table of keys only gives a values clause without rows: the write then only deletes.
  text.append(") values ");
  for (std::size_t i = 1; i < items; ++i) {
    text.append(i == 1 ? "(" : ",(");
    for (std::size_t j = 0; j < indices; ++j) {
      if (j) text.append(", ");
      text.append(SqlText::value(t.at(j, i)));
    }
    text.append(")");
  }
  return Status();
}

// Example: parameters whose items 1 and 2 hold 5 and an empty cell give exec with arena and
// procedure joined by two dots, then 5, null; the procedure name is appended as given.
Str SQLSink::executeText(Str const& arena, Str const& procedure, Ptr<Table const> const& parameters) {
  Str text = Str("exec ") + SqlText::identifier(arena) + ".." + procedure;
  std::size_t items = parameters.isNull() ? 0 : parameters->items();
  if (items >= 2) text.append(" ");
  for (std::size_t k = 1; k < items; ++k) {
    Cell const& cell = cellAt(parameters, "Parameters", k);
    text.append(k == 1 ? " " : ", ");
    text.append(cell.empty() ? Str("null") : SqlText::value(cell));
  }
  return text;
}

Str SQLSink::rowsText(SQLRows& rows, std::size_t count) {
  std::size_t values = 0;
  return rowsText(rows, count, values);
}

// values counts only the bytes of non-NULL texts: rows (ab, NULL) and (c, de) add 5. The loop
// stops after count rows or when rows runs out, and the rows read are consumed either way.
Str SQLSink::rowsText(SQLRows& rows, std::size_t count, std::size_t& values) {
  std::size_t columns = rows.columns();
  Str text(" (");
  for (std::size_t j = 0; j < columns; ++j) {
    if (j) text.append(", ");
    text.append(SqlText::identifier(rows.column(j)));
  }
  text.append(") values ");
  std::string value;
  for (std::size_t row = 0; row < count && rows.more(); ++row) {
    rows.next();
    text.append(row == 0 ? " (" : ",(");
    for (std::size_t j = 0; j < columns; ++j) {
      if (j) text.append(", ");
      if (rows.value(j, value)) {
        values += value.size();
        text.append(SqlText::literal(Str(value)));
      } else
        text.append(SqlText::Null);
    }
    text.append(")");
  }
  return text;
}

// A continuing write, or a sink with no filter, deletes nothing.
Status SQLSink::clearSlice(bool more) const {
  if (more || m_categories.isNull()) return Status();
  Ptr<Table> none;
  return run(deleteText(arena(), m_genre, m_categories), none, Str());
}

Str SQLSink::insertHead() const { return Str("insert into ") + SqlText::target(arena(), m_genre); }

// The bytes of the values are weighed, not the statement text, and the rows are already read from
// rows when take refuses them.
Status SQLSink::writeRows(SQLRows& rows, std::size_t count, bool more) {
  std::size_t values = 0;
  Str const text = rowsText(rows, count, values);
  if (Status within = take(values); !within.ok()) return within;
  return insert(text, more);
}

// Here the whole text's length is weighed against the limit.
Status SQLSink::write(Str const& text, bool more) {
  if (Status within = take(text.size()); !within.ok()) return within;
  return insert(text, more);
}

// The delete runs before any insert; a failing piece stops the loop, leaving the delete and the
// earlier pieces already run.
Status SQLSink::insert(Str const& text, bool more) {
  Ptr<Table> none;
  Status cleared = clearSlice(more);
  if (!cleared.ok()) return cleared;
  Str into = insertHead();
  for (Str const& piece : SqlText::splitInsert(text)) {
    Status status = run(into + piece, none, Str());
    if (!status.ok()) return status;
  }
  return Status();
}

Status SQLSink::write(Ptr<Table const> const& table, bool flag) {
  Str text;
  Status status = insertText(table, text);
  if (!status.ok()) return status;
  return write(text, flag);
}

Status SQLSink::read(Str const& statement, Ptr<Table>& result) const { return run(statement, result, Str()); }

Status SQLSink::readListing(Str const& statement, Str const& names, Ptr<Table>& result) const {
  return run(statement, result, names);
}

// Selects with the name and filter last given through the setters.
Status SQLSink::read(Ptr<Table>& result) { return read(selectText(arena(), m_genre, m_name, m_categories), result); }

// Nothing is read into the stream; the call only answers success.
Status SQLSink::read(std::istream*&) { return Status(); }

Status SQLSink::execute(Str const& procedure, Ptr<Table const> const& parameters, Ptr<Table>& result) const {
  return executeListing(procedure, parameters, Str(), result);
}

// The statement is logged before it runs, so it appears in the log even when run fails.
Status SQLSink::executeListing(Str const& procedure, Ptr<Table const> const& parameters, Str const& names,
                               Ptr<Table>& result) const {
  Str statement = executeText(arena(), procedure, parameters);
  Logs::send(Str("SQL"), Report(Status(statement, Status::OK, -1), Str("sqlsink"), __LINE__), 5).ignore();
  return run(statement, result, names);
}

// result is reset first, so a failure, or a statement without result columns, leaves it empty.
Status SQLSink::open(Str const& statement, std::unique_ptr<SQLResult>& result) const {
  result.reset();
  Ptr<Table> rows;
  Status status = run(statement, rows, Str());
  if (status.ok() && !rows.isNull()) result = std::make_unique<TableResult>(Ptr<Table const>(rows));
  return status;
}

Status SQLSink::executeRows(Str const& procedure, Ptr<Table const> const& parameters,
                            std::unique_ptr<SQLResult>& result) const {
  Str statement = executeText(arena(), procedure, parameters);
  Logs::send(Str("SQL"), Report(Status(statement, Status::OK, -1), Str("sqlsink"), __LINE__), 5).ignore();
  return open(statement, result);
}

Status SQLSink::reset() { return Status(); }
Status SQLSink::writeHeader(Str const&, bool) { return Status(); }
Status SQLSink::writeTrailer(Str const&, bool) { return Status(); }

Str SQLSink::genre() const { return m_genre; }
void SQLSink::genre(Str const& genre) { m_genre = genre; }
Ptr<Table> SQLSink::categories() const { return m_categories; }
void SQLSink::categories(Ptr<Table>& filter) { m_categories = filter; }
Str SQLSink::name() const { return m_name; }
void SQLSink::name(Str const& name) { m_name = name; }

}  // namespace VX
