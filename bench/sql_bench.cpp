// Tables into the SQL database at scale: a save of N rows (items) by 10 indices of mixed texts and numbers
// through the ODBC end point, as one table's slice (SQLFlat: one stored row per item) and as a nested table
// (SQLDravel: one stored row per cell), against the project's driver. bench/peer/sql.py times pandas' to_sql
// on the same data.
//
//   sql_bench [benchmark options]   the timings (BM_sql_flat_save, BM_sql_nested_save)
//   sql_bench --once NAME N         one save (sql_flat_save, sql_nested_save) timed in this fresh process
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include "bench/BenchData.h"
#include "bench/FirstCall.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "platform/odbc/testing/OdbcTestSource.h"
#include "stream/Stream.h"
#include "table/Table.h"

using namespace VX;

namespace {

using bench::build;
using bench::columns;

// The data source, its arena "Bench" with the genre table "T" of the benchmark's columns, and the plug-ins
// of this build.
OdbcTestSource& source() {
  static OdbcTestSource made("VxBench");
  static bool ready = [] {
    made.createDatabase("Bench");
    std::string create = "create table [Bench]..[T] (";
    for (std::size_t c = 0; c < columns; ++c)
      create += (c ? ", [C" : "[C") + std::to_string(c) + (c % 2 ? "] nvarchar(50)" : "] float");
    made.run(create + ")");
    Ptr<Table> locations = makePtr<Table>(Str("Locations"));
    for (char const* type : {"EndPoint", "Protocol"}) {
      locations->at(Str("Type"), npos) = Cell(type);
      locations->at(Str("Name"), npos) = Cell("");
      locations->at(Str("Revision"), npos) = Cell("");
      locations->at(Str("Location"), npos) = Cell(SQL_BENCH_PLUGINS);
    }
    Environment::setLoadLibraryLocation(Ptr<Table const>(locations)).ignore();
    return true;
  }();
  (void)ready;
  return made;
}

// The attributes of a save of "T" in genre: a filter of keys only, so the slice is the whole genre table.
Ptr<Table> attributes(char const* genre) {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("XPath"), 0);
  categories->at(Str("Categories"), 0);
  Ptr<Table> made;
  Stream::setupPersistenceAttributes(categories, made, Str("Bench"), Str(genre), Str("T"), Str("Dravels"), -1, -1,
                                     false)
      .ignore();
  return made;
}

void save(benchmark::State& state, char const* protocol, char const* genre) {
  source();
  Ptr<Table> table = build(static_cast<std::size_t>(state.range(0)));
  Stream stream(Str("Bench"), Str(source().dataSource()), Str(protocol), Str("Odbc"), 1, 1);
  for (auto _ : state) {
    Status saved = stream.save(table, attributes(genre));
    if (!saved.ok()) state.SkipWithError(saved.text.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

bench::FirstCall saveCall(std::size_t rows, char const* protocol, char const* genre) {
  source();
  Ptr<Table> table = build(rows);
  return [table, protocol, genre]() mutable {
    Stream stream(Str("Bench"), Str(source().dataSource()), Str(protocol), Str("Odbc"), 1, 1);
    return stream.save(table, attributes(genre)).ok();
  };
}

void BM_sql_flat_save(benchmark::State& state) { save(state, "SQLFlat", "T"); }
void BM_sql_nested_save(benchmark::State& state) { save(state, "SQLDravel", "G"); }

}  // namespace

BENCHMARK(BM_sql_flat_save)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sql_nested_save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The libraries' progress lines go to the error stream, away from the benchmark's own output.
  Logs::setStream(Str(), &std::cerr, false).ignore();
  if (bench::firstCallRun(argc, argv))
    return bench::timeFirstCall(argv,
                                {{"sql_flat_save", [](std::size_t n) { return saveCall(n, "SQLFlat", "T"); }},
                                 {"sql_nested_save", [](std::size_t n) { return saveCall(n, "SQLDravel", "G"); }}});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
