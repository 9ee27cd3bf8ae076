#pragma once
// DravelQuery: the listing interface a protocol hands out when an end point's listings need the
// protocol's knowledge of the store (the SQL protocols do, the file protocols do not).
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class VX_EXPORT DravelQuery {
public:
  DravelQuery() = default;
  DravelQuery(DravelQuery const&) = default;
  DravelQuery& operator=(DravelQuery const&) = default;
  virtual ~DravelQuery();

  virtual Status getGenres(Ptr<Table>& result) = 0;
  virtual Status getCategories(Str const& genre, std::vector<Str> const& categories,
                               std::vector<Str> const& categoryPaths, Ptr<Table>& result, Str const& type) = 0;
  virtual Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result, Str const& filter) = 0;
  virtual Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) = 0;
  virtual Status getUsers(Str const& genre, Str const& category, Str const& role, Ptr<Table>& result);
  virtual Status setUser(Str const& a, Str const& b, Str const& c, Str const& d, Str const& e, Str const& f);
};

}  // namespace VX
