#pragma once
// The server behind one ODBC connection: a folder holding one database file per arena, the catalogue of those
// databases, transactions across them and the execution of translated statements.
#include "platform/odbc/Cursor.h"
#include "platform/odbc/Database.h"
#include "platform/odbc/Translator.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VX::Odbc {

struct Outcome {
  std::unique_ptr<Cursor> cursor;  // empty when the statement yields no result set
  SQLLEN rowCount = -1;
  bool matchedNothing = false;  // a delete that matched no row
};

class Server {
public:
  // Throws SqlError when the folder does not exist.
  explicit Server(std::string folder);
  ~Server();

  Outcome execute(Plan const& plan);

  bool autocommit() const { return autocommit_; }
  // Switching autocommit back on commits what is open, as ODBC prescribes.
  void setAutocommit(bool on);
  void endTransaction(bool commit);
  // How long a statement waits for a database another connection writes (0: without limit); then HYT00.
  void setBusyTimeout(unsigned seconds);
  // Transactions of a read-only connection take no write lock when they start.
  void setReadOnly(bool on) { readOnly_ = on; }

  static constexpr char const* FileSuffix = ".sqlite";
  // The longest suffix the database engine adds to a database's file name for the files it keeps beside it: the
  // rollback journal it writes while it turns a new database to write-ahead logging, longer than the log's
  // "-wal". With the most bytes a file name holds, `create database` refuses a name whose files' names would pass
  // it, since the engine could not open such a database.
  static constexpr char const* LongestCompanionSuffix = "-journal";
  static constexpr std::size_t MaxFileNameBytes = 255;
  // The path of the database file of that name as the folder would hold it.
  std::string filePath(std::string const& name) const { return (folder_ / (name + FileSuffix)).string(); }

  // The names of the folder's databases, as their files spell them, sorted. A symbolic link is never followed,
  // so it names no database; `links`, when given, receives the names of those passed over, sorted.
  std::vector<std::string> arenaNames(std::vector<std::string>* links = nullptr) const;
  // The database of that name (matched without case), opened at its first use. Throws SqlError 42000 (Msg 911)
  // when there is none.
  Database& arena(std::string const& name);
  // The same for a listing: null when the file is no database the engine reads (garbage, a damaged or unreadable
  // file), `why` then naming the file and the engine's reason. Throws SqlError for other failures (a time-out).
  Database* listedArena(std::string const& name, std::string& why);

private:
  std::optional<std::filesystem::path> findArena(std::string const& name) const;
  void beginIfManual(Database& db);
  void refreshCatalog();
  void requireTables(Database& db, Plan const& plan);
  Outcome query(Database& db, Plan const& plan);
  Outcome insert(Database& db, Plan const& plan);
  Outcome change(Database& db, Plan const& plan);
  Outcome exec(Database& db, Plan const& plan);
  Outcome createDatabase(Plan const& plan);

  std::filesystem::path folder_;
  std::unique_ptr<Database> home_;
  std::map<std::string, std::unique_ptr<Database>> arenas_;
  bool autocommit_ = true;
  bool readOnly_ = false;
  unsigned busyTimeout_ = 30;
};

}  // namespace VX::Odbc
