// Validate on tables of N rows by 10 indices that mix kinds: an integer with a lower bound, templates, a real
// bounded by another column of its row, a text, a bounded real, a Key column found among 10k values, a
// 1,000-value enumeration, a real, a text checked by a Switch, and the nested table the Key values come from.
// The time per cell must not grow with N.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

using namespace VX;

namespace {

using bench::name;
using bench::Sequence;

constexpr std::size_t groups = 10000;
constexpr std::size_t enumerated = 1000;

// Columns of cells, key first, as one table.
Ptr<Table> table(char const* tableName, std::vector<TableImplementation::Index> indices) {
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str(tableName));
  for (auto& index : indices) storage->appendIndex(std::move(index));
  return makePtr<Table>(storage);
}

Ptr<Table> list(std::vector<Cell> cells) {
  return table("List", {TableImplementation::Index(cells.begin(), cells.end())});
}

// The schema rows: Index, Type, Upper Bound, Lower Bound, Enumeration.
Ptr<Table> schema(std::vector<std::vector<Cell>> const& rows) {
  std::vector<TableImplementation::Index> columns(5);
  char const* keys[] = {"Index", "Type", "Upper Bound", "Lower Bound", "Enumeration"};
  for (std::size_t c = 0; c < 5; ++c) columns[c].emplace_back(Str(keys[c]));
  for (auto const& row : rows)
    for (std::size_t c = 0; c < 5; ++c) columns[c].push_back(c < row.size() ? row[c] : Cell());
  return table("Schema", std::move(columns));
}

struct Data {
  Ptr<Table> data;
  Ptr<Table> validation;
};

Data const& data(std::size_t rows) {
  static std::map<std::size_t, Data> cache;
  Data& d = cache[rows];
  if (!d.data.isNull()) return d;
  Sequence s;
  std::vector<Cell> groupNames{Cell(Str("Name"))};
  for (std::size_t g = 0; g < groups; ++g) groupNames.emplace_back(name("grp", g));
  std::vector<TableImplementation::Index> cells(10);
  char const* keys[] = {"Id", "Code", "Rate", "Name", "Amount", "Group", "Tag", "Weight", "Label", "Groups"};
  for (std::size_t c = 0; c < 10; ++c) {
    cells[c].reserve(rows + 1);
    cells[c].emplace_back(Str(keys[c]));
  }
  for (std::size_t r = 0; r < rows; ++r) {
    cells[0].emplace_back(double(r));
    cells[1].emplace_back(name("C", s.next() % 100));
    cells[2].emplace_back(double(s.next() % 50));
    cells[3].emplace_back(name("name", s.next() % rows));
    cells[4].emplace_back(double(s.next() % 100000) / 100.0);
    cells[5].emplace_back(name("grp", s.next() % groups));
    cells[6].emplace_back(name("t", s.next() % enumerated));
    cells[7].emplace_back(double(s.next() % 1000000) / 7.0);
    cells[8].emplace_back(s.next() % 2 ? Cell(name("x", r % 10)) : Cell(double(r % 10)));
    cells[9].push_back(
        r == 0 ? Cell(table("Groups", {TableImplementation::Index(groupNames.begin(), groupNames.end())})) : Cell());
  }
  d.data = table("T", std::move(cells));

  std::vector<Cell> tags{Cell(Str("t0"))};
  for (std::size_t t = 1; t < enumerated; ++t) tags.emplace_back(name("t", t));
  Ptr<Table> groupSchema = schema({{Cell(Str("Name")), Cell(Str("String"))}});
  Ptr<Table> dictionary = schema({
      {Cell(Str("Id")), Cell(Str("Integer")), Cell(), Cell(0.0)},
      {Cell(Str("Code")), Cell(Str("Template")), Cell(), Cell(), Cell(list({Cell(Str("C<n>")), Cell(Str("C<nn>"))}))},
      {Cell(Str("Rate")), Cell(Str("Real")), Cell(Str("Amount"))},
      {Cell(Str("Name")), Cell(Str("String"))},
      {Cell(Str("Amount")), Cell(Str("Real")), Cell(1000.0), Cell(0.0)},
      {Cell(Str("Group")), Cell(Str("Key")), Cell(), Cell(), Cell(list({Cell(Str("Groups")), Cell(Str("Name"))}))},
      {Cell(Str("Tag")), Cell(Str("String")), Cell(), Cell(), Cell(list(tags))},
      {Cell(Str("Weight")), Cell(Str("Real"))},
      {Cell(Str("Label")), Cell(Str("Switch")), Cell(), Cell(),
       Cell(list({Cell(Str("Integer")), Cell(Str("String"))}))},
      {Cell(Str("Groups")), Cell(Str("Table")), Cell(), Cell(), Cell(groupSchema)},
  });
  d.validation = makePtr<Table>(Str("Validation"));
  d.validation->at(Str("Dictionary"), 1) = Cell(dictionary);
  return d;
}

void BM_Validate(benchmark::State& state) {
  std::size_t const rows = static_cast<std::size_t>(state.range(0));
  Data const& d = data(rows);
  std::size_t failures = 0;
  for (auto _ : state) {
    Ptr<Table> errors;
    Status status = Validate(d.data, d.validation, Ptr<Table const>(), errors, false);
    if (!status.ok()) state.SkipWithError("validation failed");
    failures = errors->items() ? errors->items() - 1 : 0;
    benchmark::DoNotOptimize(errors);
  }
  state.counters["rows_failed"] = double(failures);
  // Seconds per cell, scaled to nanoseconds.
  state.counters["ns_per_cell"] = benchmark::Counter(
      double(rows * 10) / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Validate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
