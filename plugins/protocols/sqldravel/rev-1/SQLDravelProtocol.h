#pragma once
// The nested-table relational encoding: every table of one save (the table, its attribute table, the tables in
// its cells at any depth and their attribute tables) becomes rows of the arena's TableData under one id that
// the database issues for the save; a load asks for the rows of a save and rebuilds the tables from them.
#include <cstddef>
#include <memory>
#include <unordered_set>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLFlatProtocol.h"
#include "plugins/protocols/sqldrav/SQLResult.h"
#include "table/Bounds.h"
#include "table/Ptr.h"

namespace VX {

class StoredRows;

class SQLDravelProtocol : public SQLFlatProtocol {
public:
  SQLDravelProtocol();
  SQLDravelProtocol(SQLDravelProtocol const&) = default;
  SQLDravelProtocol& operator=(SQLDravelProtocol const&) = default;
  ~SQLDravelProtocol() override;

  static const Str ProtocolName;      // "SQLDravel", also the registration name
  static const Str ProtocolRevision;  // "1"
  static const Str Delimiter;         // "'"
  static const Str Quotes;            // "\""

  // Nesting deeper than this is refused on load: stored rows never drive the reader's recursion unbounded.
  // A save refuses it too, the saved table being level 1 and an attribute table a level below its table.
  static constexpr int MaxDepth = 1000;
  // The most rows a save writes and so a load reads; a nested table is written out at every cell
  // that holds it, so a table whose cells share tables level after level would otherwise make rows far
  // beyond the table (and table numbers beyond an int).
  static constexpr std::size_t MaxRows = std::size_t(1) << 26;
  // A load's tables grow to at most this many cells beyond the rows read: a far item cannot exhaust memory.
  static constexpr std::size_t MaxUnreadCells = std::size_t(1) << 24;
  static_assert(std::size_t(MaxDepth) == Bounds::WalkDepth && MaxRows == Bounds::StoredCells);
  static_assert(MaxUnreadCells == Bounds::UnreadCells);

  // Takes genre, category path, name, type and edition from the persistence table; throws when a part is missing.
  Status setAttributes(Ptr<Table> persistence) override;
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& attributes, Ptr<Table>& data) const override;
  // Loads into data (a new "SQLDravel" table when empty); an Except becomes the returned status.
  Status getProtocolStream(Ptr<Sink> sink, Ptr<Table> const& attributes, Ptr<Table>& data, bool flag) const override;
  Str getType(Str const& objectType) const override;
  Ptr<DravelQuery> getQuery(Ptr<Sink>& sink, Str const& arena) const override;

protected:
  // The save: an id from VX_GetDravelId, then the rows written into TableData under that id, made as they go.
  // Refused before the id is asked for when the rows would pass MaxRows or their bytes TablePathCount's
  // bound for what the table holds.
  Status setData(Ptr<Sink> sink, Ptr<Table const> const& data) const override;
  // The load: the rows of VX_ReadDravel rebuilt into the saved table as they come, the table built as it goes.
  // Rows that do not start with the head row (table 1) load as nothing; any other row it cannot place fails it.
  virtual Status getData(Ptr<Sink> sink, Ptr<Table>& data) const;

  Status setIndexFields(Ptr<Table> const& table) const;
  Status createDravelId(Ptr<Sink> sink, int& id) const;
  Status indexConditions(Str const& unused, Ptr<Table>& conditions) const;
  Status getDravelId(Ptr<Sink> sink, int& id) const;
  Status readDravelId(Ptr<Sink> sink, int& id) const;
  // The rows of the save, as the database hands them over (an SQL sink), else read whole.
  Status readDravel(Ptr<Sink> sink, std::unique_ptr<SQLResult>& rows) const;
  // What a load knows beyond the table it builds: the cells its tables have grown to (ReadGrowth), the tables
  // that rows have named so far (the head row's table 1 first), and the tables whose rows it reads now (the one
  // it builds and those that hold it, and while it builds an attribute table, the table whose it is).
  struct Loading {
    std::size_t cells = 0;
    std::unordered_set<int> named{1};
    std::unordered_set<int> open;
  };
  // Rebuilds the table numbered tableId, which a row has named, from the rows, from the next one on; the first
  // row of a table that holds it is handed back. A row that would take loading.cells past MaxUnreadCells beyond
  // the rows read so far is refused before anything grows; a row makes one index at most. A row it cannot place
  // is refused, naming the row: one of a table that no row before it named or whose rows have ended, a second
  // row of table 1 (the head row's, which holds it alone), and one naming a table that a row before it named.
  Status getTableData(StoredRows& rows, int tableId, Ptr<Table>& table, Loading& loading, int depth = 0) const;

  // The save's parameters of the id and read procedures, under "Parameters".
  Ptr<Table> parameters(bool forSave) const;

  // The table of the current save or load, from the last setAttributes.
  Str m_genre;
  Str m_categories;
  Str m_name;
  Str m_type;
  int m_edition = 0;
};

}  // namespace VX
