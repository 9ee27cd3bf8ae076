// The table algebra at scale: tables of N rows (items) by 10 indices of mixed texts and numbers, the
// same data that bench/peer/algebra.py gives its peer. Every operation must grow as its algorithm
// does: linearly, and as n log n for sort.
//
//   algebra_bench [benchmark options]   the timings (BM_Merge ... BM_Add)
//   algebra_bench --once NAME N         one call (Merge ... Add) timed in this fresh process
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

void run(benchmark::State& state, char const* name) {
  auto rows = static_cast<std::size_t>(state.range(0));
  Data const& d = data(rows);
  Operation const& operation = operations().at(name);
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

int main(int argc, char** argv) {
  if (bench::firstCallRun(argc, argv)) {
    bench::FirstCalls calls;
    for (auto const& [name, operation] : operations())
      calls[name] = [operation = operation](std::size_t rows) -> bench::FirstCall {
        Data const& d = data(rows);
        return [&d, operation] {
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
