#pragma once
// SQLSink: the sink of the ODBC end point as the SQL protocols see it. It turns the sink operations into SQL
// statements on one table of an arena database (the genre), restricted by a category filter and an object
// name, and leaves running a statement to the end point's implementation. Every plug-in that includes this
// header sees the same class by name, so the protocols recognise the end point's sink by its run-time type
// without linking to the end point plug-in.
//
// The category filter is a table whose "XPath" items 1 and up are column names and whose "Categories" items
// are the values those columns must hold. The object name is value[column] ("London[City]").
#include <cstddef>
#include <iosfwd>
#include <memory>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLResult.h"
#include "plugins/protocols/sqldrav/SQLRows.h"
#include "stream/Sink.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class SQLSink : public Sink {
public:
  // arena is the end point's own field: the sink must not outlive the end point.
  SQLSink(Str const* arena, Str const& genre);
  ~SQLSink() override;

  // Deletes the filter's rows (every row when the filter holds only its keys; nothing without a filter), then
  // inserts the text: " (columns) values (row),(row)...", in statements of at most 1000 rows. A text without
  // rows only deletes. With flag true the text continues the write before it in the same save: its rows are
  // added and nothing is deleted. A text that would take the sink past its limit (Sink::limit) is refused
  // whole, before anything is deleted or inserted.
  Status write(Str const& text, bool flag) override;
  // The same with the text made from the table: keys as columns, items 1 and up as rows.
  Status write(Ptr<Table const> const& table, bool flag) override;
  // The same for the next count rows of rows (fewer when they run out), as rowsText writes them, counting the
  // bytes of their values against the limit (what a save's weighing counts), not the statement's text. A sink
  // that binds them as parameters stores the same values and reports a failed statement with the same text; it
  // counts the bytes of each batch's values against the limit before the batch goes out.
  virtual Status writeRows(SQLRows& rows, std::size_t count, bool flag);
  // Runs any statement; a result set lands in result (a new "SQL Results" table when result is empty).
  Status read(Str const& statement, Ptr<Table>& result) const override;
  // The rows of the genre's table that the name and the filter's non-empty pairs select.
  Status read(Ptr<Table>& result) override;
  Status read(std::istream*& stream) override;
  // Runs the arena's stored procedure with the items 1 and up of the parameters' "Parameters" as arguments.
  Status execute(Str const& procedure, Ptr<Table const> const& parameters, Ptr<Table>& result) const override;
  // read and execute for a listing: the values of its result column names (matched without regard to case) are
  // names and keep their text, "007" as much as "London"; the other columns' values are read as read reads them.
  Status readListing(Str const& statement, Str const& names, Ptr<Table>& result) const;
  Status executeListing(Str const& procedure, Ptr<Table const> const& parameters, Str const& names,
                        Ptr<Table>& result) const;
  // Runs a statement whose rows the caller reads one at a time (see SQLResult): result is set when the statement
  // yields columns and left empty otherwise. The rows' values are read as read reads them. This sink reads them
  // whole through run() first; a sink over a database's cursor reads them as the caller asks for them.
  virtual Status open(Str const& statement, std::unique_ptr<SQLResult>& result) const;
  // The same for the arena's stored procedure, called as execute calls it.
  Status executeRows(Str const& procedure, Ptr<Table const> const& parameters,
                     std::unique_ptr<SQLResult>& result) const;
  Status reset() override;
  Status writeHeader(Str const& text, bool flag) override;
  Status writeTrailer(Str const& text, bool flag) override;
  Str genre() const override;
  void genre(Str const& genre) override;
  Ptr<Table> categories() const override;
  void categories(Ptr<Table>& filter) override;
  virtual Str name() const;
  virtual void name(Str const& name);

  Str const& arena() const;

  // The statements, as the operations above send them.
  static Str selectText(Str const& arena, Str const& genre, Str const& name, Ptr<Table> const& filter);
  static Str deleteText(Str const& arena, Str const& genre, Ptr<Table> const& filter);
  // "Missing sql data" for an empty pointer.
  static Status insertText(Ptr<Table const> const& table, Str& text);
  static Str executeText(Str const& arena, Str const& procedure, Ptr<Table const> const& parameters);
  // The text for write of the next count rows: " ([c1], [c2]) values " and each row as " (v, v)" (the first)
  // or ",(v, v)", a value without text as NULL and any other as a literal of its text.
  static Str rowsText(SQLRows& rows, std::size_t count);
  // The same, adding to values the bytes of the values written.
  static Str rowsText(SQLRows& rows, std::size_t count, std::size_t& values);
  // Value and column of an object name: "London[City]" gives London and City; a name without "[" is both.
  static void splitName(Str const& name, Str& value, Str& column);

protected:
  SQLSink(SQLSink const&) = default;
  SQLSink& operator=(SQLSink const&) = default;

  // Runs one statement on the end point's connection; a statement with result columns fills result, the values
  // of the column names (none when empty) as their texts.
  virtual Status run(Str const& statement, Ptr<Table>& result, Str const& names) const = 0;
  // Before the rows of a write: deletes the filter's rows unless the write continues the one before it.
  Status clearSlice(bool more) const;
  // "insert into " and the genre's table.
  Str insertHead() const;

private:
  // write's work once the text is within the limit.
  Status insert(Str const& text, bool flag);

  Str const* m_arena;
  Str m_genre;
  Ptr<Table> m_categories;
  Str m_name;
};

}  // namespace VX
