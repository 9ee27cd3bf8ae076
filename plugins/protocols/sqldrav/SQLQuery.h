#pragma once
// The listings of the single-table encoding, read from the arena database's own catalogue. A query works only
// over the SQL sink of the ODBC end point; over any other sink every operation answers an error.
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLSink.h"
#include "stream/DravelQuery.h"
#include "table/Ptr.h"

namespace VX {

class SQLQuery : public DravelQuery {
public:
  // arena is the caller's field, which outlives the query.
  SQLQuery(Ptr<Sink>& sink, Str const& arena);
  SQLQuery(SQLQuery const&) = default;
  SQLQuery& operator=(SQLQuery const&) = default;
  ~SQLQuery() override;

  // The user tables of the arena, under "name".
  Status getGenres(Ptr<Table>& result) override;
  // With a last category that is empty: the distinct values of the last column, as value[column]. Otherwise
  // the columns of the genre's table not yet used, as [column].
  Status getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& columns,
                       Ptr<Table>& result, Str const& type) override;
  // The objects one level down from the genre table's categories, under "DravelId".
  Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result, Str const& filter) override;
  Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) override;
  Status getUsers(Str const& genre, Str const& category, Str const& role, Ptr<Table>& result) override;
  using DravelQuery::setUser;
  virtual Status setUser(Str const& user, Str const& role, Str const& genre, Str const& category, Str const& action);
  virtual Ptr<DravelQuery> getQuery(Ptr<Sink>& sink, Str const& arena);

protected:
  Str const& arena() const;
  // A listing's names (the values of its result column names) keep their text: "007" is not the number 7.
  Status runQuery(Str const& statement, Ptr<Table>& result, Str const& names = Str());
  Status executeQuery(Str const& procedure, Ptr<Table> const& parameters, Ptr<Table>& result, Str const& names = Str());
  // Genre and category path of a genre table ("Genre", and "Categories" holding the category table); throws
  // when either is missing.
  static void genreOf(Ptr<Table const> const& query, Str& genre, Ptr<Table const>& categories);

private:
  Status noSink() const;

  Ptr<SQLSink> m_sink;
  Str const* m_arena;
};

}  // namespace VX
