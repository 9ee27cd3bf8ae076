// Tables in files at scale: a save and a load of N rows (items) by 10 indices of mixed texts and numbers
// through the folder end point and the plain-text protocol revision 2, both loaded as plug-ins behind a
// Stream. bench/peer/files.py times pandas' to_csv and read_csv on the same data.
//
//   files_bench [benchmark options]   the timings
//   files_bench --memory N            peak memory of one load of N rows against the loaded table's size
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "stream/Stream.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

using namespace VX;

namespace {

using bench::build;

// An arena in a temporary folder, removed at the end of the run.
struct Arena {
  Arena() {
    char pattern[] = "/tmp/files_bench.XXXXXX";
    root = ::mkdtemp(pattern) ? pattern : "/tmp/files_bench";
    // The plug-ins of this build, whatever the registry says.
    Ptr<Table> locations = makePtr<Table>(Str("Locations"));
    for (char const* type : {"EndPoint", "Protocol"}) {
      locations->at(Str("Type"), npos) = Cell(type);
      locations->at(Str("Name"), npos) = Cell("");
      locations->at(Str("Revision"), npos) = Cell("");
      locations->at(Str("Location"), npos) = Cell(FILES_BENCH_PLUGINS);
    }
    Environment::setLoadLibraryLocation(Ptr<Table const>(locations));
  }
  ~Arena() {
    std::string command = "rm -rf '" + root + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
  }
  Stream stream() const { return Stream(Str("Bench"), Str(root), Str("PlainText"), Str("Folder"), 1, 2); }
  static Ptr<Table> attributes() {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    categories->at(Str("Categories"), 0);
    Ptr<Table> result;
    Stream::setupPersistenceAttributes(categories, result, Str("Dravel"), Str("Bench"), Str("T"), Str("Dravels"), -1, -1,
                                       false);
    return result;
  }
  std::string root;
};

Arena& arena() {
  static Arena instance;
  return instance;
}

void BM_save(benchmark::State& state) {
  Ptr<Table> table = build(static_cast<std::size_t>(state.range(0)));
  Stream stream = arena().stream();
  for (auto _ : state) {
    Status saved = stream.save(table, Arena::attributes());
    if (!saved.ok()) state.SkipWithError(saved.text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_load(benchmark::State& state) {
  Stream stream = arena().stream();
  {
    Ptr<Table> table = build(static_cast<std::size_t>(state.range(0)));
    stream.save(table, Arena::attributes());
  }
  for (auto _ : state) {
    Ptr<Table> result;
    Ptr<Table> request = Arena::attributes();
    Status loaded = stream.load(request, result);
    if (!loaded.ok() || result->items() != static_cast<std::size_t>(state.range(0)) + 1)
      state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_save)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The file is written by a child process, so this process's peak is that of the load alone.
int measureLoad(std::size_t rows) {
  Arena& where = arena();
  pid_t child = ::fork();
  if (child == 0) {
    Ptr<Table> table = build(rows);
    Stream stream = where.stream();
    Status saved = stream.save(table, Arena::attributes());
    std::_Exit(saved.ok() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

  Stream stream = where.stream();
  ::malloc_trim(0);
  long before = residentKilobytes();
  Ptr<Table> result;
  Ptr<Table> request = Arena::attributes();
  auto start = std::chrono::steady_clock::now();
  if (!stream.load(request, result).ok()) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long after = residentKilobytes();
  long peak = peakKilobytes();
  std::printf("rows %zu: load %.0f ms; table %ld kB, peak during load %ld kB above the start, ratio %.2f\n", rows,
              seconds * 1000.0, after - before, peak - before, double(peak - before) / double(after - before));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The libraries' progress lines go to the error stream, away from the benchmark's own output.
  Logs::setStream(Str(), &std::cerr, false);
  if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return measureLoad(std::strtoull(argv[2], nullptr, 10));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
