// Live quotes into a monitor page: 500 rows of 15 quote fields receive
// 5,000 updates a second for 5 seconds, paced as the quote watchers would
// deliver them, with the page's one-second timer. The grid draws nothing,
// so this measures the page's own work: shared-subscription look-up,
// throttling, formatting, marks and colours. Reports the share of the wall
// time the UI thread spent busy (its CPU time); the goal is under 10%.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "monitor_bench_support.h"
#include "settings/grid_color_set.h"

namespace {

constexpr int kRows = 500;
constexpr int kUpdatesPerSecond = 5000;
constexpr int kSeconds = 5;
constexpr auto kTick = std::chrono::milliseconds(5);
const std::vector<uint16_t> kFields = {133, 129, 130, 151, 152, 139, 140, 142, 144, 145, 146, 147, 148, 153, 161};

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_MonitorUpdates(benchmark::State& state) {
  for (auto _ : state) {
    cv_bench::NullMonitorGrid grid;
    cv_bench::AcceptingSource source;
    cv_bench::SilentHost host;
    CMonitorPage page(grid, source, host, nullptr, DefaultGridColorSet());
    page.SetInitialCounts(kRows, static_cast<int>(kFields.size()));
    page.SetColumnFields(kFields);
    page.InitGrid(1280, 23 + 20 * kRows);
    std::vector<std::string> keys;
    for (int r = 1; r <= kRows; ++r) keys.push_back(cv_bench::AddSymbolRow(page, grid, source, r, kFields));
    page.OnOnline();

    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(0, kRows - 1), field(0, static_cast<int>(kFields.size()) - 1),
        price(1, 99999);
    long updates = 0;
    char text[24];
    const auto start = std::chrono::steady_clock::now();
    auto nextTimer = start + std::chrono::seconds(1);
    const double cpu0 = ThreadCpuSeconds();
    for (auto tick = start; tick < start + std::chrono::seconds(kSeconds); tick += kTick) {
      std::this_thread::sleep_until(tick);
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const long due = static_cast<long>(elapsed * kUpdatesPerSecond);
      for (; updates < due; ++updates) {
        const int v = price(random);
        const uint16_t f = kFields[static_cast<size_t>(field(random))];
        if (f == 139 || f == 140)
          std::snprintf(text, sizeof text, "%+d.%02d", v % 7 - 3, v % 100);
        else
          std::snprintf(text, sizeof text, "%d.%03d", v / 1000, v % 1000);
        page.OnItemUpdate(0, 0, keys[static_cast<size_t>(row(random))], f, CMonitorPage::kLive, text);
      }
      if (std::chrono::steady_clock::now() >= nextTimer) {
        page.OnTimer();
        nextTimer += std::chrono::seconds(1);
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double busy = (ThreadCpuSeconds() - cpu0) / wall;
    state.SetIterationTime(wall);
    state.counters["ui_busy_pct"] = busy * 100;
    state.SetItemsProcessed(updates);
    std::printf("monitor_updates: %ld updates into %d x %zu cells in %.1f s, UI thread busy %.2f%% of the time\n",
                updates, kRows, kFields.size(), wall, busy * 100);
  }
}

}  // namespace

BENCHMARK(BM_MonitorUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
