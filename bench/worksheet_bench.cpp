// Worksheet functions end to end: 1,000 calls each through the host into the real add-in, loaded under a
// temporary home and registry, on the benchmark table of 100 rows by 10 columns. items_per_second is calls per
// second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "platform/xlhost/AddinHost.h"

using namespace VX;
using xlhost::Caller;
using xlhost::Value;

namespace {

// Data rows of the benchmark table. The loops below also take row 0, so the sheet and every table
// built from it hold rows + 1 = 101 rows by bench::columns columns.
constexpr std::size_t rows = 100;

// One add-in load and every stored table the benchmarks pass in, all made once so that each timed
// loop measures only its own worksheet call.
struct Session {
  xlhost::AddinHost host;
  Value range;       // the data as a reference to the sheet
  Value handle;      // the data stored once
  Value other;       // a second stored table of the same shape
  Value validation;  // validation data whose schema types every column
  Value types;       // the caller's types, so no dictionary arena is read

  Session() {
    // mkdtemp rewrites the trailing X's in place, so the pattern must be a writable array rather
    // than a string literal.
    char folder[] = "/tmp/worksheet_bench.XXXXXX";
    std::filesystem::path home = mkdtemp(folder);
    // Home, config, data and registry folders all point into the new temporary folder, so the
    // add-in reads and writes only there.
    xlhost::LoadOptions options{{{"HOME", home.string()},
                                 {"XDG_CONFIG_HOME", (home / ".config").string()},
                                 {"XDG_DATA_HOME", (home / ".local/share").string()},
                                 {"VX_REGISTRY_DIR", (home / "registry").string()}}};
    // Without the add-in no benchmark can run, so the whole run stops here.
    if (!host.load(XLGRID_ADDIN, options)) std::abort();
    Ptr<Table> table = bench::build(rows);
    std::vector<std::vector<Value>> values(rows + 1);
    // A cell becomes a number only when it is numeric and reads as a double. Any other cell
    // becomes its text, so the sheet gets mixed numbers and strings.
    for (std::size_t r = 0; r <= rows; ++r)
      for (std::size_t c = 0; c < bench::columns; ++c) {
        Cell const& cell = table->at(c, r);
        double number = 0;
        if (cell.isA() == NumericCell && cell.get(number).ok())
          values[r].emplace_back(number);
        else
          values[r].emplace_back(cell.text().str());
      }
    host.put("Data", "A1", values);
    // Row bounds 0 and rows + 1 = 101, column bounds 0 and 10: the block just written from A1.
    range = Value::reference({host.workbook().sheet("Data").id, {0, int(rows) + 1, 0, int(bench::columns)}});
    handle = host.call("VXTable_Create", {"Bench", range}, Caller::cell("Calc", "A1"));
    // Built from the same range, so it has the same keys and shape as handle for Merge, Add and
    // Compare.
    other = host.call("VXTable_Create", {"Other", range}, Caller::cell("Calc", "A2"));
    // One type name per column index, so the array needs exactly bench::columns entries.
    char const* kinds[] = {"Integer", "String",  "Integer", "String", "Real",
                           "String",  "Integer", "String",  "Real",   "String"};
    // A header row ("Index", "Type") then one row per column C0 to C9, giving the columns + 1 = 11
    // by 2 array below.
    std::vector<Value> schema{"Index", "Type"};
    for (std::size_t c = 0; c < bench::columns; ++c) {
      schema.emplace_back("C" + std::to_string(c));
      schema.emplace_back(kinds[c]);
    }
    Value schemaHandle = host.call("VXTable_Create", {"Schema", Value::array(int(bench::columns) + 1, 2, schema)},
                                   Caller::cell("Calc", "A3"));
    // A 2 by 1 array: the key "Dictionary" over the schema table's handle.
    validation = host.call("VXTable_Create", {"Validation", Value::array(2, 1, {"Dictionary", schemaHandle})},
                           Caller::cell("Calc", "A4"));
    // A 2 by 2 array: header "Type", "Underlying" and the single row "Code", "String".
    types = host.call("VXTable_Create", {"Types", Value::array(2, 2, {"Type", "Underlying", "Code", "String"})},
                      Caller::cell("Calc", "A5"));
  }
};

// The first benchmark to run builds the session before its timed loop, so setup is never timed.
// The object is never deleted, so the host is not torn down at exit.
Session& session() {
  static Session* instance = new Session();  // lives to the end of the run
  return *instance;
}

// The caller is built once outside the loop, and DoNotOptimize keeps each call's result alive.
// Each benchmark passes its own caller cell.
void calls(benchmark::State& state, char const* function, std::vector<Value> const& args, char const* range) {
  Session& s = session();
  Caller const caller = Caller::cell("Calc", range);
  for (auto _ : state) benchmark::DoNotOptimize(s.host.call(function, args, caller));
  state.SetItemsProcessed(state.iterations());
}

void Create(benchmark::State& state) { calls(state, "VXTable_Create", {"Made", session().range}, "B1"); }
// M1:V101 is 101 rows by 10 columns, the shape of the stored table that Get returns.
void Get(benchmark::State& state) { calls(state, "VXTable_Get", {session().handle}, "M1:V101"); }
void Select(benchmark::State& state) {
  calls(state, "VXTable_Select", {"Pick", session().handle, Value::array(2, 1, {"C0", "C4"})}, "B2");
}
void Sort(benchmark::State& state) {
  calls(state, "VXTable_Sort", {"Sorted", session().handle, Value::array(1, 1, {"C2"})}, "B3");
}
void Merge(benchmark::State& state) {
  calls(state, "VXTable_Merge", {"Merged", session().handle, session().other}, "B4");
}
void Add(benchmark::State& state) { calls(state, "VXTable_Add", {"Sum", session().handle, session().other}, "B5"); }
void Compare(benchmark::State& state) {
  calls(state, "VXTable_Compare", {"Diff", session().handle, session().other}, "B6");
}

void Validate(benchmark::State& state) {
  calls(state, "VXTable_Validate", {"Errors", session().handle, session().validation, session().types}, "B9");
}

// Persistence, reported apart: the table saved to and loaded from the selected arena, a folder under the home.
void Save(benchmark::State& state) {
  // Every iteration saves the same handle to the same name and path.
  calls(state, "VXTable_Save", {session().handle, "Bench", "\\\\Bench\\Rows"}, "B7");
}
// One untimed save first, so the place Load reads already holds the table.
void Load(benchmark::State& state) {
  Session& s = session();
  s.host.call("VXTable_Save", {s.handle, "Bench", "\\\\Bench\\Rows"}, Caller::cell("Calc", "B7"));
  calls(state, "VXTable_Load", {"Loaded", "Bench", "\\\\Bench\\Rows"}, "B8");
}

}  // namespace

// A fixed 1,000 iterations per benchmark, reported in microseconds.
BENCHMARK(Create)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Get)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Select)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sort)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Merge)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Add)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Compare)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Validate)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Save)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Load)->Iterations(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
