#pragma once
// One database file (or the in-memory catalogue) with the connection settings the dialect needs and a cache of
// prepared statements, so that statements of the same shape are parsed once.
#include "platform/odbc/Diagnostics.h"
#include "platform/odbc/Value.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace VX::Odbc {

class Database {
public:
  // Opens an existing file, never through a symbolic link (or an in-memory database for an empty path). Throws
  // SqlError, the engine's code as its native number, for a file that cannot be opened or is no database.
  explicit Database(std::string const& path);
  ~Database();
  Database(Database const&) = delete;
  Database& operator=(Database const&) = delete;

  // A prepared statement borrowed from the cache; it goes back reset and unbound.
  class Lease {
  public:
    Lease() = default;
    Lease(Database* owner, std::string key, sqlite3_stmt* statement)
        : owner_(owner), key_(std::move(key)), statement_(statement) {}
    Lease(Lease&& other) noexcept { *this = std::move(other); }
    Lease& operator=(Lease&& other) noexcept;
    ~Lease() { release(); }
    sqlite3_stmt* get() const { return statement_; }
    void release();

  private:
    Database* owner_ = nullptr;
    std::string key_;
    sqlite3_stmt* statement_ = nullptr;
  };

  Lease prepare(std::string const& sql, bool cache = true);
  void run(char const* sql);
  // The database's error for a failed call, as thrown by every operation here. A database that stayed busy
  // beyond the time-out is HYT00; a transaction that lost a conflict with another is ConflictState (40001,
  // Msg 1205) and must run again.
  [[noreturn]] void fail() const;
  static constexpr char const* ConflictState = "40001";
  // How long a statement waits for a database another connection holds (0: without limit).
  void setBusyTimeout(unsigned seconds);
  sqlite3* handle() const { return db_; }
  bool inTransaction() const { return !sqlite3_get_autocommit(db_); }
  // The statements of a stored procedure's body, split once.
  std::vector<std::string> const& split(std::string const& body);

private:
  void giveBack(std::string const& key, sqlite3_stmt* statement);
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle_;
  size_t idleCount_ = 0;
  std::unordered_map<std::string, std::vector<std::string>> bodies_;
};

// Binds a value to a statement's parameter; the text is copied.
void bind(Database const& db, sqlite3_stmt* statement, int index, Value const& value);

}  // namespace VX::Odbc
