/*
 * Stores and reads tables in a database on an ODBC data source: the root names the data source and
 * the arena names a database on it. connect allocates one environment handle and one connection
 * handle on first use, keeps them in mutable members until disconnect, and checks the arena
 * against sys.databases. createSink connects first and throws Except on failure, and every save,
 * load, query and listing goes through it. Save and load hand that sink to the write protocol's
 * stream calls, while the listing and user methods reach the protocol's query object over a fresh
 * sink. A save runs inside a Transaction that turns autocommit off and then commits or rolls back.
 */
#include "plugins/endpoints/sqlendpoint/rev-1/SQLEndPoint.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>

#include "environment/Environment.h"
#include "plugins/endpoints/sqlendpoint/rev-1/ODBCSink.h"
#include "plugins/endpoints/sqlendpoint/rev-1/OdbcReport.h"
#include "plugins/endpoints/sqlendpoint/rev-1/Utf16.h"
#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/CellString.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace VX {

namespace {

// Wraps the text in an error Report tagged "sqlendpoint" with the caller's __LINE__ and throws it
// as Except, so callers such as createSink and save leave by exception rather than by a returned
// Status.
[[noreturn]] void fail(Str const& text, int line) {
  throw Except(Report(Status::makeError(text), Str("sqlendpoint"), line));
}

}  // namespace

// Autocommit off for the length of a save: committed only when the save succeeded, rolled back on any failure
// or exception, autocommit restored either way.
class SQLEndPoint::Transaction {
public:
  explicit Transaction(SQLEndPoint const& endPoint) : endPoint(endPoint) {}
  Transaction(Transaction const&) = delete;
  Transaction& operator=(Transaction const&) = delete;
  // Reached with a live connection only when the save left between begin and finish, for example
  // through a thrown Except; the transaction is then rolled back.
  ~Transaction() {
    if (connection) end(false).ignore();
  }

  // Without a connection there is nothing to guard: the save then fails when it makes its sink.
  Status begin() {
    // A failed connect returns an empty Status with connection still null, so the later finish
    // passes the result through and the destructor does nothing.
    if (!endPoint.connect(endPoint.root(), endPoint.arena()).ok() || !endPoint.m_connection) return Status();
    void* handle = endPoint.m_connection;
    Status status =
        endPoint.report(SQLSetConnectAttrW(handle, SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
                        SQL_HANDLE_DBC, handle);
    // The guard is armed only once autocommit is really off; if SQLSetConnectAttrW failed, finish
    // and the destructor have nothing to end.
    if (status.ok()) connection = handle;
    return status;
  }

  // A successful result is committed. If the commit fails, end(true) leaves connection set, so the
  // next step rolls back and the commit's error is returned. A failed result is rolled back and
  // returned unchanged.
  Status finish(Status result) {
    if (!connection) return result;
    if (result.ok()) result = end(true);
    if (connection) end(false).ignore();
    return result;
  }

private:
  // connection is cleared before SQLEndTran so that neither finish nor the destructor ends the
  // same transaction twice. Only a failed commit puts it back.
  Status end(bool commit) {
    void* handle = connection;
    connection = nullptr;
    Status status =
        endPoint.report(SQLEndTran(SQL_HANDLE_DBC, handle, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, handle);
    if (!status.ok() && commit) {
      connection = handle;  // still open: the caller rolls it back
      return status;
    }
    // Autocommit is switched back on after every rollback and successful commit, whatever
    // SQLEndTran returned, so later statements on the shared connection commit one by one again.
    SQLSetConnectAttrW(handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    return status;
  }

  SQLEndPoint const& endPoint;
  void* connection = nullptr;
};

// The default end point names itself "Odbc", the name it is registered under.
SQLEndPoint::SQLEndPoint() : EndPoint(1) { name(Str("Odbc")); }
SQLEndPoint::SQLEndPoint(Str const& root) : EndPoint(root, 1) {}
// Only the base is copied: m_connection and m_environment keep their null initializers, so the
// copy connects on its own when first used.
SQLEndPoint::SQLEndPoint(SQLEndPoint const& other) : EndPoint(other) {}
SQLEndPoint& SQLEndPoint::operator=(SQLEndPoint const& other) {
  if (this != &other) {
    // The target's own handles are released first, because the assignment copies only the base and
    // would otherwise keep a connection opened for the old root and arena.
    disconnect().ignore();
    EndPoint::operator=(other);
  }
  return *this;
}
SQLEndPoint::~SQLEndPoint() { disconnect().ignore(); }

// The connection is dropped even when connect succeeded, so a check leaves no handle behind.
Status SQLEndPoint::checkArena() {
  Status status = connect(root(), arena());
  disconnect().ignore();
  return status;
}

// Nothing is opened here: each operation connects through connect or createSink when it needs the
// server.
Status SQLEndPoint::open(bool) { return Status(); }

Status SQLEndPoint::report(short returnCode, std::size_t handleType, void* handle) const {
  return Odbc::report(returnCode, handleType, handle);
}

Status SQLEndPoint::connect(Str const& server, Str const& arena) const {
  Status result;
  // A non-null environment handle counts as connected, whatever the server and arena given. This
  // early return is also what lets the query below reuse the handles it has just set up.
  if (m_environment) return result;
  SQLRETURN last = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment);
  result = report(last, SQL_HANDLE_ENV, m_environment);
  if (result.ok()) {
    last = SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    result = report(last, SQL_HANDLE_ENV, m_environment);
  }
  if (result.ok()) {
    last = SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
    result = report(last, SQL_HANDLE_DBC, m_connection);
  }
  if (result.ok()) {
    // The login timeout is given in seconds. The data-source name's length is passed in UTF-16
    // units, the size of the widened string, not in bytes.
    SQLSetConnectAttrW(m_connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
    std::u16string source = Utf16::widen(server);
    last = SQLConnectW(m_connection, reinterpret_cast<SQLWCHAR*>(source.data()),
                       static_cast<SQLSMALLINT>(source.size()), nullptr, 0, nullptr, 0);
    result = report(last, SQL_HANDLE_DBC, m_connection);
  }
  // Any failure frees the connection handle before the environment handle it was allocated from,
  // and nulls both, so the next call starts over.
  if (!result.ok()) {
    if (m_connection) SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    m_connection = nullptr;
    if (m_environment) SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    m_environment = nullptr;
  } else {
    Ptr<Table> found = makePtr<Table>(Str("Query"));
    // The lookup runs through query and createSink, which find m_environment already set and reuse
    // this connection. The result table counts its heading row among its items, so fewer than 2
    // items means no database has that name.
    query(Str("select name from sys.databases where name = ") + SqlText::literal(arena), found).ignore();
    if (found->items() < 2) result << "Unable to find Arena " << arena << " on server " << server;
  }
  // last holds the last ODBC call's code. Success (0) and success with information (1) pass, while
  // negative codes such as SQL_ERROR wrap to large unsigned values, so the text is added only when
  // an ODBC call failed, not when the arena was missing.
  if (static_cast<unsigned short>(last) > 1) result << " Failed to connect to server " << server;
  return result;
}

Status SQLEndPoint::disconnect() const {
  // The connection is disconnected and freed before the environment. Both are nulled so a repeated
  // call does nothing, and the result is always OK.
  if (m_connection) {
    SQLDisconnect(m_connection);
    SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
    m_connection = nullptr;
  }
  if (m_environment) {
    SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    m_environment = nullptr;
  }
  return Status();
}

Ptr<Sink> SQLEndPoint::createSink(Str const& server, Str const& arena, Str const& genre, Ptr<Table>& categories,
                                  Str const& name) const {
  Status status = connect(server, arena);
  if (!status.ok()) fail(status.message(false), __LINE__);
  // The sink receives the address of the connection member, not a copy of the handle.
  Ptr<ODBCSink> sink = makePtr<ODBCSink>(&m_connection, &arena, genre);
  sink->categories(categories);
  sink->name(name);
  return Ptr<Sink>(sink);
}

Status SQLEndPoint::query(Str const& statement, Ptr<Table>& result) const {
  // A null result gets a fresh table. A table the caller passes in is filled as it is.
  if (result.isNull()) result = makePtr<Table>(Str("Sql results"));
  Ptr<Table> none;
  // The sink is always built from this end point's own root and arena, and so connects when needed
  // and throws Except if it cannot.
  Ptr<Sink> sink = createSink(root(), arena(), Str(), none, Str());
  return sink->read(statement, result);
}

Status SQLEndPoint::runQuery(Str const& statement, Ptr<Table>& result) const {
  Status status = connect(root(), arena());
  if (status.ok()) status = query(statement, result);
  return status;
}

Str SQLEndPoint::getUser() const { return Environment::getUserName(); }

Status SQLEndPoint::getLatestEdition(Str const& condition, Str const&, Ptr<Protocol>, int& edition) const {
  Status result = Status::makeError("Not found");
  edition = 0;
  Ptr<Table> latest = makePtr<Table>();
  // condition is pasted into the statement as it stands, so it must already be valid SQL with its
  // values quoted, as save builds it with SqlText::literal.
  result = runQuery(Str("select max([edition]) as Edition from ") + SqlText::target(arena(), Str("TableIndex")) +
                        " where " + condition,
                    latest);
  // A NULL (nothing stored yet) reads as no number and leaves 0.
  if (result.ok()) latest->get(Str("Edition"), 1).get(edition).ignore();
  return result;
}

Status SQLEndPoint::save(Ptr<Table>& persistence, Ptr<Table>& data, Str const& type) const {
  Status result;
  // The checks run in this order: an Edition-type save is refused by exception first, and only
  // non-Attribute types read and validate the genre attributes.
  if (type.comparePrefix(EndPoint::Edition, true, 1) == 0) fail(Str("Updates to editions not permitted"), __LINE__);
  if (type.comparePrefix(EndPoint::Attribute, true, 1) != 0) {
    result = readGenreAttributes(persistence);
    if (result.ok()) result = validateAttributes(persistence);
  }
  Ptr<Table> genreTable;
  if (!persistence->get(Str("Genre"), 1).get(genreTable).ok() || genreTable.isNull())
    fail(Str("Genre details not found"), __LINE__);
  Str genre = genreTable->get(Str("Genre"), 1).text();
  if (!result.ok()) return result;
  Cell const nameCell = persistence->get(Str("Name"), 1);
  // An empty Name cell throws. Any other cell kind is used through its text.
  if (nameCell.isA() == EmptyCell) fail(Str("No name specified for file save operation"), __LINE__);
  Str name = nameCell.text();

  Ptr<Protocol> const& protocol = getWriteProtocol();
  // Type must be set on the persistence before setAttributes so the protocol sees the kind of save
  // being written.
  persistence->at(Str("Type"), 1) = Cell::ofText(type);
  protocol->setAttributes(persistence).ignore();

  // The condition selects the stored rows for this genre and name, quoting both values as SQL
  // literals. processAudit uses it to set edition.
  Str condition = Str("[Genre] = ") + SqlText::literal(genre) + " and [name] = " + SqlText::literal(name);
  Transaction transaction(*this);
  result = transaction.begin();
  if (!result.ok()) return result;
  int edition = 0;
  result = processAudit(condition, persistence, type, edition);
  // An audit failure is rolled back by finish and its status returned.
  if (!result.ok()) return transaction.finish(result);

  Ptr<Table> filter;
  if (!genreTable->get(Str("Categories"), 1).get(filter).ok() || filter.isNull())
    fail(Str("Categories undefined in attributes"), __LINE__);
  if (edition != 0) {
    // An audited save is stored as its edition.
    Ptr<Table> copy = deepCopy(*persistence);
    copy->at(Str("Type"), 1) = Cell::ofText(EndPoint::Edition);
    copy->at(Str("Edition"), 1) = Cell(static_cast<double>(edition));
    protocol->setAttributes(copy).ignore();
  }
  Ptr<Sink> sink = createSink(root(), arena(), genre, filter, Str());
  result = protocol->setProtocolStream(sink, persistence, data);
  // finish commits only when the protocol's write succeeded and otherwise rolls back.
  return transaction.finish(result);
}

Status SQLEndPoint::load(Ptr<Table>& persistence, Ptr<Table>& result, Str const& type) const {
  Ptr<Table> genreTable;
  if (!persistence->get(Str("Genre"), 1).get(genreTable).ok() || genreTable.isNull())
    fail(Str("Genre details not found"), __LINE__);
  Str genre = genreTable->get(Str("Genre"), 1).text();
  Ptr<Table> filter;
  if (!genreTable->get(Str("Categories"), 1).get(filter).ok() || filter.isNull())
    fail(Str("Categories undefined in attributes"), __LINE__);
  Str name;
  // Name must read as text. Unlike save, load passes the name to the sink.
  if (!persistence->get(Str("Name"), 1).get(name, 0).ok()) fail(Str("Name undefined in attributes"), __LINE__);

  Ptr<Sink> sink = createSink(root(), arena(), genre, filter, name);
  Ptr<Protocol> const& protocol = getWriteProtocol();
  persistence->at(Str("Type"), 1) = Cell::ofText(type);
  protocol->setAttributes(persistence).ignore();
  return protocol->getProtocolStream(sink, persistence, result, true);
}

Ptr<DravelQuery> SQLEndPoint::queryObject() const {
  Ptr<Table> none;
  // The sink is made before the protocol is checked, so a failed connection throws Except instead
  // of yielding an empty query.
  Ptr<Sink> sink = createSink(root(), arena(), Str(), none, Str());
  Ptr<Protocol> const& protocol = getWriteProtocol();
  if (protocol.isNull()) return Ptr<DravelQuery>();
  return protocol->getQuery(sink, arena());
}

Status SQLEndPoint::getGenres(Ptr<Table>& result) const {
  Ptr<DravelQuery> query = queryObject();
  // Each query method below returns the same error when the protocol gives no query object.
  return query.isNull() ? Status::makeError("Unable to find Query class") : query->getGenres(result);
}

Status SQLEndPoint::getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const& columns,
                                  Ptr<Table>& result, Str const& type) const {
  Ptr<DravelQuery> query = queryObject();
  return query.isNull() ? Status::makeError("Unable to find Query class")
                        : query->getCategories(genre, categories, columns, result, type);
}

Status SQLEndPoint::getObjects(Ptr<Table const> const& genreTable, Str const& type, Ptr<Table>& result,
                               Str const& filter) const {
  Ptr<DravelQuery> query = queryObject();
  return query.isNull() ? Status::makeError("Unable to find Query class")
                        : query->getObjects(genreTable, type, result, filter);
}

Status SQLEndPoint::getEditions(Ptr<Table const> const& genreTable, Str const& name, Ptr<Table>& result) const {
  Ptr<DravelQuery> query = queryObject();
  return query.isNull() ? Status::makeError("Unable to find Query class")
                        : query->getEditions(genreTable, name, result);
}

Status SQLEndPoint::getUsers(Str const& category, Str const& role, Str const& genre, Ptr<Table>& result) {
  Ptr<DravelQuery> query = queryObject();
  return query.isNull() ? Status::makeError("Unable to find Query class")
                        : query->getUsers(genre, category, role, result);
}

Status SQLEndPoint::setUserRole(Str const& user, Str const& genre, Str const& category, Str const& role,
                                Str const& action, Str const& priorRole) {
  Ptr<DravelQuery> query = queryObject();
  return query.isNull() ? Status::makeError("Unable to find Query class")
                        : query->setUser(user, role, genre, category, action, priorRole);
}

Status SQLEndPoint::getAttributes(Ptr<Table>& result) const {
  EndPoint::getAttributes(result).ignore();
  Ptr<Table> security = makePtr<Table>(Str("Security"));
  Ptr<DravelQuery> query = queryObject();
  Ptr<Table> scratch;
  // Security is enabled (1.0) only when a query object exists and an unfiltered users lookup
  // succeeds. A connection failure inside queryObject throws from here rather than leaving Enabled
  // at 0.
  bool enabled = !query.isNull() && query->getUsers(Str(), Str(), Str(), scratch).ok();
  security->at(Str("Enabled"), npos) = Cell(enabled ? 1.0 : 0.0);
  result->at(Str("Security"), npos) = Cell(security);
  // The base attributes' status is ignored, so this always returns OK unless an exception is
  // thrown.
  return Status();
}

}  // namespace VX
