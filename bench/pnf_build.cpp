// Point-and-figure columns and renko bricks of a 100,000-bar daily series
// wandering around 100: each run is one whole build, as the view makes after
// new data, with the view's position map filled at its end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "chart/chart_pnf.h"
#include "chart/chart_view.h"
#include "history/series/price_series.h"

namespace {

constexpr int32_t kBars = 100000;

// A random walk of closes in steps of 0.05 to 0.5 (a fixed generator, so
// every run builds the same columns).
std::unique_ptr<CPriceSeries> MakeWalk() {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  CTimeKey day(1900, 1, 1);
  uint32_t seed = 12345;
  double price = 100;
  for (int32_t i = 0; i < kBars; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double step = 0.05 * static_cast<double>(1 + (seed >> 16) % 10);
    price += (seed & 0x8000u) ? step : -step;
    if (price < 10) price = 10 + step;
    series->AddBar(std::make_unique<CPriceBar>(day, price, price, price + 0.2, price - 0.2, 0.0, 0.0, 0.0, 0.0, 0.0));
    day.AddDay();
  }
  return series;
}

struct BenchView {
  CCorvantiViewChart view;
  CPriceSeries* series[3] = {nullptr, nullptr, nullptr};
  BenchView() {
    view.SetSeries(0, MakeWalk());
    view.AddPaneSeries(0, 0);
    series[0] = view.GetSeries(0);
  }
};

void BM_PointFigureColumns(benchmark::State& state) {
  BenchView b;
  if (b.series[0]->GetBarCount() != kBars) state.SkipWithError("the walk lost bars");
  CChartPointFigure figure(&b.view, b.series, &b.view.GetPaneStudies(0), 0.5, 3);
  for (auto _ : state) {
    figure.BuildColumns(0.5, 3, 3);
    benchmark::DoNotOptimize(figure.GetColumnCount());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
  state.counters["columns"] = figure.GetColumnCount();
}

void BM_RenkoBricks(benchmark::State& state) {
  BenchView b;
  if (b.series[0]->GetBarCount() != kBars) state.SkipWithError("the walk lost bars");
  b.view.SetBrickSize(0.5);
  CChartRenco renko(&b.view, b.series, &b.view.GetPaneStudies(0));
  for (auto _ : state) {
    renko.BuildBricks();
    benchmark::DoNotOptimize(renko.GetBrickCount());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
  state.counters["bricks"] = renko.GetBrickCount();
}

BENCHMARK(BM_PointFigureColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenkoBricks)->Unit(benchmark::kMillisecond);

}  // namespace
