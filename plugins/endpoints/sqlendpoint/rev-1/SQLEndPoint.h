#pragma once
// The ODBC end point: tables kept in a database server reached through ODBC. Its root is the data-source name,
// its arena the name of a database on that server. It connects on demand and keeps one connection open
// between operations, makes an SQL sink over it for every save, load and listing, and hands the sink to its
// write protocol (one of the SQL protocols) or to that protocol's query object.
#include <cstddef>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "stream/EndPoint.h"
#include "table/Ptr.h"

namespace VX {

class SQLEndPoint : public EndPoint {
public:
  SQLEndPoint();
  explicit SQLEndPoint(Str const& root);
  // A copy starts unconnected: each connection belongs to one end point and is released once.
  SQLEndPoint(SQLEndPoint const& other);
  SQLEndPoint& operator=(SQLEndPoint const& other);
  // Disconnects.
  ~SQLEndPoint() override;

  // Connects and checks the arena, then disconnects; the connect status.
  Status checkArena() override;
  Status open(bool mustExist) override;
  // The whole save runs in one transaction: committed only when the protocol's write succeeded.
  Status save(Ptr<Table>& persistence, Ptr<Table>& data, Str const& type) const override;
  Status load(Ptr<Table>& persistence, Ptr<Table>& result, Str const& type) const override;
  Status getGenres(Ptr<Table>& result) const override;
  Status getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& columns,
                       Ptr<Table>& result, Str const& type) const override;
  Status getObjects(Ptr<Table const> const& query, Str const& type, Ptr<Table>& result,
                    Str const& filter) const override;
  Status getEditions(Ptr<Table const> const& query, Str const& name, Ptr<Table>& result) const override;
  // Adds "Protocol Classes" and "Security" (with "Enabled" 1 when the query answers for users, else 0).
  Status getAttributes(Ptr<Table>& result) const override;
  Status getUsers(Str const& category, Str const& role, Str const& genre, Ptr<Table>& result) override;
  Status setUserRole(Str const& user, Str const& genre, Str const& category, Str const& role, Str const& action,
                     Str const& priorRole) override;

  // Connects when needed, then runs the statement into result.
  virtual Status runQuery(Str const& statement, Ptr<Table>& result) const;

protected:
  // The highest edition in the arena's TableIndex that the condition selects; 0 when none.
  Status getLatestEdition(Str const& condition, Str const& name, Ptr<Protocol> protocol, int& edition) const override;

  // Opens the connection to the data source server and checks that the arena exists there. Returns OK at once
  // when already connected. A failed connection releases both handles, so the next call tries again.
  virtual Status connect(Str const& server, Str const& arena) const;
  virtual Status disconnect() const;
  virtual Status report(short returnCode, std::size_t handleType, void* handle) const;
  // Runs the statement through a new sink into result (a new "Sql results" table when empty).
  virtual Status query(Str const& statement, Ptr<Table>& result) const;
  virtual Str getUser() const;

  // Connects and makes a sink over this end point's connection and the given arena text (this end point's
  // own field); a failed connection is thrown as Except.
  Ptr<Sink> createSink(Str const& server, Str const& arena, Str const& genre, Ptr<Table>& categories,
                       Str const& name) const;

private:
  class Transaction;
  // The write protocol's query over a fresh sink; empty when the protocol gives none.
  Ptr<DravelQuery> queryObject() const;

  // Both null while not connected; the environment handle is the flag.
  mutable void* m_connection = nullptr;
  mutable void* m_environment = nullptr;
};

}  // namespace VX
