#pragma once
// The single-table relational encoding, write side: one SQL row per data item and one SQL column per index of
// the table, written into the genre's table of the arena through the SQL sink.
#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLReadTableProtocol.h"
#include "plugins/protocols/sqldrav/SQLRows.h"
#include "table/Bounds.h"
#include "table/Ptr.h"

namespace VX {

class SQLFlatProtocol : public SQLReadTableProtocol {
public:
  SQLFlatProtocol();
  SQLFlatProtocol(SQLFlatProtocol const&) = default;
  SQLFlatProtocol(SQLFlatProtocol&&) = default;
  SQLFlatProtocol& operator=(SQLFlatProtocol const&) = default;
  SQLFlatProtocol& operator=(SQLFlatProtocol&&) = default;
  ~SQLFlatProtocol() override;

  static const Str ProtocolName;  // "SQLFlat"
  static const Str Delimiter;     // "'"
  static const Str Quotes;        // "\""

  // Writes the data set (the third argument); the persistence attributes are not part of the rows. Over an SQL
  // sink with categories, a data set with rows outside their slice is refused before anything is deleted.
  Status setProtocolStream(Ptr<Sink> sink, Ptr<Table> const& attributes, Ptr<Table>& data) const override;

  // Rows per write batch.
  static constexpr std::size_t BatchItems = 9000;
  // The most values a save writes: its rows times its columns, NULLs included.
  static constexpr std::size_t MaxValues = std::size_t(1) << 26;
  static_assert(MaxValues == Bounds::StoredCells);

protected:
  // " (keys) values  (row),(row)..." sent in batches of 9000 item numbers, each write carrying the column list
  // and its own rows: the first with the flag false (the sink replaces the slice), the later ones with the flag
  // true (the sink adds them). Empty cells are NULL, every other value a literal. Refused before anything is
  // written where two keys name one column (ColumnNames::distinct), or where the values (a value for every index in
  // every row, NULL weighed as its keyword) would number more than MaxValues or pass TablePathCount's bound for what
  // the table holds (a text many cells share written in each of their rows); an SQL sink is given that bound as its
  // limit (Sink::limit).
  virtual Status setData(Ptr<Sink> sink, Ptr<Table const> const& data) const;
  // Writes the rows in batches as setData does: the first of BatchItems - 1 rows replaces the slice, each later
  // one of BatchItems rows adds to it. An SQL sink binds the values; any other sink is given their text.
  Status writeRows(Ptr<Sink> const& sink, SQLRows& rows) const;
  // The value as one literal: unchanged when it already is exactly one, else quoted with the delimiter doubled.
  virtual Str makeSafeString(Str const& value, Str const& delimiter) const;
  // The value with each double quote doubled.
  virtual Str escapeQuotes(Str const& value) const;
};

}  // namespace VX
