// Tables in files at scale: a save and a load of N rows (items) by 10 indices of mixed texts and numbers
// through the folder end point and the plain-text protocol revision 2 or the tagged-XML protocol, loaded as
// plug-ins behind a Stream. bench/peer/files.py times pandas' to_csv and read_csv on the same data.
//
//   files_bench [benchmark options]     the timings (BM_save, BM_load, BM_save_sorted: plain text; BM_xml_save,
//                                       BM_xml_load)
//   files_bench --once NAME N FOLDER    one call (save, load, xml_save, xml_load, save_sorted) or sequence of calls
//                                       (load_filter_sort_add_save, append_sum_save_change) timed in this fresh
//                                       process, in the arena FOLDER; a load reads what the save of the same form
//                                       left there, a sequence's load the table it saved there beforehand
//   files_bench --memory N [xml]        peak memory of one load of N rows against the loaded table's size
//
// Large honest tables, saved and loaded back in each form (r2: plain text revision 2, r1: revision 1, xml: tagged
// XML), as --once KIND_FORM_save or KIND_FORM_load N: texts, one index of N texts of 2,000 bytes (200,000: a
// 404 MB file); numbers, 10 indices of N numbers (1,000,000: a 308 MB file as revision 1); ragged (r2), 100
// indices, one of N items and the rest a key each. A refusal fails the call. Revision 1 files are read back
// with the form's reader over the file sink, as that revision's own read does: the end points read revision 2 only.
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
#include "bench/FirstCall.h"
#include "bench/ProcessMemory.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextForm.h"
#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextReader.h"
#include "stream/Stream.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

using namespace VX;

namespace {

using bench::build;

// The folder of a first-call run, kept; otherwise a temporary folder, removed at the end of the run.
char const* givenFolder = nullptr;

// The arena and the plug-ins of this build.
struct Arena {
  Arena() {
    char pattern[] = "/tmp/files_bench.XXXXXX";
    if (givenFolder)
      root = givenFolder;
    else
      root = ::mkdtemp(pattern) ? pattern : "/tmp/files_bench";
    // The plug-ins of this build, whatever the registry says.
    Ptr<Table> locations = makePtr<Table>(Str("Locations"));
    for (char const* type : {"EndPoint", "Protocol"}) {
      locations->at(Str("Type"), npos) = Cell(type);
      locations->at(Str("Name"), npos) = Cell("");
      locations->at(Str("Revision"), npos) = Cell("");
      locations->at(Str("Location"), npos) = Cell(FILES_BENCH_PLUGINS);
    }
    Environment::setLoadLibraryLocation(Ptr<Table const>(locations)).ignore();
  }
  ~Arena() {
    if (givenFolder) return;
    std::string command = "rm -rf '" + root + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root.c_str());
  }
  static Stream stream(bool xml = false) {
    Arena& a = arena();
    return xml ? Stream(Str("Bench"), Str(a.root), Str("TaggedXML"), Str("Folder"), 1, 1)
               : Stream(Str("Bench"), Str(a.root), Str("PlainText"), Str("Folder"), 1, 2);
  }
  // The stream of a form of the large tables: "r2", "r1" or "xml".
  static Stream stream(std::string const& form) {
    if (form == "xml") return stream(true);
    return Stream(Str("Bench"), Str(arena().root), Str("PlainText"), Str("Folder"), 1, form == "r1" ? 1 : 2);
  }
  // The attributes of the object named name (T: the saves' and loads' table).
  static Ptr<Table> attributes(char const* name = "T") {
    Ptr<Table> categories = makePtr<Table>(Str("Categories"));
    categories->at(Str("Categories"), 0);
    Ptr<Table> result;
    Stream::setupPersistenceAttributes(categories, result, Str("Dravel"), Str("Bench"), Str(name), Str("Dravels"), -1,
                                       -1, false)
        .ignore();
    return result;
  }
  std::string root;
  static Arena& arena() {
    static Arena instance;
    return instance;
  }
};

void save(benchmark::State& state, bool xml, bool sorted = false) {
  Ptr<Table> table = build(static_cast<std::size_t>(state.range(0)));
  if (sorted && !table->sort(bench::sortKeys(), table, true).ok()) state.SkipWithError("sort failed");
  Stream stream = Arena::stream(xml);
  for (auto _ : state) {
    Status saved = stream.save(table, Arena::attributes());
    if (!saved.ok()) state.SkipWithError(saved.text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void load(benchmark::State& state, bool xml) {
  Stream stream = Arena::stream(xml);
  {
    Ptr<Table> table = build(static_cast<std::size_t>(state.range(0)));
    stream.save(table, Arena::attributes()).ignore();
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

void BM_save(benchmark::State& state) { save(state, false); }
void BM_load(benchmark::State& state) { load(state, false); }
void BM_xml_save(benchmark::State& state) { save(state, true); }
// The table sorted as SortTwoKeys sorts it: its cells read in an order other than the one they were made in.
void BM_save_sorted(benchmark::State& state) { save(state, false, true); }
void BM_xml_load(benchmark::State& state) { load(state, true); }

#define VX_SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_save)->VX_SIZES;
BENCHMARK(BM_load)->VX_SIZES;
BENCHMARK(BM_xml_save)->VX_SIZES;
BENCHMARK(BM_xml_load)->VX_SIZES;
BENCHMARK(BM_save_sorted)->VX_SIZES;

using VX::bench::peakKilobytes;
using VX::bench::residentKilobytes;

// The file is written by a child process, so this process's peak is that of the load alone.
int measureLoad(std::size_t rows, bool xml) {
  Arena::arena();
  pid_t child = ::fork();
  if (child == 0) {
    Ptr<Table> table = build(rows);
    Stream stream = Arena::stream(xml);
    Status saved = stream.save(table, Arena::attributes());
    std::_Exit(saved.ok() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

  Stream stream = Arena::stream(xml);
  ::malloc_trim(0);
  long before = residentKilobytes();
  Ptr<Table> result;
  Ptr<Table> request = Arena::attributes();
  auto start = std::chrono::steady_clock::now();
  if (!stream.load(request, result).ok()) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long after = residentKilobytes();
  long peak = peakKilobytes();
  double const cells = double(rows + 1) * double(bench::columns);
  std::printf(
      "rows %zu: load %.0f ms; table %ld kB (%.1f bytes a cell), peak during load %ld kB above the start, "
      "ratio %.2f\n",
      rows, seconds * 1000.0, after - before, double(after - before) * 1024.0 / cells, peak - before,
      double(peak - before) / double(after - before));
  return 0;
}

bench::FirstCall saveCall(std::size_t rows, bool xml) {
  Ptr<Table> table = build(rows);
  return [table, xml]() mutable { return Arena::stream(xml).save(table, Arena::attributes()).ok(); };
}

bench::FirstCall loadCall(std::size_t rows, bool xml) {
  Arena::arena();
  return [rows, xml] {
    Ptr<Table> result;
    Ptr<Table> request = Arena::attributes();
    return Arena::stream(xml).load(request, result).ok() && result->items() == rows + 1;
  };
}

// The benchmark table sorted as SortTwoKeys sorts it, saved under a name of its own.
bench::FirstCall sortedSaveCall(std::size_t rows) {
  Ptr<Table> sorted;
  if (!build(rows)->sort(bench::sortKeys(), sorted, true).ok()) return [] { return false; };
  return [sorted]() mutable { return Arena::stream().save(sorted, Arena::attributes("Sorted")).ok(); };
}

bench::FirstCall sequence(std::size_t rows, std::string const& input);

// The large honest tables: their kind's table of n, its name in the arena, and the items a load gives back.
Ptr<Table> largeTable(std::string const& kind, std::size_t n) {
  Ptr<Table> table = makePtr<Table>(Str(kind));
  if (kind == "texts") {
    table->at(Str("Text"), 0) = Cell("Text");
    for (std::size_t j = 1; j <= n; ++j)
      table->at(std::size_t(0), j) = Cell::ofText(Str(std::string(2000, char('a' + j % 26))));
  } else if (kind == "numbers") {
    for (std::size_t i = 0; i < 10; ++i) {
      table->at(i, 0) = Cell(Str("N" + std::to_string(i)));
      for (std::size_t j = 1; j <= n; ++j) table->at(i, j) = Cell(double(j) * 1.25 + double(i));
    }
  } else {
    for (std::size_t i = 0; i < 100; ++i) table->at(i, 0) = Cell(Str("K" + std::to_string(i)));
    for (std::size_t j = 1; j <= n; ++j) table->at(std::size_t(0), j) = Cell(double(j));
  }
  return table;
}

// The file sink on a path, as the folder end point makes it.
class FileOf : public FileSink {
public:
  explicit FileOf(std::string const& path) { setName(Str(path)); }
};

std::string largeName(std::string const& kind, std::string const& form) { return "Large_" + kind + "_" + form; }

bench::FirstCall largeSaveCall(std::string const& kind, std::string const& form, std::size_t n) {
  Ptr<Table> table = largeTable(kind, n);
  return [table, kind, form]() mutable {
    Status saved = Arena::stream(form).save(table, Arena::attributes(largeName(kind, form).c_str()));
    if (!saved.ok()) std::fprintf(stderr, "%s\n", saved.text.data());
    return saved.ok();
  };
}

bench::FirstCall largeLoadCall(std::string const& kind, std::string const& form, std::size_t n) {
  Arena::arena();
  return [kind, form, n] {
    Ptr<Table> result;
    Status loaded;
    if (form == "r1") {
      // Through the file sink, as that revision's own read takes the file: its CR LF line ends read as LF.
      FileOf file(Arena::arena().root + "/Bench/" + largeName(kind, form) + ".tbl");
      std::istream* in = nullptr;
      loaded = file.read(in);
      if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.text.data());
        return false;
      }
      plaintext::Reader reader(*in, {.revisionOne = true, .readAhead = true});
      Ptr<Table> attributes;
      loaded = reader.getData(Str(plaintext::AttributesIdentifier), attributes);
      if (loaded.ok()) loaded = reader.getData(Str(plaintext::DataIdentifier), result);
    } else {
      Ptr<Table> request = Arena::attributes(largeName(kind, form).c_str());
      loaded = Arena::stream(form).load(request, result);
    }
    if (!loaded.ok()) std::fprintf(stderr, "%s\n", loaded.text.data());
    return loaded.ok() && !result.isNull() && result->items() == n + 1;
  };
}

// What a user runs on a stored table: a load of the table, Filter, SortTwoKeys, the numbers added to themselves
// under a template made for it, and a save of the sum. The table is saved once beforehand, outside the timing,
// in a child process, so that this one starts as fresh as a user's.
bench::FirstCall loadFilterSortAddSaveCall(std::size_t rows) {
  std::string const input = "Input" + std::to_string(rows);
  if (std::ifstream(Arena::arena().root + "/Bench/" + input + ".tbl").good()) return sequence(rows, input);
  pid_t child = ::fork();
  if (child == 0) {
    Ptr<Table> table = build(rows);
    std::_Exit(Arena::stream().save(table, Arena::attributes(input.c_str())).ok() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return [] { return false; };
  return sequence(rows, input);
}

// The sequence's calls, on the table saved under the name input.
bench::FirstCall sequence(std::size_t rows, std::string const& input) {
  Ptr<Table> filter = bench::categoryFilter(), names = bench::sortKeys();
  return [rows, input, filter, names] {
    Ptr<Table> loaded, filtered, sorted, pattern, added;
    Ptr<Table> request = Arena::attributes(input.c_str());
    return Arena::stream().load(request, loaded).ok() && loaded->items() == rows + 1 &&
           loaded->filter(filter, filtered, false, false).ok() && filtered->sort(names, sorted, true).ok() &&
           sorted->makeTemplate(sorted, pattern).ok() && sorted->operation(sorted, "+", pattern, added).ok() &&
           Arena::stream().save(added, Arena::attributes("Result")).ok();
  };
}

// Another: the table appended to itself, the sum of its column C4, a save of the whole, and one cell changed.
bench::FirstCall appendSumSaveChangeCall(std::size_t rows) {
  Ptr<Table> table = build(rows);
  return [table] {
    Ptr<Table> appended;  // one table for the whole sequence
    if (!table->append(table, appended, true, false).ok()) return false;
    std::size_t const column = appended->storage()->findIndex(Str("C4"));
    Table const& reading = *appended;
    double sum = 0;
    for (std::size_t j = 1; j < reading.items(); ++j)
      if (AnalyticDouble const value = reading.at(column, j).number(); value.valid) sum += value.value;
    if (!Arena::stream().save(appended, Arena::attributes("Appended")).ok()) return false;
    appended->at(column, 5) = Cell(sum);
    return appended->at(column, 5).number().value == sum;
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The libraries' progress lines go to the error stream, away from the benchmark's own output.
  Logs::setStream(Str(), &std::cerr, false).ignore();
  if (bench::firstCallRun(argc, argv) && argc == 5) {
    givenFolder = argv[4];
    bench::FirstCalls calls;
    for (std::string kind : {"texts", "numbers", "ragged"}) {
      for (std::string form : {"r2", "r1", "xml"}) {
        if (kind == "ragged" && form != "r2") continue;
        calls[kind + "_" + form + "_save"] = [kind, form](std::size_t n) { return largeSaveCall(kind, form, n); };
        calls[kind + "_" + form + "_load"] = [kind, form](std::size_t n) { return largeLoadCall(kind, form, n); };
      }
    }
    if (calls.count(argv[2])) return bench::timeFirstCall(argv, calls);
    return bench::timeFirstCall(argv, {{"save", [](std::size_t n) { return saveCall(n, false); }},
                                       {"load", [](std::size_t n) { return loadCall(n, false); }},
                                       {"xml_save", [](std::size_t n) { return saveCall(n, true); }},
                                       {"xml_load", [](std::size_t n) { return loadCall(n, true); }},
                                       {"save_sorted", sortedSaveCall},
                                       {"load_filter_sort_add_save", loadFilterSortAddSaveCall},
                                       {"append_sum_save_change", appendSumSaveChangeCall}});
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--memory") == 0)
    return measureLoad(std::strtoull(argv[2], nullptr, 10), argc == 4 && std::strcmp(argv[3], "xml") == 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
