/*
 * Wraps one SQLite connection: opening it with the dialect's settings, a pool of idle prepared
 * statements keyed by their SQL text and lent out as Lease objects, the mapping of engine errors
 * to SqlError, and a cache of split procedure bodies. prepare takes an idle statement with the
 * same text, or prepares a new one. A Lease gives its statement back through giveBack, which
 * resets it and pools it, or finalizes it when the statement was not cached. fail reads the
 * connection's latest error, so it must follow the failing call directly.
 */
#include "platform/odbc/Database.h"

#include "platform/odbc/SqlFunctions.h"
#include "platform/odbc/Value.h"

#include <climits>

namespace VX::Odbc {

namespace {
// A cap on idle statements across all keys. Reaching it empties the whole pool rather than
// evicting a single statement.
constexpr size_t MaxIdleStatements = 64;
}

Database::Database(std::string const& path) {
  // A database file is never opened through a symbolic link.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
  // Only the in-memory database is created; a file path has no CREATE flag, so a missing file
  // fails to open.
  if (path.empty()) flags |= SQLITE_OPEN_MEMORY | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still return a handle that carries the message; without one, the code's
    // generic text is used. Either way the handle is closed.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqlError("HY000", rc, "Cannot open database file '" + path + "': " + message);
  }
  // Extended codes let fail tell SQLITE_BUSY_SNAPSHOT apart from a plain busy error.
  sqlite3_extended_result_codes(db_, 1);
  setBusyTimeout(30);
  // A double-quoted text is always a name, never a string, so a name can never turn into a value.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  registerFunctions(db_);
  // The first statement reads the file: one that is no database fails here, and the handle goes with it.
  try {
    // Runs only for files. It is also the first read of the file, so a file that is not a database
    // throws here.
    if (!path.empty()) run("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() {
  for (auto& [key, statements] : idle_)
    for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

// Releases what this lease holds, then leaves the source empty so that its destructor does
// nothing.
Database::Lease& Database::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    release();
    owner_ = other.owner_;
    key_ = std::move(other.key_);
    statement_ = other.statement_;
    other.owner_ = nullptr;
    other.statement_ = nullptr;
  }
  return *this;
}

void Database::Lease::release() {
  if (!statement_) return;
  // An empty key marks a statement prepared with cache false, which is finalized instead of
  // pooled.
  if (owner_ && !key_.empty())
    owner_->giveBack(key_, statement_);
  else
    sqlite3_finalize(statement_);
  statement_ = nullptr;
  owner_ = nullptr;
}

void Database::giveBack(std::string const& key, sqlite3_stmt* statement) {
  // Reset and unbound here, so the next borrower starts with no pending step and no values left
  // over from this use.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // With 64 idle statements, the 65th give-back finalizes all 64 and then stores itself, leaving 1
  // in the pool.
  if (idleCount_ >= MaxIdleStatements) {
    for (auto& [k, statements] : idle_)
      for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
    idle_.clear();
    idleCount_ = 0;
  }
  idle_[key].push_back(statement);
  ++idleCount_;
}

Database::Lease Database::prepare(std::string const& sql, bool cache) {
  if (cache) {
    auto found = idle_.find(sql);
    if (found != idle_.end() && !found->second.empty()) {
      sqlite3_stmt* s = found->second.back();
      found->second.pop_back();
      --idleCount_;
      return Lease(this, sql, s);
    }
  }
  sqlite3_stmt* s = nullptr;
  char const* tail = nullptr;
  // Only the first statement of sql is prepared; the tail is not used.
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0, &s,
                         &tail) != SQLITE_OK)
    fail();
  // Text that is only whitespace or comments prepares without error but yields no statement.
  if (!s) throw SqlError("42000", 102, "The statement is empty.");
  return Lease(this, cache ? sql : std::string(), s);
}

void Database::run(char const* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

void Database::fail() const {
  int code = sqlite3_extended_errcode(db_);
  // code & 0xFF keeps the primary code. BUSY_SNAPSHOT is tested first because its primary code is
  // SQLITE_BUSY, which would otherwise map it to HYT00.
  if (code == SQLITE_BUSY_SNAPSHOT || (code & 0xFF) == SQLITE_LOCKED)
    throw SqlError(ConflictState, 1205,
                   "Transaction was deadlocked on lock resources with another process and has been chosen as the "
                   "deadlock victim. Rerun the transaction.");
  if ((code & 0xFF) == SQLITE_BUSY) throw SqlError("HYT00", 1222, "Lock request time out period exceeded.");
  throw SqlError("HY000", code, sqlite3_errmsg(db_));
}

void Database::setBusyTimeout(unsigned seconds) {
  // 2147483 seconds is the most that still fits in int milliseconds; 0 or anything larger waits
  // INT_MAX ms.
  constexpr unsigned Longest = INT_MAX / 1000;
  sqlite3_busy_timeout(db_, seconds == 0 || seconds > Longest ? INT_MAX : static_cast<int>(seconds * 1000));
}

std::vector<std::string> const& Database::split(std::string const& body) {
  auto found = bodies_.find(body);
  if (found != bodies_.end()) return found->second;
  std::vector<std::string> statements;
  char const* p = body.c_str();
  // Each statement is prepared only to find where it ends, then finalized. "a; b;" yields "a;" and
  // " b;", and pieces that compile to nothing are dropped.
  while (*p) {
    sqlite3_stmt* s = nullptr;
    char const* tail = nullptr;
    if (sqlite3_prepare_v2(db_, p, -1, &s, &tail) != SQLITE_OK) fail();
    if (s) {
      statements.emplace_back(p, tail);
      sqlite3_finalize(s);
    }
    // Stops when preparation made no progress, so the loop cannot spin on the same text.
    if (tail == p) break;
    p = tail;
  }
  // The returned reference stays valid after later insertions, because unordered_map does not move
  // its elements on rehash.
  return bodies_.emplace(body, std::move(statements)).first->second;
}

void bind(Database const& db, sqlite3_stmt* statement, int index, Value const& value) {
  int rc = SQLITE_OK;
  switch (value.kind) {
    case Value::Kind::Null: rc = sqlite3_bind_null(statement, index); break;
    case Value::Kind::Integer: rc = sqlite3_bind_int64(statement, index, value.integer); break;
    case Value::Kind::Real: rc = sqlite3_bind_double(statement, index, value.real); break;
    case Value::Kind::Text:
      // SQLITE_TRANSIENT makes SQLite copy the text, so value may be destroyed after the call.
      rc = sqlite3_bind_text64(statement, index, value.text.data(), value.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
  }
  if (rc != SQLITE_OK) db.fail();
}

}  // namespace VX::Odbc
