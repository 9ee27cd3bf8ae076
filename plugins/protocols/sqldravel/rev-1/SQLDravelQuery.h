#pragma once
// The listings of the nested-table encoding: each asks one stored procedure of the arena through the SQL sink.
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "plugins/protocols/sqldrav/SQLQuery.h"
#include "table/Ptr.h"

namespace VX {

class SQLDravelQuery : public SQLQuery {
public:
  SQLDravelQuery(Ptr<Sink>& sink, Str const& arena);
  SQLDravelQuery(SQLDravelQuery const&) = default;
  ~SQLDravelQuery() override;

  Status getGenres(Ptr<Table>& result) override;
  // The category names one level below the requested path, each once, in the order met.
  Status getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& columns,
                       Ptr<Table>& result, Str const& type) override;
  Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result, Str const& filter) override;
  Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) override;
  Status getUsers(Str const& genre, Str const& category, Str const& role, Ptr<Table>& result) override;
  using SQLQuery::setUser;
  Status setUser(Str const& user, Str const& role, Str const& genre, Str const& category, Str const& action,
                 Str const& priorRole) override;

private:
  // The category path of a genre table: its category values joined by "\".
  static Str categoryPath(Ptr<Table const> const& categories);
};

}  // namespace VX
