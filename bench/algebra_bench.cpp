// The table algebra at scale: tables of N rows (items) by 10 indices of mixed texts and numbers, the
// same data that bench/peer/algebra.py gives its peer. Every operation must grow as its algorithm
// does: linearly, and as n log n for sort.
//
// The operations named "Built..." take the same table built cell by cell, as a worksheet range is read
// (interfaces/xlbridge): they must cost what the operations on the table built whole cost.
//
//   algebra_bench [benchmark options]   the timings (BM_Merge ... BM_Add, BM_BuiltMerge ... BM_BuiltSortTwoKeys)
//   algebra_bench --once NAME N         one call (Merge ... Add, BuiltMerge ... BuiltSortTwoKeys) timed in this
//                                       fresh process
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "bench/FirstCall.h"
#include "table/Table.h"

using namespace VX;

namespace {

using bench::build;
using bench::columns;
using bench::keys;
using bench::name;

struct Data {
  Ptr<Table> table;    // T
  Ptr<Table> changed;  // T with C4 one more in every 100th row; other cells shared with T
  Ptr<Table> other;    // indices C5..C9 and D0..D4, cells shared with T
  Ptr<Table> pattern;  // the template of T and changed: the numbers
};

Data const& data(std::size_t rows) {
  static std::map<std::size_t, Data> cache;
  Data& d = cache[rows];
  if (!d.table.isNull()) return d;
  d.table = build(rows);
  Table const& t = *d.table;

  Ptr<TableImplementation> changed = makePtr<TableImplementation>(Str("T2"));
  for (std::size_t c = 0; c < columns; ++c) {
    TableImplementation::Index index;
    index.reserve(rows + 1);
    for (std::size_t r = 0; r <= rows; ++r) {
      if (c == 4 && r > 0 && r % 100 == 0) {
        double v = 0;
        t.at(c, r).get(v).ignore();
        index.emplace_back(v + 1.0);
      } else {
        index.push_back(t.at(c, r));
      }
    }
    changed->appendIndex(std::move(index));
  }
  d.changed = makePtr<Table>(changed);

  Ptr<TableImplementation> other = makePtr<TableImplementation>(Str("O"));
  for (std::size_t c = 0; c < columns; ++c) {
    TableImplementation::Index index;
    index.reserve(rows + 1);
    std::size_t const from = (c + 5) % columns;
    index.emplace_back(c < 5 ? name("C", c + 5) : name("D", c - 5));
    for (std::size_t r = 1; r <= rows; ++r) index.push_back(t.at(from, r));
    other->appendIndex(std::move(index));
  }
  d.other = makePtr<Table>(other);

  d.table->makeTemplate(d.changed, d.pattern).ignore();
  return d;
}

// The benchmark table as the range reader builds it: a new cell for each value, stored one by one from the last
// column to the first and, in each, from the last row up, through the member that hands out no reference.
Ptr<Table> builtAsRange(std::size_t rows) {
  Ptr<Table> whole = build(rows);
  Table const& values = *whole;
  Ptr<Table> built = makePtr<Table>(Str("T"));
  for (std::size_t c = columns; c-- > 0;)
    for (std::size_t r = rows + 1; r-- > 0;) {
      Cell const& value = values.at(c, r);
      double number = 0;
      if (value.isA() == NumericCell && value.get(number).ok())
        built->store(c, r, Cell(number));
      else
        built->store(c, r, Cell(value.text()));
    }
  return built;
}

// The data of the "Built..." operations: that table, and the other table of the merge as data() makes it.
Data const& builtData(std::size_t rows) {
  static std::map<std::size_t, Data> cache;
  Data& d = cache[rows];
  if (!d.table.isNull()) return d;
  d.table = builtAsRange(rows);
  d.other = data(rows).other;
  return d;
}

// "BuiltSelect" is Select on builtData, and so on; false for the other names.
bool isBuilt(std::string const& name) { return name.starts_with("Built"); }
std::string operationOf(std::string const& name) { return isBuilt(name) ? name.substr(5) : name; }
Data const& dataOf(std::string const& name, std::size_t rows) { return isBuilt(name) ? builtData(rows) : data(rows); }

using Operation = std::function<Status(Data const&, Ptr<Table>&)>;

// The operations by name, each on the data of its size.
std::map<std::string, Operation> const& operations() {
  static std::map<std::string, Operation> const made = [] {
    Ptr<Table> selection = keys({{"C1"}, {"C3"}, {"C5", "Group"}, {"C7"}, {"C9"}});
    Ptr<Table> filter = bench::categoryFilter();
    Ptr<Table> names = bench::sortKeys();
    return std::map<std::string, Operation>{
        {"Merge", [](Data const& d, Ptr<Table>& r) { return d.table->merge(d.other, r, true); }},
        {"Append", [](Data const& d, Ptr<Table>& r) { return d.table->append(d.table, r, true, false); }},
        {"Select",
         [selection](Data const& d, Ptr<Table>& r) { return d.table->select(selection, r, false, false, false); }},
        {"Filter", [filter](Data const& d, Ptr<Table>& r) { return d.table->filter(filter, r, false, false); }},
        {"SortTwoKeys", [names](Data const& d, Ptr<Table>& r) { return d.table->sort(names, r, true); }},
        {"Transpose", [](Data const& d, Ptr<Table>& r) { return d.table->transpose(r); }},
        {"Compare", [](Data const& d, Ptr<Table>& r) { return d.table->compare(d.changed, r, false); }},
        {"Add", [](Data const& d, Ptr<Table>& r) { return d.table->operation(d.changed, "+", d.pattern, r); }}};
  }();
  return made;
}

// The names --once takes: the operations, and the "Built..." ones.
std::vector<std::string> const builtNames = {"BuiltMerge", "BuiltSelect", "BuiltAppend", "BuiltFilter",
                                             "BuiltSortTwoKeys"};

void run(benchmark::State& state, char const* name) {
  auto rows = static_cast<std::size_t>(state.range(0));
  Data const& d = dataOf(name, rows);
  Operation const& operation = operations().at(operationOf(name));
  for (auto _ : state) {
    Ptr<Table> result;
    Status status = operation(d, result);
    if (!status.ok()) state.SkipWithError(status.text.get());
    benchmark::DoNotOptimize(result.get());
  }
  state.SetComplexityN(state.range(0));
}

void BM_Merge(benchmark::State& state) { run(state, "Merge"); }
void BM_Append(benchmark::State& state) { run(state, "Append"); }
void BM_Select(benchmark::State& state) { run(state, "Select"); }
void BM_Filter(benchmark::State& state) { run(state, "Filter"); }
void BM_SortTwoKeys(benchmark::State& state) { run(state, "SortTwoKeys"); }
void BM_Transpose(benchmark::State& state) { run(state, "Transpose"); }
void BM_Compare(benchmark::State& state) { run(state, "Compare"); }
void BM_Add(benchmark::State& state) { run(state, "Add"); }
void BM_BuiltMerge(benchmark::State& state) { run(state, "BuiltMerge"); }
void BM_BuiltSelect(benchmark::State& state) { run(state, "BuiltSelect"); }
void BM_BuiltAppend(benchmark::State& state) { run(state, "BuiltAppend"); }
void BM_BuiltFilter(benchmark::State& state) { run(state, "BuiltFilter"); }
void BM_BuiltSortTwoKeys(benchmark::State& state) { run(state, "BuiltSortTwoKeys"); }

}  // namespace

#define VX_SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(BM_Merge)->VX_SIZES;
BENCHMARK(BM_Append)->VX_SIZES;
BENCHMARK(BM_Select)->VX_SIZES;
BENCHMARK(BM_Filter)->VX_SIZES;
BENCHMARK(BM_SortTwoKeys)->VX_SIZES;
BENCHMARK(BM_Transpose)->VX_SIZES;
BENCHMARK(BM_Compare)->VX_SIZES;
BENCHMARK(BM_Add)->VX_SIZES;
BENCHMARK(BM_BuiltMerge)->VX_SIZES;
BENCHMARK(BM_BuiltSelect)->VX_SIZES;
BENCHMARK(BM_BuiltAppend)->VX_SIZES;
BENCHMARK(BM_BuiltFilter)->VX_SIZES;
BENCHMARK(BM_BuiltSortTwoKeys)->VX_SIZES;

int main(int argc, char** argv) {
  if (bench::firstCallRun(argc, argv)) {
    bench::FirstCalls calls;
    std::vector<std::string> names = builtNames;
    for (auto const& entry : operations()) names.push_back(entry.first);
    for (std::string const& name : names)
      calls[name] = [name](std::size_t rows) -> bench::FirstCall {
        Data const& d = dataOf(name, rows);
        Operation const& operation = operations().at(operationOf(name));
        return [&d, &operation] {
          Ptr<Table> result;
          return operation(d, result).ok();
        };
      };
    return bench::timeFirstCall(argv, calls);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
