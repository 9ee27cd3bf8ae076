// Tables into the SQL database at scale: a save of N rows (items) by 10 indices of mixed texts and numbers
// through the ODBC end point, as one table's slice (SQLFlat: one stored row per item) and as a nested table
// (SQLDravel: one stored row per cell), against the project's driver, and loads of such saves. bench/peer/sql.py
// times pandas' to_sql and read_sql, and the sqlite3 module's own fetch, on the same data.
//
//   sql_bench [benchmark options]   the timings (BM_sql_flat_save, BM_sql_nested_save)
//   sql_bench --once NAME N         one save (sql_flat_save, sql_nested_save) or load (sql_flat_load,
//                                   sql_nested_load) timed in this fresh process; a load reads the table that a
//                                   child process saved beforehand, and prints before its seconds the processor
//                                   seconds it took ("cpu S") and the most memory it held above its start ("peak
//                                   K kB", the peak resident size less the size before it)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
    // The flat loads' table: the benchmark's columns and one that names the slice a load reads, every row's.
    std::string loads = "create table [Bench]..[L] (";
    for (std::size_t c = 0; c < columns; ++c)
      loads += (c ? ", [C" : "[C") + std::to_string(c) + (c % 2 ? "] nvarchar(50)" : "] float");
    made.run(loads + ", [S] nvarchar(10))");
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

// The attributes of a save of name in genre: a filter of keys only, so the slice is the whole genre table.
Ptr<Table> attributes(char const* genre, char const* name = "T") {
  Ptr<Table> categories = makePtr<Table>(Str("Categories"));
  categories->at(Str("XPath"), 0);
  categories->at(Str("Categories"), 0);
  Ptr<Table> made;
  Stream::setupPersistenceAttributes(categories, made, Str("Bench"), Str(genre), Str(name), Str("Dravels"), -1, -1,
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

// The resident kilobytes of this process: now ("VmRSS:"), or the most it has held ("VmHWM:", which, unlike the
// resource usage's peak, starts afresh with the program).
long residentKilobytes(char const* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

double processorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The table a load reads: the benchmark table, for the flat load with the slice column S ("a" in every row),
// which the load names as "a[S]".
Ptr<Table> loadTable(std::size_t rows, bool flat) {
  Ptr<Table> table = build(rows);
  if (!flat) return table;
  std::size_t const s = table->indices();
  table->at(s, 0, Cell(Str("S")));
  for (std::size_t i = 1; i <= rows; ++i) table->at(s, i, Cell(Str("a")));
  return table;
}

// A load of the table saved in a child process, so that this process holds only what the load makes. The call
// prints the load's processor seconds and its peak above the start before the first-call timing prints its own.
bench::FirstCall loadCall(std::size_t rows, char const* protocol, char const* genre, char const* name) {
  source();
  pid_t child = ::fork();
  if (child == 0) {
    bool const flat = std::strcmp(protocol, "SQLFlat") == 0;
    Ptr<Table> table = loadTable(rows, flat);
    Stream stream(Str("Bench"), Str(source().dataSource()), Str(protocol), Str("Odbc"), 1, 1);
    std::_Exit(stream.save(table, attributes(genre, name)).ok() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return [] { return false; };
  return [rows, protocol, genre, name] {
    Stream stream(Str("Bench"), Str(source().dataSource()), Str(protocol), Str("Odbc"), 1, 1);
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
    long const before = residentKilobytes("VmRSS:");
    double const started = processorSeconds();
    Ptr<Table> result;
    Ptr<Table> request = attributes(genre, name);
    bool const ok = stream.load(request, result).ok() && !result.isNull() && result->items() == rows + 1;
    std::printf("cpu %.3f\npeak %ld kB\n", processorSeconds() - started, residentKilobytes("VmHWM:") - before);
    return ok;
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
    return bench::timeFirstCall(
        argv, {{"sql_flat_save", [](std::size_t n) { return saveCall(n, "SQLFlat", "T"); }},
               {"sql_nested_save", [](std::size_t n) { return saveCall(n, "SQLDravel", "G"); }},
               {"sql_flat_load", [](std::size_t n) { return loadCall(n, "SQLFlat", "L", "a[S]"); }},
               {"sql_nested_load", [](std::size_t n) { return loadCall(n, "SQLDravel", "G", "T"); }}});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
