// One worksheet call after another through the headless host into the real add-in: VXTable_IsTable on a stored
// table's handle, which is the envelope's and the store's cost with almost no work of its own. The counter gives
// calls per second (target: above 50,000).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/xlhost/AddinHost.h"

namespace fs = std::filesystem;
using xlhost::Caller;
using xlhost::Value;

namespace {

// The add-in loaded once under a temporary home and registry, removed when the run ends.
struct Loaded {
  fs::path home;
  xlhost::AddinHost host;
  Value handle;

  Loaded() {
    char pattern[] = "/tmp/xlgrid-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    home = pattern;
    fs::create_directories(home / "registry");
    xlhost::LoadOptions options{{{"HOME", home.string()},
                                 {"XDG_CONFIG_HOME", (home / ".config").string()},
                                 {"XDG_DATA_HOME", (home / ".local/share").string()},
                                 {"VX_REGISTRY_DIR", (home / "registry").string()}}};
    if (!host.load(XLGRID_ADDIN, options)) throw std::runtime_error(host.loadError());
    host.put("Data", "A1", {{"Key", "Value"}, {"a", 1}, {"b", 2}});
    handle = host.call("VXTable_Create", {"Bench", host.cell("Data", "A1")}, Caller::cell("Calc", "A1"));
  }
  ~Loaded() {
    host.unload();
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
};

Loaded& loaded() {
  static Loaded instance;
  return instance;
}

void IsTable(benchmark::State& state) {
  Loaded& l = loaded();
  Caller const caller = Caller::cell("Calc", "B1");
  Value const handle = l.handle;
  for (auto _ : state) benchmark::DoNotOptimize(l.host.call("VXTable_IsTable", {handle}, caller));
  state.counters["calls_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(IsTable);

}  // namespace

BENCHMARK_MAIN();
