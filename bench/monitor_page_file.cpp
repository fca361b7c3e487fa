// A full monitor page through its record: 9,999 rows of 20 quote fields,
// each row with a symbol and limits, and 20 event definitions, stored into
// an archive and loaded into a new page that sets itself up from it. Prints
// the milliseconds of one store and load; the goal is under 200 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "monitor_bench_support.h"
#include "pages/monitor/monitor_page_file.h"
#include "settings/grid_color_set.h"

namespace {

// Times a page's whole save and reopen path in memory. One page is filled from a hand-built record
// before the timing; each pass stores it, writes the record to an archive, reads it back and sets
// up a second page on its own grid. Both pages share the source and the host.
constexpr int kRows = 9999;
const std::vector<uint16_t> kFields = {133, 129, 130, 151, 152, 139, 140, 142, 144, 145,
                                       146, 147, 148, 153, 161, 154, 155, 190, 162, 163};

void BM_MonitorPageFile(benchmark::State& state) {
  cv_bench::NullMonitorGrid grid;
  cv_bench::AcceptingSource source;
  cv_bench::SilentHost host;
  CMonitorPage page(grid, source, host, nullptr, DefaultGridColorSet());
  // One entry more than there are rows makes the index equal the row number; entry 0 stays empty.
  std::vector<std::string> symbols(kRows + 1);
  for (int r = 1; r <= kRows; ++r) {
    char code[16];
    std::snprintf(code, sizeof code, "%05d", r);
    symbols[static_cast<size_t>(r)] = code;
  }
  CMonitorPageRecord made;
  made.columnFields = kFields;
  made.columnTitles.assign(kFields.size(), "Title");
  made.rowSymbols = symbols;
  made.highLimits.assign(kRows + 1, 1.0e8f);
  made.lowLimits.assign(kRows + 1, 0.0f);
  made.limitValues.assign(kRows + 1, 0.0f);
  made.rowReserved.assign(kRows + 1, 0);
  made.rowCount = kRows;
  made.columnCount = static_cast<int32_t>(kFields.size());
  made.savedColumnWidths.assign(kFields.size() + 1, 60);
  made.savedRowHeights.assign(kRows + 1, 20);
  made.colors = DefaultGridColorSet();
  page.LoadRecord(made);
  page.InitGrid(1280, 800);
  std::vector<CTrackerEvent> events;
  // The second argument depends on the first: i = 8 gives 1 and 8 % 4 = 0, while i = 9 gives 2 and
  // 3.0 + 9 = 12.
  for (int i = 0; i < 20; ++i) events.emplace_back(i % 7, i % 7 < 2 ? i % 4 : 3.0 + i, i % 28, "Event name", "Label");

  double totalMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CMonitorPageRecord stored;
    page.StoreRecord(stored);
    // The page was loaded without events, so they are added to the record after the store and
    // before the write.
    stored.hasTracker = true;
    stored.events = events;
    CArchive out;
    WriteMonitorPageRecord(out, stored);

    CArchive in(out.TakeBuffer());
    CMonitorPageRecord read;
    read.colors = page.Colors();
    ReadMonitorPageRecord(in, read);
    // A new grid for each pass keeps the last pass's counts out of the set-up.
    cv_bench::NullMonitorGrid readGrid;
    CMonitorPage loaded(readGrid, source, host, nullptr, DefaultGridColorSet());
    loaded.LoadRecord(read);
    loaded.InitGrid(1280, 800);
    loaded.ApplySavedSizes();
    benchmark::DoNotOptimize(loaded.GetRowCount());
    // This clock stops before the pass's pages, records and archives are destroyed; the library's
    // own time includes that.
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  // The library may call this function several times while it settles the iteration count, so the
  // line can appear more than once.
  std::printf("monitor_page_file: %.1f ms per store and load of %d rows x %zu columns + %zu events (goal < 200 ms)\n",
              totalMs / static_cast<double>(state.iterations()), kRows, kFields.size(), events.size());
}
BENCHMARK(BM_MonitorPageFile)->Unit(benchmark::kMillisecond);

}  // namespace
