// The bridge at scale: 10k, 100k and 1M cells (N rows by 10 columns of mixed texts and numbers, the benchmark
// table of BenchData.h) read through the reference reader and the array reader, and written back as an array.
// The counters give ns per cell, which must stay flat as N grows.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/BenchData.h"
#include "interfaces/xlbridge/XLInput.h"
#include "interfaces/xlbridge/XLResults.h"
#include "platform/xlhost/AddinHost.h"
#include "platform/xlkit/TempMemory.h"

using namespace VX;
using xlhost::Value;

namespace {

xlhost::AddinHost& host() {
  static xlhost::AddinHost* instance = [] {
    auto* h = new xlhost::AddinHost();  // lives to the end of the run
    h->attachInProcess();
    return h;
  }();
  return *instance;
}

// The benchmark table as worksheet values, row by row (one row per item, one column per index).
std::vector<std::vector<Value>> const& values(std::size_t rows) {
  static std::map<std::size_t, std::vector<std::vector<Value>>> cache;
  auto& out = cache[rows];
  if (!out.empty()) return out;
  Ptr<Table> table = bench::build(rows);
  out.resize(rows + 1);
  for (std::size_t r = 0; r <= rows; ++r) {
    out[r].reserve(bench::columns);
    for (std::size_t c = 0; c < bench::columns; ++c) {
      Cell const& cell = table->at(c, r);
      double number = 0;
      if (cell.isA() == NumericCell && cell.get(number).ok())
        out[r].emplace_back(number);
      else
        out[r].emplace_back(cell.text().str());
    }
  }
  return out;
}

// The sheet "Data<rows>" holding the values from A1, written once.
xlhost::Ref sheetRange(std::size_t rows) {
  static std::map<std::size_t, xlhost::Ref> made;
  auto found = made.find(rows);
  if (found != made.end()) return found->second;
  std::string sheet = "Data" + std::to_string(rows);
  host().put(sheet, "A1", values(rows));
  xlhost::Ref ref{host().workbook().sheet(sheet).id, {0, int(rows) + 1, 0, int(bench::columns)}};
  return made[rows] = ref;
}

// One worksheet call around body.
template <class Body>
void call(Body const& body) {
  host().beginCall(xlhost::Caller::cell("Calc", "A1"));
  xlw::TempMemory::EnterExportedFunction();
  body();
  xlw::TempMemory::LeaveExportedFunction();
  host().endCall();
}

void perCell(benchmark::State& state, std::size_t rows) {
  state.counters["ns/cell"] = benchmark::Counter(double((rows + 1) * bench::columns) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ReadReference(benchmark::State& state) {
  std::size_t rows = std::size_t(state.range(0));
  xlhost::ValueBlock block({Value::reference(sheetRange(rows))});
  Ptr<XLGridStore> store = XLGridStore::get();
  for (auto _ : state) {
    call([&] {
      Ptr<Table> table;
      XLMoniker moniker("T", "", 0);
      Status status = xlInputToTable(xlw::XlfOper(block[0]), store, true, table, moniker, false, false);
      if (!status.ok()) state.SkipWithError(status.text.data());
      benchmark::DoNotOptimize(table.get());
    });
  }
  perCell(state, rows);
}

void ReadArray(benchmark::State& state) {
  std::size_t rows = std::size_t(state.range(0));
  std::vector<Value> items;
  items.reserve((rows + 1) * bench::columns);
  for (auto const& row : values(rows)) items.insert(items.end(), row.begin(), row.end());
  xlhost::ValueBlock block({Value::array(int(rows) + 1, int(bench::columns), std::move(items))});
  Ptr<XLGridStore> store = XLGridStore::get();
  for (auto _ : state) {
    call([&] {
      Ptr<Table> table;
      XLMoniker moniker("T", "", 0);
      Status status = xlInputToTable(xlw::XlfOper(block[0]), store, true, table, moniker, false, false);
      if (!status.ok()) state.SkipWithError(status.text.data());
      benchmark::DoNotOptimize(table.get());
    });
  }
  perCell(state, rows);
}

void WriteResults(benchmark::State& state) {
  std::size_t rows = std::size_t(state.range(0));
  Ptr<Table const> table = bench::build(rows);
  for (auto _ : state) {
    call([&] {
      xlw::XlfOper out;
      Status status = xlGridToResults(table, false, out, 1, 1, true, Str(), "D", 1, false);
      if (!status.ok()) state.SkipWithError(status.text.data());
      benchmark::DoNotOptimize(out.get());
    });
  }
  perCell(state, rows);
}

}  // namespace

BENCHMARK(ReadReference)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadArray)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteResults)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
