// The grid's row sort: 20,000 rows by a column of prices as text, with the
// automatic type (the column is found to be digit strings and compared as
// numbers). Two random columns are sorted in turn so every sort starts from
// an unsorted column.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "shell/grid/grid_core.h"

namespace {

constexpr int kRows = 20000;

void FillPrices(CGridCore& grid) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> cents(1, 2000000);
  char text[32];
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= 2; ++c) {
      const int v = cents(random);
      std::snprintf(text, sizeof text, "%d.%02d", v / 100, v % 100);
      grid.SetValue(r, c, text);
    }
  for (int r = 1; r <= kRows; ++r) grid.SetValue(r, 3, "SYMBOL " + std::to_string(r));
}

void BM_GridSortNumericText(benchmark::State& state) {
  CGridCore grid(kRows, 6);
  FillPrices(grid);
  int turn = 0;
  for (auto _ : state) {
    CGridSortKey key;
    key.column = 1 + (turn++ % 2);
    key.type = EGridSortType::Auto;
    benchmark::DoNotOptimize(grid.SortRows({key}));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_GridSortNumericText)->Unit(benchmark::kMillisecond);
