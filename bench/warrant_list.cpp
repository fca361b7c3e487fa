// A warrant page given 9,998 warrants (calls and puts, half each): the list
// load with the page's call filter, then a change to "Show All". Prints the
// milliseconds of each; the goal is under 200 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "monitor_bench_support.h"
#include "settings/grid_color_set.h"

namespace {

// The warrant groups and code list are built once, then each iteration sets up a new page and
// times two steps on it. The filter change works on the page the load has just filled, so their
// order matters. Only the sum of the two steps is reported as the iteration's time.
constexpr int kWarrants = 9998;

void BM_WarrantList(benchmark::State& state) {
  WarrantGroups groups;
  std::deque<std::string> codes;
  for (int i = 0; i < kWarrants; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%05d", 10000 + i);
    // Even indexes are calls and odd ones puts: 10000 is a call, 10001 a put, with 4,999 in each
    // group.
    groups[i % 2 ? kGroupWarrantsPut : kGroupWarrantsCall].push_back(code);
    codes.push_back(code);
  }
  for (auto _ : state) {
    cv_bench::NullMonitorGrid grid;
    cv_bench::AcceptingSource source;
    cv_bench::SilentHost host;
    CMonitorPage page(grid, source, host, nullptr, DefaultGridColorSet());
    page.SetInitialCounts(30, 12);
    page.SetColumnFields({142, 161, 133, 129, 130, 154, 144, 145, 213, 147, 148, 139});
    page.SetFilterSettings();
    page.InitGrid(1280, 23 + 20 * 30);
    page.SetWarrantGroups(groups);
    // A new copy for each iteration keeps changes to the list out of the next one, and copying
    // before t0 keeps it untimed.
    std::deque<std::string> list = codes;

    const auto t0 = std::chrono::steady_clock::now();
    page.LoadSymbolList(list);
    const auto t1 = std::chrono::steady_clock::now();
    page.OnWarrantFilterCommand(kFirstWarrantFilterCommand);  // Show All
    const auto t2 = std::chrono::steady_clock::now();

    const double load = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double filter = std::chrono::duration<double, std::milli>(t2 - t1).count();
    // The library expects seconds: 120 ms and 30 ms give 0.15.
    state.SetIterationTime((load + filter) / 1000);
    state.counters["load_ms"] = load;
    state.counters["filter_ms"] = filter;
    state.SetItemsProcessed(kWarrants);
    std::printf("warrant_list: %d warrants loaded in %.1f ms (%d rows shown), Show All in %.1f ms (%d rows)\n",
                kWarrants, load, kWarrants / 2, filter, grid.rows);
  }
}

}  // namespace

// Manual time leaves page setup and teardown out of the result.
BENCHMARK(BM_WarrantList)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
