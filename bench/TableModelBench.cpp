// The table model at scale: a table of 10 indices by N items built from text cells, a fixed number of
// lookups by key and by path, and a deep copy. Building and copying must grow linearly with N.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "table/Table.h"

using namespace VX;

namespace {

// The ten indices that build fills; the lookups read only the last of them, whose key is "Key9".
constexpr std::size_t indexCount = 10;
constexpr int lookups = 1000;

// Cached per item count and made once, so BM_Build pays for the table and not for the strings.
// std::map nodes do not move, so a returned reference stays valid when other sizes are added.
std::vector<Str> const& texts(std::size_t items) {
  static std::map<std::size_t, std::vector<Str>> cache;
  std::vector<Str>& list = cache[items];
  if (list.empty()) {
    list.reserve(items);
    for (std::size_t j = 0; j < items; ++j) list.emplace_back("v" + std::to_string(j));
  }
  return list;
}

Str keyOf(std::size_t i) { return Str("Key" + std::to_string(i)); }

Ptr<Table> build(std::size_t items) {
  std::vector<Str> const& values = texts(items);
  Ptr<Table> table = makePtr<Table>(Str("Bench"));
  for (std::size_t i = 0; i < indexCount; ++i) {
    table->at(i, 0) = Cell(keyOf(i));
    for (std::size_t j = 0; j < items; ++j) table->at(i, npos) = Cell(values[j]);
  }
  return table;
}

// One table per size, built on first use outside any timing loop and shared by the lookup and
// clone benchmarks.
Ptr<Table> const& built(std::size_t items) {
  static std::map<std::size_t, Ptr<Table>> cache;
  Ptr<Table>& table = cache[items];
  if (table.isNull()) table = build(items);
  return table;
}

void BM_Build(benchmark::State& state) {
  auto items = static_cast<std::size_t>(state.range(0));
  // Fills the text cache before timing starts, so the timed loop measures only build.
  texts(items);
  for (auto _ : state) {
    Ptr<Table> table = build(items);
    benchmark::DoNotOptimize(table.get());
  }
  state.SetComplexityN(state.range(0));
}

void BM_LookupByKey(benchmark::State& state) {
  auto items = static_cast<std::size_t>(state.range(0));
  Table const& table = *built(items);
  Str const key = keyOf(indexCount - 1);
  for (auto _ : state) {
    // Reads items items down to items - 999: for 10000, items 10000, 9999, ... 9001. It needs
    // items >= lookups, which the smallest range of 10000 keeps.
    for (int k = 0; k < lookups; ++k) benchmark::DoNotOptimize(&table.at(key, items - static_cast<std::size_t>(k)));
  }
  state.SetComplexityN(state.range(0));
}

void BM_LookupByPath(benchmark::State& state) {
  auto items = static_cast<std::size_t>(state.range(0));
  Table const& table = *built(items);
  std::vector<Str> paths;
  // Paths are made before timing, so only atXPath is measured: for 10000 items they run from
  // "Key9[10000]" down to "Key9[9001]".
  for (int k = 0; k < lookups; ++k)
    paths.push_back(keyOf(indexCount - 1) + "[" + Str(std::to_string(items - static_cast<std::size_t>(k))) + "]");
  for (auto _ : state) {
    for (Str const& path : paths) benchmark::DoNotOptimize(table.atXPath(path, Cell(), '/'));
  }
  state.SetComplexityN(state.range(0));
}

void BM_Clone(benchmark::State& state) {
  // The source comes from the shared cache, so each iteration times clone alone.
  Table const& table = *built(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Ptr<Table> copy = table.clone();
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

// Complexity hints are fitted against SetComplexityN: build and clone are expected to grow as N,
// the lookups to stay constant.
BENCHMARK(BM_Build)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LookupByKey)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);
BENCHMARK(BM_LookupByPath)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::o1);
BENCHMARK(BM_Clone)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
