/*
 * Runs planned statements against a folder of database files ("arenas") and a home database. Each
 * arena is opened on first use by a case-insensitive name and cached in arenas_ under its folded
 * name. The home database holds a temporary list of databases that refreshCatalog rebuilds.
 * execute is the entry point: it creates databases, refreshes that list when a plan reads the
 * catalogue, checks that the plan's objects exist, dispatches to query, insert, exec or change,
 * and rewrites the engine's errors as the server's. Manual commit is shared state: beginIfManual
 * opens a transaction on an arena at its first statement, and endTransaction ends it on every
 * arena that has one.
 */
#include "platform/odbc/Server.h"

#include "platform/odbc/ArenaScript.h"
#include "platform/odbc/ColumnTypes.h"
#include "platform/odbc/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace VX::Odbc {

namespace fs = std::filesystem;

namespace {

// Only a plain name maps to a file: nothing can reach outside the data source's folder.
bool plainName(std::string const& name) {
  // The set is built with an explicit length of 3 so that it includes the NUL; a plain literal
  // would stop before it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

[[noreturn]] void noSuchDatabase(std::string const& name) {
  throw SqlError("42000", 911, "Database '" + name + "' does not exist. Make sure that the name is entered correctly.");
}

std::string afterPrefix(std::string const& message, std::string_view prefix) {
  // Returns an empty string both when the prefix is absent and when nothing follows it; callers
  // treat both as no match.
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : std::string();
}

// The database's own messages for unknown names and for too deep nesting become the server's, naming the object as
// the statement wrote it.
SqlError serverError(SqlError const& e, Plan const& plan) {
  // Only generic HY000 errors are rewritten; an error that already carries a specific state passes
  // unchanged.
  if (e.state != "HY000") return e;
  std::string message = e.what();
  std::string table = afterPrefix(message, "no such table: ");
  if (!table.empty()) {
    // The "main." qualifier is dropped. The engine's spelling is kept unless a plan object folds
    // to the same name, in which case the statement's spelling is used (the last such object
    // wins).
    std::string bare = table.compare(0, 5, "main.") == 0 ? table.substr(5) : table;
    std::string display = bare;
    for (auto const& [folded, written] : plan.objects)
      if (folded == foldCase(bare)) display = written;
    if (plan.kind == Plan::Kind::DropTable)
      return SqlError(
          "42S02", 3701,
          "Cannot drop the table '" + display + "', because it does not exist or you do not have permission.");
    return SqlError("42S02", 208, "Invalid object name '" + display + "'.");
  }
  std::string column = afterPrefix(message, "no such column: ");
  if (!column.empty()) {
    // Only the part after the last dot is named: "t.col" gives 'col'.
    auto dot = column.rfind('.');
    return SqlError("42S22", 207,
                    "Invalid column name '" + column.substr(dot == std::string::npos ? 0 : dot + 1) + "'.");
  }
  // Some shapes take the database's parser more than one level per level of nesting.
  if (message == "parser stack overflow") return nestedTooDeeply();
  if (plan.kind == Plan::Kind::CreateTable && message.find("already exists") != std::string::npos)
    return SqlError("42S01", 2714, "There is already an object named '" + plan.objectName + "' in the database.");
  // Masking with 0xFF takes the primary result code from an extended one, so every constraint
  // variant becomes 23000 with the engine's text.
  if ((e.native & 0xFF) == SQLITE_CONSTRAINT) return SqlError("23000", 2627, message);
  return e;
}

void removeDatabaseFiles(fs::path const& path) {
  std::error_code ignored;
  // The error_code overload makes a missing companion file no error; the main file and each
  // companion are removed independently.
  for (char const* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix, ignored);
}

// The catalogue views of an arena, on its own connection, hiding the driver's own tables.
constexpr char ArenaViews[] =
    "CREATE TEMP VIEW vx_sys_objects AS "
    "SELECT rowid AS object_id, name COLLATE NOCASE AS name, "
    "CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS type, "
    "CASE type WHEN 'table' THEN 'USER_TABLE' ELSE 'VIEW' END AS type_desc "
    "FROM main.sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "AND name NOT LIKE 'vx\\_%' ESCAPE '\\';"
    "CREATE TEMP VIEW vx_sys_columns AS "
    "SELECT o.object_id AS object_id, c.name COLLATE NOCASE AS name, c.cid + 1 AS column_id "
    "FROM vx_sys_objects AS o JOIN pragma_table_info(o.name, 'main') AS c;";

}  // namespace

Server::Server(std::string folder) : folder_(std::move(folder)) {
  std::error_code error;
  // An empty folder name is refused as well, and the error_code overload makes an unreadable path
  // count as missing instead of throwing.
  if (folder_.empty() || !fs::is_directory(folder_, error))
    throw SqlError("08001", 0, "The data source's database folder '" + folder_.string() + "' does not exist.");
  // The home database is opened with an empty name and holds only temporary tables; refreshCatalog
  // fills the list of databases.
  home_ = std::make_unique<Database>(std::string());
  home_->run("CREATE TEMP TABLE vx_sys_databases (name nvarchar(128) COLLATE NOCASE, database_id integer)");
}

Server::~Server() = default;

std::optional<fs::path> Server::findArena(std::string const& name) const {
  if (!plainName(name)) return std::nullopt;
  std::error_code error;
  fs::path exact = folder_ / (name + FileSuffix);
  // symlink_status is used so that a symbolic link never counts, even one that points to a regular
  // file.
  if (fs::is_regular_file(fs::symlink_status(exact, error))) return exact;
  std::optional<fs::path> found;
  // With no exact file, the folder is scanned for a case-insensitive match. Among several matches
  // the smallest path is taken, so the choice does not depend on directory order. An unreadable
  // folder yields nullopt.
  for (auto const& entry : fs::directory_iterator(folder_, error)) {
    std::string file = entry.path().filename().string();
    if (file.size() > std::char_traits<char>::length(FileSuffix) && file.ends_with(FileSuffix) &&
        sameNoCase(file.substr(0, file.size() - std::char_traits<char>::length(FileSuffix)), name) &&
        fs::is_regular_file(entry.symlink_status(error)) && (!found || entry.path() < *found))
      found = entry.path();
  }
  return found;
}

Database& Server::arena(std::string const& name) {
  // The cache key is folded, so "Sales" and "sales" share one connection.
  std::string key = foldCase(name);
  auto open = arenas_.find(key);
  if (open != arenas_.end()) return *open->second;
  auto path = findArena(name);
  if (!path) noSuchDatabase(name);
  auto db = std::make_unique<Database>(path->string());
  // A new connection takes the current busy timeout and the catalogue views before it is cached,
  // so every cached arena has both.
  db->setBusyTimeout(busyTimeout_);
  db->run(ArenaViews);
  return *arenas_.emplace(key, std::move(db)).first->second;
}

Database* Server::listedArena(std::string const& name, std::string& why) {
  std::string key = foldCase(name);
  auto open = arenas_.find(key);
  if (open != arenas_.end()) return open->second.get();
  try {
    Database& db = arena(name);
    // The count forces the engine to read the file, so a file that is not a database fails here
    // rather than at a later statement.
    db.run("SELECT count(*) FROM main.sqlite_schema");
    return &db;
  } catch (SqlError const& e) {
    int primary = e.native & 0xFF;
    // Any other error, including the 42000 from an unknown name, is rethrown. Only a file that
    // cannot be read as a database is passed over.
    if (e.state != "HY000" || (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT && primary != SQLITE_CANTOPEN))
      throw;
    // The failed entry is dropped so that a later call tries the file afresh instead of reusing
    // the broken connection.
    arenas_.erase(key);
    auto path = findArena(name);
    // If the file has vanished meanwhile, the path comes from filePath(name).
    why = "The file '" + (path ? path->string() : filePath(name)) +
          "' in the data source's folder was passed over: " + e.what();
    return nullptr;
  }
}

// A transaction takes its write lock when it starts, so that two transactions that read and then write never
// meet at the upgrade: the second waits before it reads.
void Server::beginIfManual(Database& db) {
  // In autocommit mode, or with a transaction already open, nothing is run. A read-only server
  // uses a plain BEGIN because it never takes the write lock.
  if (!autocommit_ && !db.inTransaction()) db.run(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE");
}

void Server::setBusyTimeout(unsigned seconds) {
  busyTimeout_ = seconds;
  // The timeout is applied to the home database and every open arena, and is kept in busyTimeout_
  // for arenas opened later.
  home_->setBusyTimeout(seconds);
  for (auto& [name, db] : arenas_) db->setBusyTimeout(seconds);
}

void Server::setAutocommit(bool on) {
  // Turning autocommit on first commits pending work on every arena. If that commit throws,
  // autocommit_ stays false.
  if (on && !autocommit_) endTransaction(true);
  autocommit_ = on;
}

void Server::endTransaction(bool commit) {
  // Every arena with an open transaction is tried even after one fails; only the first error is
  // rethrown, once all have been tried. The home database is not visited.
  std::optional<SqlError> first;
  for (auto& [name, db] : arenas_) {
    if (!db->inTransaction()) continue;
    try {
      db->run(commit ? "COMMIT" : "ROLLBACK");
    } catch (SqlError const& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

std::vector<std::string> Server::arenaNames(std::vector<std::string>* links) const {
  std::vector<std::string> names;
  std::error_code error;
  size_t suffix = std::char_traits<char>::length(FileSuffix);
  for (auto const& entry : fs::directory_iterator(folder_, error)) {
    std::string file = entry.path().filename().string();
    // A name must be longer than the suffix, so a file named only the suffix is skipped. Symbolic
    // links go to links (when asked for) rather than names, and other kinds are ignored.
    if (file.size() <= suffix || !file.ends_with(FileSuffix)) continue;
    fs::file_status status = entry.symlink_status(error);
    if (fs::is_regular_file(status))
      names.push_back(file.substr(0, file.size() - suffix));
    else if (fs::is_symlink(status) && links)
      links->push_back(file.substr(0, file.size() - suffix));
  }
  // The sort is bytewise, so names with different case sort by byte value.
  std::sort(names.begin(), names.end());
  if (links) std::sort(links->begin(), links->end());
  return names;
}

void Server::refreshCatalog() {
  std::vector<std::string> const names = arenaNames();
  // The list is rebuilt from scratch each time. database_id is the position in the sorted list
  // from 1, so ids can shift: with files a and b, b is 2, and adding a0 makes b 3.
  home_->run("DELETE FROM temp.vx_sys_databases");
  Database::Lease add = home_->prepare("INSERT INTO temp.vx_sys_databases (name, database_id) VALUES (?1, ?2)");
  for (size_t i = 0; i < names.size(); ++i) {
    bind(*home_, add.get(), 1, Value::ofText(names[i]));
    bind(*home_, add.get(), 2, Value::ofInteger(static_cast<std::int64_t>(i + 1)));
    if (sqlite3_step(add.get()) != SQLITE_DONE) home_->fail();
    // The statement is reset so that it can be reused for the next row.
    sqlite3_reset(add.get());
  }
}

Outcome Server::execute(Plan const& plan) {
  try {
    // CreateDatabase is handled before any arena is looked up, since its arena does not exist yet.
    if (plan.kind == Plan::Kind::CreateDatabase) return createDatabase(plan);
    if (plan.catalog) refreshCatalog();
    // A plan with no arena runs on the home database.
    Database& db = plan.arena.empty() ? *home_ : arena(plan.arena);
    // CreateTable skips the check because its object is meant not to exist yet.
    if (plan.kind != Plan::Kind::CreateTable) requireTables(db, plan);
    switch (plan.kind) {
      case Plan::Kind::Query: return query(db, plan);
      case Plan::Kind::Insert: return insert(db, plan);
      case Plan::Kind::Exec: return exec(db, plan);
      default: return change(db, plan);
    }
  } catch (SqlError const& e) {
    // The victim of a conflict loses its whole transaction, as on the server, so that it can run it again.
    if (e.state == Database::ConflictState && !autocommit_) {
      // A failed rollback is swallowed so that the original error is the one reported.
      try {
        endTransaction(false);
      } catch (SqlError const&) {
      }
    }
    throw serverError(e, plan);
  }
}

// Only the arena's own tables and views are objects of a statement: names the engine would also answer to (its
// built-in table functions) are unknown, as on the server.
void Server::requireTables(Database& db, Plan const& plan) {
  for (auto const& [folded, written] : plan.objects) {
    Database::Lease lookup =
        db.prepare("SELECT 1 FROM main.sqlite_schema WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE");
    bind(db, lookup.get(), 1, Value::ofText(folded));
    int rc = sqlite3_step(lookup.get());
    if (rc == SQLITE_ROW) continue;
    // Any result other than a row or done raises the database's own error through fail.
    if (rc != SQLITE_DONE) db.fail();
    if (plan.kind == Plan::Kind::DropTable)
      throw SqlError(
          "42S02", 3701,
          "Cannot drop the table '" + written + "', because it does not exist or you do not have permission.");
    throw SqlError("42S02", 208, "Invalid object name '" + written + "'.");
  }
}

Outcome Server::query(Database& db, Plan const& plan) {
  // Reads of the home database never start a transaction; manual transactions cover arenas only.
  if (&db != home_.get()) beginIfManual(db);
  Database::Lease lease = db.prepare(plan.sql);
  for (size_t i = 0; i < plan.params.size(); ++i) bind(db, lease.get(), static_cast<int>(i + 1), plan.params[i]);
  Outcome outcome;
  // No row is read here; the cursor owns the lease and steps as rows are fetched.
  outcome.cursor = std::make_unique<StatementCursor>(db, std::move(lease));
  return outcome;
}

// A statement is all or nothing: several rows go in under a savepoint. Each value is checked against its
// column's declared type first, so that nothing a column cannot hold is stored.
Outcome Server::insert(Database& db, Plan const& plan) {
  beginIfManual(db);
  // An insert that is not row-wise runs as one statement through change.
  if (!plan.rowwise) return change(db, plan);
  std::vector<Value> computed;
  if (!plan.values.empty()) {
    // plan.values is a query that computes the rows; its results are gathered flat, insertColumns
    // values per row.
    Database::Lease rows = db.prepare(plan.values, false);
    for (size_t i = 0; i < plan.params.size(); ++i) bind(db, rows.get(), static_cast<int>(i + 1), plan.params[i]);
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW)
      for (size_t c = 0; c < plan.insertColumns; ++c) computed.push_back(columnValue(rows.get(), static_cast<int>(c)));
    if (rc != SQLITE_DONE) db.fail();
  }
  // With no such query, the parameters themselves are the values in row order: for two rows of
  // three columns, values 0 to 2 fill the first row and 3 to 5 the second.
  std::vector<Value> const& values = plan.values.empty() ? plan.params : computed;
  std::vector<ColumnType> const types = columnTypes(db, plan.table, plan.insertColumnNames, plan.insertColumns);
  bool several = plan.insertRows > 1;
  // A savepoint is needed only for more than one row, since a single statement is already atomic.
  if (several) db.run("SAVEPOINT vx_insert");
  try {
    Database::Lease lease = db.prepare(plan.sql);
    sqlite3_stmt* s = lease.get();
    size_t k = 0;
    Value scratch;
    for (size_t row = 0; row < plan.insertRows; ++row) {
      for (size_t column = 0; column < plan.insertColumns; ++column)
        bind(db, s, static_cast<int>(column + 1), types[column].accept(values[k++], scratch));
      if (sqlite3_step(s) != SQLITE_DONE) db.fail();
      sqlite3_reset(s);
    }
  } catch (...) {
    // sqlite3_exec is used so that a failure here cannot replace the exception being rethrown. The
    // savepoint is rolled back and then released so that it does not stay open.
    if (several) sqlite3_exec(db.handle(), "ROLLBACK TO vx_insert; RELEASE vx_insert", nullptr, nullptr, nullptr);
    throw;
  }
  if (several) db.run("RELEASE vx_insert");
  Outcome outcome;
  // The count reported is the planned number of rows, not one read back from the engine.
  outcome.rowCount = static_cast<SQLLEN>(plan.insertRows);
  return outcome;
}

Outcome Server::change(Database& db, Plan const& plan) {
  beginIfManual(db);
  bool cache = plan.kind == Plan::Kind::Delete || plan.kind == Plan::Kind::Insert;
  Database::Lease lease = db.prepare(plan.sql, cache);
  for (size_t i = 0; i < plan.params.size(); ++i) bind(db, lease.get(), static_cast<int>(i + 1), plan.params[i]);
  if (sqlite3_step(lease.get()) != SQLITE_DONE) db.fail();
  Outcome outcome;
  if (plan.kind == Plan::Kind::Delete || plan.kind == Plan::Kind::Insert) {
    // Only Delete and Insert report a row count; matchedNothing marks a delete that touched no
    // row.
    outcome.rowCount = static_cast<SQLLEN>(sqlite3_changes64(db.handle()));
    outcome.matchedNothing = plan.kind == Plan::Kind::Delete && outcome.rowCount == 0;
  }
  return outcome;
}

namespace {

// "@a, @b int, @c decimal(10, 2)": each parameter's folded name and its type (empty when none is given).
// Arenas made before parameters carried types list names only.
std::vector<std::pair<std::string, std::string>> parameters(std::string const& list) {
  std::vector<std::pair<std::string, std::string>> result;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = start;
    // Commas inside parentheses do not split, so "decimal(10, 2)" stays one item. Example: "@a, @b
    // int" gives ("@a", "") and ("@b", "int"), with names folded and types kept as written.
    for (int depth = 0; end < list.size() && (depth > 0 || list[end] != ','); ++end)
      depth += list[end] == '(' ? 1 : list[end] == ')' ? -1 : 0;
    std::string item = list.substr(start, end - start);
    item.erase(0, item.find_first_not_of(" \t"));
    // A blank item is emptied by the first erase and skipped, so "@a,,@b" yields two parameters.
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!item.empty()) {
      size_t blank = item.find_first_of(" \t");
      std::string type = blank == std::string::npos ? std::string() : item.substr(blank);
      type.erase(0, type.find_first_not_of(" \t"));
      result.emplace_back(foldCase(item.substr(0, blank)), type);
    }
    start = end + 1;
  }
  return result;
}

}  // namespace

// A stored procedure: its body's statements run in a savepoint with the arguments bound by position to the
// named parameters; the last statement's rows are the result set, read as they are fetched when that statement
// only reads, else held.
Outcome Server::exec(Database& db, Plan const& plan) {
  std::string params, body;
  {
    auto notFound = [&] {
      return SqlError("42000", 2812, "Could not find stored procedure '" + plan.procedure + "'.");
    };
    Database::Lease lookup;
    try {
      lookup = db.prepare("SELECT params, body FROM main.vx_procedures WHERE name = ?1");
    } catch (SqlError const&) {
      throw notFound();
    }
    bind(db, lookup.get(), 1, Value::ofText(plan.procedure));
    if (sqlite3_step(lookup.get()) != SQLITE_ROW) throw notFound();
    auto text = [&](int column) {
      auto const* t = reinterpret_cast<char const*>(sqlite3_column_text(lookup.get(), column));
      // A NULL column is read as empty text.
      return std::string(t ? t : "");
    };
    params = text(0);
    body = text(1);
  }
  std::vector<std::string> names;
  // The arguments are copied so that conversions leave the plan untouched.
  std::vector<Value> arguments = plan.arguments;
  std::vector<std::pair<std::string, std::string>> const declared = parameters(params);
  for (size_t k = 0; k < declared.size(); ++k) {
    names.push_back(declared[k].first);
    // A number parameter takes its argument as a column of its type would; texts are bound as given.
    ColumnType const type(declared[k].second);
    if (k < arguments.size() && type.numeric()) {
      Value scratch;
      Value const& accepted = type.accept(arguments[k], scratch);
      // accept returns scratch only when it converted the value, and only then is the copy
      // replaced.
      if (&accepted == &scratch) arguments[k] = std::move(scratch);
    }
  }
  // Too many arguments are reported first. For too few, the message names the first parameter
  // missing: with three declared and one given, it names names[1].
  if (plan.arguments.size() > names.size())
    throw SqlError("42000", 8144, "Procedure or function " + plan.procedure + " has too many arguments specified.");
  if (plan.arguments.size() < names.size())
    throw SqlError("42000", 201,
                   "Procedure or function '" + plan.procedure + "' expects parameter '" + names[plan.arguments.size()] +
                       "', which was not supplied.");
  std::vector<std::string> const& statements = db.split(body);

  beginIfManual(db);
  // The savepoint makes the body all or nothing; inside a manual transaction it nests within it.
  db.run("SAVEPOINT vx_exec");
  Outcome outcome;
  try {
    for (size_t n = 0; n < statements.size(); ++n) {
      Database::Lease lease = db.prepare(statements[n]);
      sqlite3_stmt* s = lease.get();
      for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
        char const* parameter = sqlite3_bind_parameter_name(s, i);
        // Parameters are matched by folded name. An unnamed "?" has no name and is reported as
        // "?".
        auto at = parameter ? std::find(names.begin(), names.end(), foldCase(parameter)) : names.end();
        if (at == names.end())
          throw SqlError("42000", 137,
                         std::string("Must declare the scalar variable \"") + (parameter ? parameter : "?") + "\".");
        bind(db, s, i, arguments[static_cast<size_t>(at - names.begin())]);
      }
      bool last = n + 1 == statements.size();
      // A last statement that only reads is read as the client fetches: its first row is taken here, within
      // the savepoint, and the rest after it ends, so that a result of many rows is never held whole.
      if (last && sqlite3_column_count(s) > 0 && sqlite3_stmt_readonly(s)) {
        outcome.cursor = std::make_unique<StatementCursor>(db, std::move(lease));
        break;
      }
      std::vector<Row> rows;
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Rows of earlier statements are stepped through and discarded, so only their effects
        // remain.
        if (!last) continue;
        Row row(static_cast<size_t>(sqlite3_column_count(s)));
        for (size_t c = 0; c < row.size(); ++c) row[c] = columnValue(s, static_cast<int>(c));
        rows.push_back(std::move(row));
      }
      if (rc != SQLITE_DONE) db.fail();
      // A last statement with no result columns leaves the outcome without a cursor.
      if (last && sqlite3_column_count(s) > 0)
        outcome.cursor = std::make_unique<RowsCursor>(describe(s), std::move(rows));
    }
  } catch (...) {
    // The rollback ignores its own failure, as in insert, so that the original error is rethrown.
    sqlite3_exec(db.handle(), "ROLLBACK TO vx_exec; RELEASE vx_exec", nullptr, nullptr, nullptr);
    throw;
  }
  db.run("RELEASE vx_exec");
  return outcome;
}

Outcome Server::createDatabase(Plan const& plan) {
  std::string const& name = plan.arena;
  if (!plainName(name)) throw SqlError("42000", 0, "The database name '" + name + "' is not a plain name.");
  // Refused before any file is made, so that the message names the bound rather than the folder's path.
  std::size_t const fileBytes =
      name.size() + std::char_traits<char>::length(FileSuffix) + std::char_traits<char>::length(LongestCompanionSuffix);
  // The bound covers the longest companion file the database may create beside the main file.
  if (fileBytes > MaxFileNameBytes)
    throw SqlError("42000", 0,
                   "The database name '" + name + "' is too long: a database's file name holds at most " +
                       std::to_string(MaxFileNameBytes) + " bytes, and this name makes one of " +
                       std::to_string(fileBytes) + " with the suffix '" + FileSuffix + LongestCompanionSuffix + "'.");
  // findArena ignores case, so a name that differs only in case is refused. A symbolic link with
  // the same file name is not found here, but the exclusive open below then fails on it.
  if (findArena(name))
    throw SqlError("42000", 1801, "Database '" + name + "' already exists. Choose a different database name.");
  fs::path path = folder_ / (name + FileSuffix);
  // Made exclusively, so that a database appearing meanwhile is never overwritten.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0)
    throw SqlError("HY000", 0,
                   "Cannot create the database file '" + path.string() + "': " + std::system_category().message(errno));
  ::close(fd);
  try {
    auto db = std::make_unique<Database>(path.string());
    db->setBusyTimeout(busyTimeout_);
    runArenaScript(*db);
    db->run(ArenaViews);
    // The arena is cached only after the script and views have succeeded.
    arenas_[foldCase(name)] = std::move(db);
  } catch (...) {
    arenas_.erase(foldCase(name));
    // On any failure the cache entry is dropped and the file and its companions are deleted before
    // the error propagates.
    removeDatabaseFiles(path);
    throw;
  }
  return {};
}

}  // namespace VX::Odbc
