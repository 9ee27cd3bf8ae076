// Statements nested far too deep, sent from a thread with a small stack: the driver answers each with an error
// and keeps serving, and statements nested moderately still run.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

using namespace VX::OdbcTest;

namespace {

constexpr char NestedTooDeeply[] =
    "[vx][SQLite]Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
    "smaller queries.";

std::string repeat(std::string const& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Runs work on a thread of its own whose stack is `bytes` long, as a client's worker thread may have.
void onStackOf(size_t bytes, std::function<void()> const& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  auto run = [](void* w) -> void* {
    (*static_cast<std::function<void()> const*>(w))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

struct Case {
  std::string name;
  std::string statement;
  bool refused = false;
  std::vector<std::vector<std::string>> rows;  // of a query that runs
};

std::string whereNested(size_t depth) {
  return "select [A] from [N]..[T] where " + repeat("(", depth) + "[A] = 'x'" + repeat(")", depth);
}

TEST(NestingTest, DeepStatementsAreRefusedOnASmallStack) {
  VX::OdbcTestSource source;
  source.createDatabase("N");
  source.run("create table [N]..[T] ([A] nvarchar(20))");
  source.run("insert into [N]..[T] ([A]) values ('x')");

  constexpr size_t Hostile = 50000;
  std::vector<Case> cases = {
      {"parentheses in a where", whereNested(Hostile), true, {}},
      {"parentheses never closed", "select [A] from [N]..[T] where " + repeat("(", Hostile), true, {}},
      {"not", "select [A] from [N]..[T] where " + repeat("not ", Hostile) + "[A] = 'x'", true, {}},
      {"parentheses in values",
       "insert into [N]..[T] ([A]) values (" + repeat("(", Hostile) + "'x'" + repeat(")", Hostile) + ")",
       true,
       {}},
      {"function calls",
       "select " + repeat("concat('a', ", Hostile) + "'b'" + repeat(")", Hostile) + " as C",
       true,
       {}},
      {"casts", "select " + repeat("cast(", Hostile) + "1" + repeat(" as nvarchar(5))", Hostile) + " as C", true, {}},
      // Past the bound the translator refuses; just inside it the database's parser does, with the same answer.
      {"one past the bound", whereNested(101), true, {}},
      {"at the bound", whereNested(100), true, {}},
      // Moderate nesting runs, on the same connection, after the refusals.
      {"twenty parentheses", whereNested(20), false, {{"x"}}},
      {"twenty-one nots", "select [A] from [N]..[T] where " + repeat("not ", 21) + "[A] = 'y'", false, {{"x"}}},
      {"ten function calls",
       "select " + repeat("concat('a', ", 10) + "'b'" + repeat(")", 10) + " as C",
       false,
       {{"aaaaaaaaaab"}}},
      {"ten casts in values",
       "insert into [N]..[T] ([A]) values (" + repeat("cast(", 10) + "12" + repeat(" as nvarchar(5))", 10) + ")",
       false,
       {}},
      {"the row inserted", "select [A] from [N]..[T] where [A] <> 'x'", false, {{"12"}}},
  };

  std::vector<Result> results(cases.size());
  bool connected = false;
  onStackOf(256 * 1024, [&] {
    Session session(source.dataSource());
    connected = session.connected();
    if (!connected) return;
    for (size_t i = 0; i < cases.size(); ++i) results[i] = session.run(cases[i].statement);
  });
  ASSERT_TRUE(connected);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Result const& r = results[i];
    if (cases[i].refused) {
      ASSERT_EQ(r.rc, SQL_ERROR);
      ASSERT_EQ(r.errors.size(), 1u);
      EXPECT_EQ(r.errors[0].state, "42000");
      EXPECT_EQ(r.errors[0].native, 191);
      EXPECT_EQ(r.errors[0].message, NestedTooDeeply);
    } else {
      ASSERT_TRUE(r.ok()) << r.message();
      EXPECT_EQ(texts(r), cases[i].rows);
    }
  }
}

}  // namespace
