// Live quotes into the grid: a shown 500-row, 20-column grid (offscreen)
// receives 2,000 cell updates a second for 10 seconds from a timer, as the
// quote watchers would deliver them. Reports the share of the wall time
// the UI thread spent busy (its CPU time), updates and repaints included.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "shell/ui/grid/grid_widget.h"
#include "ui_busy.h"

namespace {

constexpr int kRows = 500, kCols = 20;
constexpr int kUpdatesPerSecond = 2000;
constexpr int kTickMs = 5;
constexpr int kSeconds = 10;

void BM_GridUpdates(benchmark::State& state) {
  cv_bench::CBenchApplication app("grid_updates");
  for (auto _ : state) {
    CGridWidget grid(nullptr, kRows, kCols);
    CGridStyle standard;
    standard.hAlign = EGridHAlign::Right;
    grid.Core().SetStandardStyle(standard);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) grid.Core().SetValue(r, c, "100.00");
    grid.resize(1280, 800);
    grid.show();
    QCoreApplication::processEvents();

    std::mt19937 random(11);
    std::uniform_int_distribution<int> row(1, kRows), col(1, kCols), price(1, 99999);
    long updates = 0;
    QTimer tick;
    QElapsedTimer wall;
    cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, [&] {
      char text[16];
      const int v = price(random);
      std::snprintf(text, sizeof text, "%d.%02d", v / 100, v % 100);
      grid.Core().SetValue(row(random), col(random), text);
    });
    cv_bench::MeasureUiBusy(state, "grid_updates", "updates", kSeconds, wall, {{&tick, kTickMs}}, updates);
  }
}

}  // namespace

BENCHMARK(BM_GridUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
