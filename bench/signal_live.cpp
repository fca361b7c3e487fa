// One live step of the breakout system with both windows 20,000 bars long
// over 100,000 one-minute bars: a tick of the forming bar (UpdateLast) and
// the next bar (Refresh, then the bar enters the series). Goal: under 20 µs.
#include <benchmark/benchmark.h>

#include <memory>

#include "chart_bench_bars.h"
#include "charttools/f1_trader_system.h"

namespace {

constexpr int kBars = 100000;
constexpr int kNewBarsPerLoad = 50000;

struct Live {
  Live() : series(MakeMinuteBars(kBars)) {
    system.m_buyPeriod = system.m_sellPeriod = 20000;
    system.Attach(series.get(), nullptr);
    system.Compute();
  }
  std::unique_ptr<CPriceSeries> series;
  CF1TraderSystem system;
  int added = 0;
};

void BM_F1LiveStep(benchmark::State& state) {
  auto live = std::make_unique<Live>();
  int64_t steps = 0;
  for (auto _ : state) {
    if (live->added == kNewBarsPerLoad) {
      state.PauseTiming();
      live = std::make_unique<Live>();
      state.ResumeTiming();
    }
    CPriceSeries& series = *live->series;
    CPriceBar& newest = *series.PeekBar(series.GetBarCount() - 1);
    // A tick that swings the forming bar across its neighbours' range.
    newest.SetClose(100 + (steps % 7 - 3) * 40.0);
    live->system.UpdateLast();
    CTimeKey key = newest.GetTime();
    key.AddSeconds(60);
    const double close = 100 + (steps % 41) * 0.1;
    auto next = std::make_unique<CPriceBar>(key, close, close, close + 1, close - 1, 1000, 0, 0);
    live->system.Refresh(series.GetBarCount(), next.get(), "BENCH");
    series.AddBar(std::move(next));
    ++live->added;
    ++steps;
  }
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_F1LiveStep)->Unit(benchmark::kMicrosecond);

}  // namespace
