/*
 * Parses the built-in arena script once, then loads it into a database in one transaction. Lines
 * beginning "-- procedure " split the text: everything before the first such line is setup SQL,
 * and each marker line starts a procedure. For example, "-- procedure add a b" gives name "add"
 * and params "a b", and the lines up to the next marker form its body. The setup runs first, then
 * each procedure becomes a row of main.vx_procedures; any failure rolls back and rethrows.
 */
#include "platform/odbc/ArenaScript.h"

#include <string>
#include <string_view>
#include <vector>

namespace VX::Odbc {

extern char const ArenaScriptText[];

namespace {

struct Procedure {
  std::string name;
  std::string params;
  std::string body;
};

struct Script {
  std::string setup;
  std::vector<Procedure> procedures;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

Script parse(std::string_view text) {
  static constexpr std::string_view marker = "-- procedure ";
  Script script;
  Procedure* current = nullptr;
  size_t start = 0;
  // flush runs before the next push_back, so current still points at the previous procedure. After
  // the push, current is reset to the new last element, because a push may move the earlier ones.
  auto flush = [&](size_t end) {
    std::string_view part = trim(text.substr(start, end - start));
    if (current)
      current->body = std::string(part);
    else
      script.setup = std::string(part);
  };
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    if (line.substr(0, marker.size()) == marker) {
      flush(pos);
      std::string_view rest = trim(line.substr(marker.size()));
      size_t blank = rest.find(' ');
      Procedure p;
      p.name = std::string(rest.substr(0, blank));
      p.params = blank == std::string_view::npos ? std::string() : std::string(trim(rest.substr(blank)));
      script.procedures.push_back(std::move(p));
      current = &script.procedures.back();
      start = eol;
    }
    pos = eol + 1;
  }
  flush(text.size());
  return script;
}

}  // namespace

void runArenaScript(Database& db) {
  // The script is parsed once, on the first call, and the result is shared by every later call.
  static Script const script = parse(ArenaScriptText);
  db.run("BEGIN");
  try {
    db.run(script.setup.c_str());
    Database::Lease insert =
        db.prepare("INSERT INTO main.vx_procedures (name, params, body) VALUES (?1, ?2, ?3)", false);
    for (Procedure const& p : script.procedures) {
      bind(db, insert.get(), 1, Value::ofText(p.name));
      bind(db, insert.get(), 2, Value::ofText(p.params));
      bind(db, insert.get(), 3, Value::ofText(p.body));
      if (sqlite3_step(insert.get()) != SQLITE_DONE) db.fail();
      sqlite3_reset(insert.get());
    }
    insert.release();
    db.run("COMMIT");
  } catch (...) {
    sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace VX::Odbc
