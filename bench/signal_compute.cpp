// A whole computation of each trade-signal system over 1,000,000 one-minute
// bars: the breakout system with both windows 20,000 bars long, and the
// swing system with its defaults and with a 1,000-bar simple average.
// Goal: under 200 ms each.
#include <benchmark/benchmark.h>

#include <memory>

#include "chart_bench_bars.h"
#include "charttools/f1_trader_system.h"
#include "charttools/swing_trader_system.h"

namespace {

constexpr int kBars = 1000000;

CPriceSeries& Bars() {
  static const std::unique_ptr<CPriceSeries> series = MakeMinuteBars(kBars);
  return *series;
}

void BM_F1Compute(benchmark::State& state) {
  CF1TraderSystem system;
  system.m_buyPeriod = system.m_sellPeriod = 20000;
  system.Attach(&Bars(), nullptr);
  for (auto _ : state) {
    system.Compute();
    benchmark::DoNotOptimize(system.GetSignals().data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_F1Compute)->Unit(benchmark::kMillisecond);

void BM_SwingCompute(benchmark::State& state) {
  CSwingTraderSystem system;
  system.m_maPeriod = static_cast<int32_t>(state.range(0));
  system.Attach(&Bars(), nullptr);
  for (auto _ : state) {
    system.Compute();
    benchmark::DoNotOptimize(system.GetSignals().data());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SwingCompute)->Arg(3)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
