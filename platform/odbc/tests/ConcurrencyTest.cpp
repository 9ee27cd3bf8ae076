// Several processes writing one arena: transactions that read and then write never fail on a lock they could
// not foresee; a busy database is waited for up to the connection's time-out; what a client should retry says so.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/tests/OdbcCalls.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

using namespace VX::OdbcTest;

namespace {

class ConcurrencyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    source = std::make_unique<VX::OdbcTestSource>();
    source->createDatabase("C");
  }
  static void TearDownTestSuite() { source.reset(); }
  static std::unique_ptr<VX::OdbcTestSource> source;
};

std::unique_ptr<VX::OdbcTestSource> ConcurrencyTest::source;

// One child's tally, written to the parent as one line.
struct Tally {
  // Each transaction in readThenWrite adds to exactly one of these counts, so the parent can
  // require that their sum equals the number of transactions.
  int committed = 0, retry = 0, unexpected = 0;
  // Set only by the first unexpected failure; it ends the line sent to the parent, so it is
  // printed beside any failed expectation.
  std::string first;  // the first unexpected failure
};

// Read the highest number, write the next one, commit: count what happened.
Tally readThenWrite(std::string const& dataSource, int worker, int transactions) {
  // A connection that fails, or that cannot turn autocommit off, counts every transaction as
  // unexpected, so the totals still add up.
  Tally tally;
  Session session(dataSource);
  // Autocommit must be off, or the select and the insert would each commit alone instead of
  // forming one read-then-write transaction.
  if (!session.connected() || session.setAutocommit(false) != SQL_SUCCESS) {
    tally.unexpected = transactions;
    tally.first = "no connection";
    return tally;
  }
  // States 40001 and HYT00 are the ones a client should retry; any other state is unexpected. The
  // post-increment tests the old count, so only the first failure's text is kept. Either way the
  // open transaction is rolled back so the next iteration starts fresh.
  auto failed = [&](Result const& r) {
    // A failure with no diagnostic record gets an empty state, which counts as unexpected.
    std::string state = r.errors.empty() ? "" : r.errors[0].state;
    if (state == "40001" || state == "HYT00") {
      ++tally.retry;
    } else {
      if (!tally.unexpected++) tally.first = state + " " + r.message();
    }
    session.endTransaction(false);
  };
  for (int t = 0; t < transactions; ++t) {
    // Two workers that read the same maximum would insert the same number; the parent's check for
    // distinct numbers would catch that.
    Result top = session.run("select max([N]) as M from [C]..[Counter]");
    if (!top.ok() || top.rows.size() != 1) {
      failed(top);
      continue;
    }
    // An empty table gives a null maximum, so the first number is 1; otherwise the number is one
    // past the maximum, e.g. a maximum of 41 gives 42.
    long next = top.rows[0][0] ? std::stol(*top.rows[0][0]) + 1 : 1;
    Result insert = session.run("insert into [C]..[Counter] ([N], [Who]) values  (" + std::to_string(next) + ", " +
                                std::to_string(worker) + ")");
    if (!insert.ok()) {
      failed(insert);
      continue;
    }
    // A failed commit counts as unexpected, because only the diagnostics of run results are sorted
    // by state.
    if (session.endTransaction(true) != SQL_SUCCESS) {
      if (!tally.unexpected++) tally.first = "commit failed";
      continue;
    }
    ++tally.committed;
  }
  return tally;
}

TEST_F(ConcurrencyTest, ReadThenWriteTransactionsOfSeveralProcesses) {
  // The table is created in the parent before forking, so every child finds it.
  source->run("create table [C]..[Counter] ([N] int, [Who] int)");
  constexpr int Workers = 4, Transactions = 200;
  std::vector<std::pair<pid_t, int>> children;
  for (int w = 0; w < Workers; ++w) {
    int fds[2];
    // Each child gets its own pipe; the parent keeps the read end together with the child's pid.
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child closes the read end. The parent closes the write end at the next step, so read
      // sees end of file once the child has written and exited.
      close(fds[0]);
      // Each child opens its own Session from the data source name.
      Tally t = readThenWrite(source->dataSource(), w, Transactions);
      std::string line = std::to_string(t.committed) + " " + std::to_string(t.retry) + " " +
                         std::to_string(t.unexpected) + " " + t.first + "\n";
      // The line holds the three counts, then the first failure. If the write fails, the parent
      // gets fewer than three numbers and its sscanf assertion fails.
      ssize_t ignored = write(fds[1], line.data(), line.size());
      (void)ignored;
      // _exit skips exit handlers and static destructors, so the child never returns into the test
      // framework or destroys state it inherited from the parent.
      _exit(0);
    }
    close(fds[1]);
    children.emplace_back(pid, fds[0]);
  }
  int committed = 0;
  for (auto [pid, fd] : children) {
    std::string line;
    char buffer[512];
    // The line may arrive in several reads; the loop reads until end of file.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    // Reaps the child; its exit status is not examined.
    waitpid(pid, &status, 0);
    int done = 0, retry = 0, unexpected = 0;
    // Only the three counts are parsed; the failure text stays in line for the failure messages.
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d", &done, &retry, &unexpected), 3) << line;
    EXPECT_EQ(unexpected, 0) << line;
    EXPECT_EQ(done + retry + unexpected, Transactions) << line;
    committed += done;
  }
  // At least one commit is required, or the checks below would pass on an empty table.
  EXPECT_GT(committed, 0);
  // Every committed row is there, and no two transactions read the same highest number.
  Session session(source->dataSource());
  Result rows = session.ok("select [N] from [C]..[Counter]");
  // One row per commit: no rolled-back insert left a row behind.
  ASSERT_EQ(rows.rows.size(), static_cast<size_t>(committed));
  std::set<long> numbers;
  for (auto const& row : rows.rows) numbers.insert(std::stol(*row[0]));
  // Distinct numbers mean no two committed transactions read the same maximum.
  EXPECT_EQ(numbers.size(), static_cast<size_t>(committed));
  // Every commit inserted one past the maximum it read, so the numbers run from 1 to the count
  // with no gap, e.g. 800 commits give 1 through 800.
  EXPECT_EQ(*numbers.rbegin(), committed);
}

TEST_F(ConcurrencyTest, ABusyDatabaseIsWaitedForUpToTheTimeout) {
  source->run("create table [C]..[Busy] ([N] int)");
  Session writer(source->dataSource()), other(source->dataSource());
  ASSERT_TRUE(writer.connected() && other.connected());
  // A time-out of one second on other only, so its wait for the writer ends quickly.
  ASSERT_EQ(SQLSetConnectAttrW(other.handle(), SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0),
            SQL_SUCCESS);
  // Manual commit keeps the writer's insert open until it commits below.
  ASSERT_EQ(writer.setAutocommit(false), SQL_SUCCESS);
  writer.ok("insert into [C]..[Busy] ([N]) values  (1)");
  // In autocommit, other waits up to its time-out for the writer, then fails with HYT00.
  Result waited = other.run("insert into [C]..[Busy] ([N]) values  (2)");
  ASSERT_EQ(waited.rc, SQL_ERROR);
  EXPECT_EQ(waited.errors[0].state, "HYT00");
  EXPECT_EQ(waited.errors[0].native, 1222);
  EXPECT_EQ(waited.errors[0].message, "[vx][SQLite]Lock request time out period exceeded.");
  ASSERT_EQ(writer.endTransaction(true), SQL_SUCCESS);
  // Once the writer has committed, the same insert succeeds, and both rows are seen.
  other.ok("insert into [C]..[Busy] ([N]) values  (2)");
  EXPECT_EQ(texts(other.ok("select [N] from [C]..[Busy] order by [N]")),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
}

// A read-only connection's transaction takes no write lock; when it writes after another committed, it is the
// victim of the conflict, and its transaction is rolled back so that it can run again.
TEST_F(ConcurrencyTest, AConflictOfAReadOnlyTransactionIsRetryable) {
  source->run("create table [C]..[Conflict] ([N] int)");
  Session reader(source->dataSource()), writer(source->dataSource());
  // Read-only access mode on the reader alone; the writer keeps the default.
  ASSERT_EQ(
      SQLSetConnectAttrW(reader.handle(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0),
      SQL_SUCCESS);
  ASSERT_EQ(reader.setAutocommit(false), SQL_SUCCESS);
  // This read opens the reader's transaction before the writer commits.
  reader.ok("select count(*) as N from [C]..[Conflict]");
  // The writer is in autocommit, so this insert commits while the reader's transaction is still
  // open.
  writer.ok("insert into [C]..[Conflict] ([N]) values  (1)");
  // The reader's first write comes after a commit its transaction did not see, so it fails with
  // 40001.
  Result lost = reader.run("insert into [C]..[Conflict] ([N]) values  (2)");
  ASSERT_EQ(lost.rc, SQL_ERROR);
  EXPECT_EQ(lost.errors[0].state, "40001");
  EXPECT_EQ(lost.errors[0].native, 1205);
  // The failure rolled back the reader's transaction, so the same insert starts a new one and
  // succeeds.
  reader.ok("insert into [C]..[Conflict] ([N]) values  (2)");
  ASSERT_EQ(reader.endTransaction(true), SQL_SUCCESS);
  EXPECT_EQ(texts(writer.ok("select count(*) as N from [C]..[Conflict]")),
            (std::vector<std::vector<std::string>>{{"2"}}));
}

}  // namespace
