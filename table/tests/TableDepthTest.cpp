// Nesting far deeper than the walks' bound: release and the self-containment check at any depth, every walk
// that recurses answering TableWalk::TooDeep beyond the bound and working up to it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "table/Except.h"
#include "table/Table.h"
#include "table/TableWalk.h"

using namespace VX;

namespace {

constexpr std::size_t Far = 100000;
std::string const TooDeep = "Tables nested deeper than 1000 levels";

// levels tables, each but the innermost holding the next at (0, 1); the innermost holds a number there.
Ptr<Table> chain(std::size_t levels, std::function<void(Table&, Ptr<Table> const&)> const& nest = {}) {
  Ptr<Table> table = makePtr<Table>(Str("T"));
  table->at(std::size_t(0), std::size_t(0)) = Cell(Str("k"));
  table->at(std::size_t(0), std::size_t(1)) = Cell(1.0);
  for (std::size_t level = 1; level < levels; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("T"));
    outer->at(std::size_t(0), std::size_t(0)) = Cell(Str("k"));
    if (nest)
      nest(*outer, table);
    else
      outer->at(std::size_t(0), std::size_t(1)) = Cell(table);
    table = outer;
  }
  return table;
}

Ptr<Table> innermost(Ptr<Table> table) {
  for (Ptr<Table> next; table->at(std::size_t(0), std::size_t(1)).get(next).ok(); table = next) {
  }
  return table;
}

std::string shown(Table const& table) {
  std::ostringstream out;
  table.display(out, -1);
  return out.str();
}

}  // namespace

TEST(TableDepth, ReleasedAtAnyDepthHoweverNested) {
  using Nest = std::function<void(Table&, Ptr<Table> const&)>;
  struct Case {
    char const* how;
    Nest nest;
  } const cases[] = {
      {"in a cell", {}},
      {"the same cell twice in one index",
       [](Table& outer, Ptr<Table> const& inner) {
         Cell const shared(inner);
         outer.at(std::size_t(0), std::size_t(1)) = shared;
         outer.at(std::size_t(0), std::size_t(2)) = shared;
       }},
      {"in the attributes",
       [](Table& outer, Ptr<Table> const& inner) { outer.setAttribute(Str("Inner"), Cell(inner)).ignore(); }},
  };
  for (Case const& c : cases) {
    Ptr<Table> deep = chain(Far, c.nest);
    EXPECT_EQ(deep->indices(), 1u) << c.how;
    deep.release();  // returns: no call per level
  }
  // A share of the innermost table outlives the release of all that held it.
  Ptr<Table> deep = chain(Far);
  Ptr<Table> kept = innermost(deep);
  deep.release();
  EXPECT_EQ(kept->at(std::size_t(0), std::size_t(1)).text(), Str("1"));
}

TEST(TableDepth, CheckedAtAnyDepth) {
  Ptr<Table> deep = chain(Far);
  EXPECT_TRUE(deep->check());
  // The innermost table holding the outermost closes a loop a hundred thousand tables long.
  Ptr<Table> inner = innermost(deep);
  inner->at(std::size_t(0), std::size_t(2)) = Cell(deep);
  EXPECT_FALSE(deep->check());
  EXPECT_FALSE(inner->check());
  inner->at(std::size_t(0), std::size_t(2)) = Cell();  // so the loop lets go
}

// Each walk that recurses, on left and right tables nested alike; the text it fails with, or empty on success.
TEST(TableDepth, WalksWorkUpToTheBoundAndRefuseBeyondIt) {
  using Walk = std::function<std::string(Ptr<Table> const&, Ptr<Table> const&, std::size_t)>;
  auto thrown = [](std::function<void()> const& run) -> std::string {
    try {
      run();
    } catch (Except const& e) {
      return e.report.message(false).str();
    }
    return std::string();
  };
  struct Case {
    char const* walk;
    Walk run;
  } const cases[] = {
      {"clone", [&](Ptr<Table> const& a, Ptr<Table> const&, std::size_t) { return thrown([&] { a->clone(); }); }},
      {"display",
       [](Ptr<Table> const& a, Ptr<Table> const&, std::size_t) {
         std::string const text = shown(*a);
         return text.find("#Err: ") == std::string::npos ? std::string()
                                                         : text.substr(text.find("#Err: ") + 6, TooDeep.size());
       }},
      {"compare",
       [](Ptr<Table> const& a, Ptr<Table> const& b, std::size_t) {
         Ptr<Table> result;
         Status status = a->compare(Ptr<Table const>(b), result, false);
         return status.ok() ? std::string() : status.text.str();
       }},
      {"overlay",
       [&](Ptr<Table> const& a, Ptr<Table> const& b, std::size_t) {
         Ptr<Table> result;
         return thrown([&] { a->overlay(Ptr<Table const>(b), result, false, false, true).ignore(); });
       }},
      {"makeTemplate",
       [](Ptr<Table> const& a, Ptr<Table> const& b, std::size_t) {
         Ptr<Table> result;
         Status status = a->makeTemplate(Ptr<Table const>(b), result);
         return status.ok() ? std::string() : status.text.str();
       }},
      {"operation",
       [&](Ptr<Table> const& a, Ptr<Table> const& b, std::size_t levels) {
         // The template nested alike, adding the innermost numbers.
         Ptr<Table> pattern = chain(levels);
         innermost(pattern)->at(std::size_t(0), std::size_t(1)) = Cell(Str("%D"));
         Ptr<Table> result;
         return thrown(
             [&] { a->operation(Ptr<Table const>(b), Str("+"), Ptr<Table const>(pattern), result).ignore(); });
       }},
  };
  Ptr<Table> const atBound = chain(TableWalk::MaxDepth), alsoAtBound = chain(TableWalk::MaxDepth);
  Ptr<Table> const beyond = chain(Far), alsoBeyond = chain(Far);
  for (Case const& c : cases) {
    EXPECT_EQ(c.run(atBound, alsoAtBound, TableWalk::MaxDepth), "") << c.walk;
    std::string const failure = c.run(beyond, alsoBeyond, Far);
    EXPECT_NE(failure.find(TooDeep), std::string::npos) << c.walk << ": " << failure;
  }
  EXPECT_EQ(TableWalk::TooDeep, TooDeep);
}
