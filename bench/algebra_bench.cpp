// The table algebra at scale: tables of N rows (items) by 10 indices of mixed texts and numbers, the
// same data that bench/peer/algebra.py gives its peer. Every operation must grow as its algorithm
// does: linearly, and as n log n for sort.
//
// The operations named "Built..." take the same table built cell by cell, as a worksheet range is read
// (interfaces/xlbridge): they must cost what the operations on the table built whole cost.
//
// The operations named "Sparse..." take a sheet of one long column of N rows beside 100 columns of one item, which
// they pad to the long column; "Dense..." the same calls on a table of as many cells in columns of equal length.
// Each prints the most the process held during the call above what it held before it.
//
// The operations named "DeepCopy..." copy with deepCopy a table of one index whose N cells each hold a table of one
// cell: N distinct tables ("DeepCopyDistinct") or one table held by every cell ("DeepCopyShared"). A copy must cost
// what it copies: N distinct tables, or one. Each prints its peak as the sheets' calls do.
//
//   algebra_bench [benchmark options]   the timings (BM_Merge ... BM_Add, BM_BuiltMerge ... BM_BuiltSortTwoKeys,
//                                       BM_SparseSort ... BM_DenseAppend, BM_DeepCopyDistinct and
//                                       BM_DeepCopyShared with their peak_MB)
//   algebra_bench --once NAME N         one call (Merge ... Add, BuiltMerge ... BuiltSortTwoKeys, SparseSort ...
//                                       DenseAppend, DeepCopyDistinct, DeepCopyShared, these after a line
//                                       "peak K kB") timed in this fresh process
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "bench/FirstCall.h"
#include "bench/ProcessMemory.h"
#include "table/Table.h"
#include "table/TableCopy.h"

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

// A sheet of one long column of rows numbers beside 100 columns of one text each (the sparse sheet), and a table
// of as many cells in 101 columns of equal length: Sort by the long column (or the first), Transpose, and Append
// of the table to itself. The sparse sheet's results pad its short columns to the long one.
std::size_t const sparseShorts = 100;

Ptr<Table> sparseSheet(std::size_t rows) {
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("R"));
  TableImplementation::Index column;
  column.reserve(rows + 1);
  column.emplace_back(Str("Long"));
  for (std::size_t r = 1; r <= rows; ++r) column.emplace_back(double((r * 7919) % (rows + 1)));
  storage->appendIndex(std::move(column));
  for (std::size_t i = 1; i <= sparseShorts; ++i) storage->appendIndex({Cell(name("S", i)), Cell(name("v", i))});
  return makePtr<Table>(storage);
}

Ptr<Table> denseSheet(std::size_t rows) {
  std::size_t const cells = rows + 1 + 2 * sparseShorts, count = sparseShorts + 1, length = cells / count;
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("D"));
  for (std::size_t i = 0; i < count; ++i) {
    TableImplementation::Index index;
    index.reserve(length);
    index.emplace_back(i == 0 ? Str("Long") : name("S", i));
    for (std::size_t r = 1; r < length; ++r)
      index.emplace_back(i == 0 ? Cell(double((r * 7919) % length)) : Cell(name("v", r % 1000)));
    storage->appendIndex(std::move(index));
  }
  return makePtr<Table>(storage);
}

using SheetCall = std::function<Status(Ptr<Table> const&, Ptr<Table>&)>;

std::map<std::string, SheetCall> const& sheetCalls() {
  static std::map<std::string, SheetCall> const made = [] {
    Ptr<Table> byLong = keys({{"Long"}});
    return std::map<std::string, SheetCall>{
        {"Sort", [byLong](Ptr<Table> const& t, Ptr<Table>& r) { return t->sort(byLong, r, true); }},
        {"Transpose", [](Ptr<Table> const& t, Ptr<Table>& r) { return t->transpose(r); }},
        {"Append", [](Ptr<Table> const& t, Ptr<Table>& r) { return t->append(t, r, true, false); }}};
  }();
  return made;
}

// "SparseSort" is Sort on the sparse sheet of that many rows, "DenseSort" on the dense table; empty otherwise.
std::string sheetCallOf(std::string const& name) {
  for (char const* kind : {"Sparse", "Dense"})
    if (name.starts_with(kind) && sheetCalls().count(name.substr(std::strlen(kind))))
      return name.substr(std::strlen(kind));
  return std::string();
}
Ptr<Table> sheetOf(std::string const& name, std::size_t rows) {
  return name.starts_with("Sparse") ? sparseSheet(rows) : denseSheet(rows);
}

// A table of one index, its key and rows cells each holding a table of one number: each its own table, or one
// table held by every cell.
Ptr<Table> nestedSheet(std::size_t rows, bool shared) {
  auto const table = [](std::size_t r) {
    Ptr<TableImplementation> one = makePtr<TableImplementation>(name("N", r));
    one->appendIndex({Cell(double(r))});
    return makePtr<Table>(one);
  };
  Ptr<Table> const common = table(0);
  TableImplementation::Index index;
  index.reserve(rows + 1);
  index.emplace_back(Str("Tables"));
  for (std::size_t r = 1; r <= rows; ++r) index.emplace_back(shared ? common : table(r));
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str("N"));
  storage->appendIndex(std::move(index));
  return makePtr<Table>(storage);
}

// The copies by name, each on the nested sheet its name gives.
std::vector<std::string> const copyNames = {"DeepCopyDistinct", "DeepCopyShared"};
bool isCopy(std::string const& name) { return name.starts_with("DeepCopy"); }
Ptr<Table> copySheetOf(std::string const& name, std::size_t rows) {
  return nestedSheet(rows, name == "DeepCopyShared");
}

using VX::bench::peakKilobytes;
using VX::bench::residentKilobytes;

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

// One call on a sheet made afresh, with the most the process held above what it held before the call.
void runSheet(benchmark::State& state, char const* name) {
  Ptr<Table> const table = sheetOf(name, static_cast<std::size_t>(state.range(0)));
  SheetCall const& call = sheetCalls().at(sheetCallOf(name));
  long const before = residentKilobytes();
  for (auto _ : state) {
    Ptr<Table> result;
    Status status = call(table, result);
    if (!status.ok()) state.SkipWithError(status.text.get());
    benchmark::DoNotOptimize(result.get());
  }
  state.counters["peak_MB"] = double(peakKilobytes() - before) / 1024.0;
}

// One deepCopy of a nested sheet made afresh, with the most the process held above what it held before the copy.
void runCopy(benchmark::State& state, char const* name) {
  Ptr<Table> const table = copySheetOf(name, static_cast<std::size_t>(state.range(0)));
  long const before = residentKilobytes();
  for (auto _ : state) {
    Ptr<Table> copy = deepCopy(*table);
    benchmark::DoNotOptimize(copy.get());
  }
  state.counters["peak_MB"] = double(peakKilobytes() - before) / 1024.0;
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

void BM_SparseSort(benchmark::State& state) { runSheet(state, "SparseSort"); }
void BM_DenseSort(benchmark::State& state) { runSheet(state, "DenseSort"); }
void BM_SparseTranspose(benchmark::State& state) { runSheet(state, "SparseTranspose"); }
void BM_DenseTranspose(benchmark::State& state) { runSheet(state, "DenseTranspose"); }
void BM_SparseAppend(benchmark::State& state) { runSheet(state, "SparseAppend"); }
void BM_DenseAppend(benchmark::State& state) { runSheet(state, "DenseAppend"); }
void BM_DeepCopyDistinct(benchmark::State& state) { runCopy(state, "DeepCopyDistinct"); }
void BM_DeepCopyShared(benchmark::State& state) { runCopy(state, "DeepCopyShared"); }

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
// Each once, its peak the first call's as a user meets it: the most a process held is its own, so each line's peak
// holds when it runs alone (--benchmark_filter), as --once runs it.
#define VX_SHEET Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SparseSort)->VX_SHEET;
BENCHMARK(BM_DenseSort)->VX_SHEET;
BENCHMARK(BM_SparseTranspose)->VX_SHEET;
BENCHMARK(BM_DenseTranspose)->VX_SHEET;
BENCHMARK(BM_SparseAppend)->VX_SHEET;
BENCHMARK(BM_DenseAppend)->VX_SHEET;
BENCHMARK(BM_DeepCopyDistinct)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepCopyShared)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (bench::firstCallRun(argc, argv)) {
    bench::FirstCalls calls;
    std::vector<std::string> names = builtNames;
    for (auto const& entry : operations()) names.push_back(entry.first);
    for (auto const& entry : sheetCalls()) {
      names.push_back("Sparse" + entry.first);
      names.push_back("Dense" + entry.first);
    }
    names.insert(names.end(), copyNames.begin(), copyNames.end());
    for (std::string const& name : names)
      calls[name] = [name](std::size_t rows) -> bench::FirstCall {
        if (isCopy(name)) {
          // Prints the most the copy held above what the process held before it, then its seconds.
          return [table = copySheetOf(name, rows)] {
            long const before = residentKilobytes();
            Ptr<Table> const copy = deepCopy(*table);
            std::printf("peak %ld kB\n", peakKilobytes() - before);
            return !copy.isNull();
          };
        }
        if (std::string const call = sheetCallOf(name); !call.empty()) {
          // Prints the most the call held above what the process held before it, then its seconds.
          return [table = sheetOf(name, rows), call] {
            long const before = residentKilobytes();
            Ptr<Table> result;
            bool const ok = sheetCalls().at(call)(table, result).ok();
            std::printf("peak %ld kB\n", peakKilobytes() - before);
            return ok;
          };
        }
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
