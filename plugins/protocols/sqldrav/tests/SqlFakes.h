#pragma once
// Stand-ins for the SQL tests that need no database: a sink that records statements, a text sink, and table
// builders.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugins/protocols/sqldrav/SQLSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX::sqltest {

// An SQL sink whose statements are recorded and answered by a function of the test (OK by default).
class RecordingSink : public SQLSink {
public:
  explicit RecordingSink(Str const* arena, Str const& genre = Str("G")) : SQLSink(arena, genre) {}
  mutable std::vector<std::string> statements;
  std::function<Status(Str const&, Ptr<Table>&)> respond;

protected:
  Status run(Str const& statement, Ptr<Table>& result, Str const&) const override {
    statements.push_back(statement.str());
    return respond ? respond(statement, result) : Status();
  }
};

// A sink that is not an SQL sink: keeps the texts written to it.
class TextSink : public Sink {
public:
  std::vector<std::string> texts;
  std::vector<bool> flags;
  Status write(Str const& text, bool flag) override {
    texts.push_back(text.str());
    flags.push_back(flag);
    return Status();
  }
  Status read(std::istream*&) override { return Status(); }
  Status reset() override { return Status(); }
  Status writeHeader(Str const&, bool) override { return Status(); }
  Status writeTrailer(Str const&, bool) override { return Status(); }
};

// One index per list: its key first, then items 1 and up.
inline Ptr<Table> table(std::initializer_list<std::vector<Cell>> indices, char const* name = "T") {
  Ptr<Table> t = makePtr<Table>(Str(name));
  std::size_t j = 0;
  for (auto const& index : indices) {
    for (std::size_t i = 0; i < index.size(); ++i) t->at(j, i, index[i]);
    ++j;
  }
  return t;
}

// The category filter: "XPath" and "Categories" with the pairs as items 1 and up.
inline Ptr<Table> filter(std::vector<std::pair<Cell, Cell>> const& pairs) {
  std::vector<Cell> xpath{Cell(Str("XPath"))}, categories{Cell(Str("Categories"))};
  for (auto const& p : pairs) {
    xpath.push_back(p.first);
    categories.push_back(p.second);
  }
  return table({xpath, categories}, "Filter");
}

inline Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

inline Cell const& at(Ptr<Table> const& t, char const* key, std::size_t item) {
  return static_cast<Table const&>(*t).at(Str(key), item);
}

}  // namespace VX::sqltest
