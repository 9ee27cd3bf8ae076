// 100,000 rows into the SQL database through the driver manager and back, as the nested-table protocol writes
// and reads them: inserts of 1000 rows in one transaction, then the load procedure read with SQLGetData.
#include "platform/odbc/testing/OdbcTestSource.h"
#include "platform/odbc/testing/WideText.h"

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// With 100000 rows and 1000 per statement the fixture builds 100 insert statements; the inner loop
// always writes RowsPerInsert rows, so the rows written equal Rows only when Rows is a multiple of
// RowsPerInsert.
constexpr int Rows = 100000;
constexpr int RowsPerInsert = 1000;

using VX::OdbcTest::wide;
using VX::OdbcTest::WText;

class Connection {
public:
  // The ODBC version is set on the environment before the connection handle is allocated, as ODBC
  // 3 requires. The connection uses the data source name alone, with no user or password.
  explicit Connection(std::string const& dsn) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    WText name = wide(dsn);
    if (!SQL_SUCCEEDED(SQLConnectW(dbc_, name.data(), SQL_NTS, nullptr, 0, nullptr, 0)))
      throw std::runtime_error("cannot connect to " + dsn);
  }
  ~Connection() {
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  // Runs a statement; with `read`, fetches every value as the sink does and returns the number of rows.
  size_t run(WText const& statement, bool read = false) {
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
    SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(statement.c_str()), SQL_NTS);
    // SQL_NO_DATA is accepted because, under ODBC 3, a searched delete that matches no rows
    // returns it, as the first delete on an empty table does.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw std::runtime_error("statement failed");
    size_t rows = 0;
    if (read) {
      SQLSMALLINT columns = 0;
      SQLNumResultCols(stmt, &columns);
      // sizeof buffer is in bytes (501 wide characters). SQLGetData returns SQL_SUCCESS_WITH_INFO
      // while a value is truncated, so the inner loop reads each long value in pieces until it
      // returns anything else.
      SQLWCHAR buffer[501];
      SQLLEN indicator;
      while (SQLFetch(stmt) == SQL_SUCCESS) {
        for (SQLUSMALLINT c = 1; c <= columns; ++c)
          while (SQLGetData(stmt, c, SQL_C_WCHAR, buffer, sizeof buffer, &indicator) == SQL_SUCCESS_WITH_INFO) {
          }
        ++rows;
      }
    }
    // The cursor is closed before the handle is freed.
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
  }

  void autocommit(bool on) {
    SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                       0);
  }
  void commit() { SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT); }

private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
};

struct Fixture {
  Fixture() : source("OdbcBench") {
    source.createDatabase("Bench");
    connection = std::make_unique<Connection>(source.dataSource());
    // Runs once, when the fixture is built, before any insert.
    connection->run(wide("exec [Bench]..VX_GetDravelId  'T', 'G', '', 'Dravels', 'SQLDravel', 1, 0, 0"));
    // The insert texts as the protocol builds them: every value a quoted literal, links NULL.
    for (int first = 0; first < Rows; first += RowsPerInsert) {
      std::string text =
          "insert into [Bench]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], "
          "[RelatedTableId], [AttributeTableId]) values ";
      for (int i = first; i < first + RowsPerInsert; ++i)
        text += (i == first ? " ('1', '2', 'Column" : ",('1', '2', 'Column") + std::to_string(i % 7) + "', '" +
                std::to_string(i / 7) + "', 'value number " + std::to_string(i) + "', NULL, NULL)";
      inserts.push_back(wide(text));
    }
  }
  VX::OdbcTestSource source;
  std::unique_ptr<Connection> connection;
  std::vector<WText> inserts;
};

Fixture& fixture() {
  // Built on first use and shared by both benchmarks, so both use one connection and one set of
  // insert texts.
  static Fixture f;
  return f;
}

// The delete and every insert run in one transaction, so each call leaves the table with just this
// run's rows for DravelId 1.
void insertAll(Fixture& f) {
  f.connection->autocommit(false);
  f.connection->run(wide("delete from [Bench]..[TableData] where [DravelId] = 1"));
  for (WText const& insert : f.inserts) f.connection->run(insert);
  f.connection->commit();
  f.connection->autocommit(true);
}

void Insert100000Rows(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) insertAll(f);
  // kIsRate divides the total rows by the elapsed seconds.
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(Rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void ReadBack100000Rows(benchmark::State& state) {
  Fixture& f = fixture();
  // Fills the table once, outside the timed loop, so each timed read finds exactly Rows rows.
  insertAll(f);
  WText load = wide("exec [Bench]..VX_ReadDravel  'T', 'G', '', 'Dravels', 0");
  for (auto _ : state) {
    size_t rows = f.connection->run(load, true);
    if (rows != Rows) state.SkipWithError("rows missing");
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(Rows) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(Insert100000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBack100000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
