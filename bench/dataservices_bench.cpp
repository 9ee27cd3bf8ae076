// What the data services add over the Stream: tableSave and tableLoad (a genre without validation data) against
// Stream::save and Stream::load of the same table in the same arena. The property file lives under a temporary
// XDG_CONFIG_HOME and selects a temporary arena; both are removed at the end of the run.
//
//   dataservices_bench [benchmark options]
// Rows 0 stands for a table of one cell.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchData.h"
#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "stream/Stream.h"
#include "table/Npos.h"
#include "table/Table.h"

using namespace VX;

namespace {

// Made once, on the first call to setting(). It points XDG_CONFIG_HOME into a temporary folder
// before writing the arena properties, and its destructor deletes that folder when the program
// exits.
struct Setting {
  Setting() {
    char pattern[] = "/tmp/dataservices_bench.XXXXXX";
    // mkdtemp rewrites pattern in place; if it fails, the fixed path is used and is still removed
    // at exit.
    folder = ::mkdtemp(pattern) ? pattern : "/tmp/dataservices_bench";
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    root = folder + "/arena";
    Ptr<Table> arenas = makePtr<Table>(Str("Stream"));
    // Item 1 describes the arena Bench at root: PlainText revision 2 over Folder revision 1, the
    // same values stream() passes.
    arenas->at(Str("Arena"), 1) = Cell(Str("Bench"));
    arenas->at(Str("Base"), 1) = Cell(Str(root));
    arenas->at(Str("Protocol"), 1) = Cell(Str("PlainText"));
    arenas->at(Str("EndPoint"), 1) = Cell(Str("Folder"));
    arenas->at(Str("Protocol Revision"), 1) = Cell(2.0);
    arenas->at(Str("EndPoint Revision"), 1) = Cell(1.0);
    arenas->at(Str("Selection"), 1) = Cell(Str("Selected"));
    Ptr<Table> stored;
    Status status = Properties::setDefaults(arenas, stored, Str(), Str("Stream"));
    // A failure is only reported; the tableSave and tableLoad benchmarks then skip with the status
    // the services return.
    if (!status.ok()) std::fprintf(stderr, "property file not written: %s\n", status.text.data());
  }
  ~Setting() {
    std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
  }
  // The revisions 1 and 2 match the EndPoint and Protocol revisions written into the properties.
  Stream stream() const { return Stream(Str("Bench"), Str(root), Str("PlainText"), Str("Folder"), 1, 2); }
  // The attributes tableSave makes for the moniker below.
  static Ptr<Table> attributes(char const* name) {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    categories->at(Str("Categories"), 0);
    Ptr<Table> result;
    // The status is not checked, so result may stay null if setup fails.
    Status made = Stream::setupPersistenceAttributes(categories, result, Str(), Str("Bench"), Str(name), Str("Dravels"),
                                                     -1, -1, false);
    (void)made;
    return result;
  }
  std::string folder;
  std::string root;
};

// A function-local static, so the temporary folder and properties exist before the first benchmark
// that calls this.
Setting& setting() {
  static Setting instance;
  return instance;
}

// Rows 0 gives a one-cell table, Value = 1 at item 1, so the services' fixed cost can be measured.
Ptr<Table> table(std::int64_t rows) {
  if (rows > 0) return bench::build(static_cast<std::size_t>(rows));
  Ptr<Table> one = makePtr<Table>(Str("One"));
  one->at(Str("Value"), 1) = Cell(1.0);
  return one;
}

Str const Moniker(R"(\\Bench)");

void BM_streamSave(benchmark::State& state) {
  Ptr<Table> data = table(state.range(0));
  Stream stream = setting().stream();
  for (auto _ : state) {
    // The attributes are rebuilt on each iteration, so their cost is inside the timing; tableSave
    // gets only a moniker and a name.
    Status saved = stream.save(data, Setting::attributes("S"));
    if (!saved.ok()) state.SkipWithError(saved.text.data());
  }
}

void BM_tableSave(benchmark::State& state) {
  Ptr<Table> data = table(state.range(0));
  // Called only for its side effect of creating the folder and the property file.
  setting();
  for (auto _ : state) {
    Status saved = tableSave(Ptr<Table>(), Moniker, Str("T"), data);
    if (!saved.ok()) state.SkipWithError(saved.text.data());
  }
}

void BM_streamLoad(benchmark::State& state) {
  Ptr<Table> data = table(state.range(0));
  Stream stream = setting().stream();
  // Saved once before timing, so each iteration loads the object S that this save left.
  Status saved = stream.save(data, Setting::attributes("S"));
  if (!saved.ok()) state.SkipWithError(saved.text.data());
  for (auto _ : state) {
    Ptr<Table> loaded;
    Ptr<Table> attributes = Setting::attributes("S");
    Status status = stream.load(attributes, loaded);
    if (!status.ok()) state.SkipWithError(status.text.data());
  }
}

void BM_tableLoad(benchmark::State& state) {
  Ptr<Table> data = table(state.range(0));
  setting();
  // The object T is written once, and the loop then reads it back through the services.
  Status saved = tableSave(Ptr<Table>(), Moniker, Str("T"), data);
  if (!saved.ok()) state.SkipWithError(saved.text.data());
  for (auto _ : state) {
    Ptr<Table> loaded;
    Status status = tableLoad(Ptr<Table>(), Moniker, Str("T"), loaded);
    if (!status.ok()) state.SkipWithError(status.text.data());
  }
}

}  // namespace

// Each benchmark runs at 0 (the one-cell table) and at 100000 rows.
BENCHMARK(BM_streamSave)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tableSave)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_streamLoad)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tableLoad)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
