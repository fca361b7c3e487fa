// Sorting a monitor page of 9,999 rows and 12 columns by its last-trade
// column, each sort the other way round from the last, through the shared
// grid's row sort and the page's index rebuild. The time column is the ms
// of one sort; the goal is under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "monitor_bench_support.h"
#include "settings/grid_color_set.h"
#include "shell/grid/grid_core.h"

namespace {

constexpr int kRows = 9999;
const std::vector<uint16_t> kFields = {142, 161, 133, 129, 130, 154, 144, 145, 153, 147, 148, 139};

// A grid that keeps its cells (the sort reads and moves them).
class CellGrid : public cv_bench::NullMonitorGrid {
 public:
  CGridCore cells;
  int GetRowCount() const override { return cells.RowCount(); }
  int GetColCount() const override { return cells.ColCount(); }
  void SetRowCount(int n) override { cells.SetRowCount(n); }
  void SetColCount(int n) override { cells.SetColCount(n); }
  std::string GetValue(int row, int col) const override { return cells.Value(row, col); }
  void SetValue(int row, int col, const std::string& text) override { cells.SetValue(row, col, text); }
  std::vector<int> SortRows(const std::vector<CGridSortKey>& keys, const GridSortKeyFn& keyFn) override {
    return cells.SortRows(keys, keyFn);
  }
};

void BM_MonitorSort(benchmark::State& state) {
  CellGrid grid;
  cv_bench::AcceptingSource source;
  cv_bench::SilentHost host;
  CMonitorPage page(grid, source, host, nullptr, DefaultGridColorSet());
  page.SetInitialCounts(kRows, static_cast<int>(kFields.size()));
  page.SetColumnFields(kFields);
  page.InitGrid(1280, 23 + 20 * kRows);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> price(1, 999999);
  char text[24];
  for (int r = 1; r <= kRows; ++r) {
    const std::string key = cv_bench::AddSymbolRow(page, grid, source, r, kFields);
    const int v = price(random);
    std::snprintf(text, sizeof text, "%d.%03d", v / 1000, v % 1000);
    page.OnItemUpdate(0, 0, key, 133, CMonitorPage::kLoad, text);
  }
  int order = 0;
  for (auto _ : state) {
    page.SortByColumn(3, order);
    order = 1 - order;
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MonitorSort)->Unit(benchmark::kMillisecond);

}  // namespace
