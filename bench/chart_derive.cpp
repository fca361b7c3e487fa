// A chart of 1.2 million base bars turned into its derived period: one-minute
// bars into 5-minute-multiple X minutes, 15-minute bars into Fully 60
// Minutes, and single ticks into a tick period. Each run rebuilds the base
// series outside the timing; the merge, the per-bar amounts and the time axis
// are measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "chart/chart_calendar.h"
#include "chart/chart_view.h"
#include "history/series/price_series.h"

namespace {

constexpr int64_t kBaseBars = 1200000;

class NoCalendar : public CChartCalendar {
 public:
  bool GetDayStart(uint32_t, std::string_view, int32_t& seconds) const override {
    seconds = 0;
    return false;
  }
  int IsSameTradingDay(std::string_view, const CTimeKey&, const CTimeKey&) const override { return -1; }
  bool IsInSession(uint32_t, std::string_view, const CTimeKey&) const override { return true; }
};

// Bars of `stepSeconds` inside 09:30-12:00 and 13:00-16:00 of consecutive
// days, with growing running totals.
std::unique_ptr<CPriceSeries> MakeBase(int32_t type, int64_t stepSeconds) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(type));
  series->SetSymbolFlags(1, 1, 0);
  int64_t day = 0;
  int64_t second = 9 * 3600 + 30 * 60;
  int64_t base = 0;
  if (!CTimeKey(2000, 1, 3, 0, 0, 0).ToCivilSeconds(base)) return series;
  double cum = 0;
  for (int64_t i = 0; i < kBaseBars; ++i) {
    second += stepSeconds;
    if (second > 12 * 3600 && second <= 13 * 3600) second = 13 * 3600 + stepSeconds;
    if (second > 16 * 3600) {
      ++day;
      second = 9 * 3600 + 30 * 60 + stepSeconds;
      cum = 0;
    }
    const CTimeKey key = CTimeKey::FromCivilSeconds(base + day * 86400 + second);
    const double price = 100.0 + static_cast<double>(i % 97) * 0.1;
    cum += 10;
    series->AddBar(std::make_unique<CPriceBar>(key, price, price + 0.05, price + 0.2, price - 0.2, cum, cum * 100, 10.0,
                                               1000.0, 0.0));
  }
  return series;
}

void RunDerive(benchmark::State& state, int32_t baseType, int64_t stepSeconds, const CBarPeriod& period) {
  NoCalendar calendar;
  double totalMs = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CCorvantiViewChart view;
    view.SetCalendar(&calendar);
    view.SetSessions({{CTimeKey(0, 0, 0, 9, 30, 0), CTimeKey(0, 0, 0, 12, 0, 0)},
                      {CTimeKey(0, 0, 0, 13, 0, 0), CTimeKey(0, 0, 0, 16, 0, 0)}});
    view.SetBarPeriod(period);
    view.SetSeries(0, MakeBase(baseType, stepSeconds));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    view.BuildPeriodBars(0, 1);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(view.GetTimeAxis().size());
    totalMs += std::chrono::duration<double, std::milli>(end - start).count();
    ++runs;
    state.PauseTiming();
    view.SetSeries(0, nullptr);  // freeing 1.2M bars is not part of the merge
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBaseBars);
  if (runs > 0) {
    state.counters["ms"] = totalMs / runs;
    std::printf("chart_derive %s: %.1f ms per 1.2M base bars\n", period.Format().c_str(), totalMs / runs);
  }
}

void BM_XMinutesFromMinutes(benchmark::State& state) {
  RunDerive(state, kPeriod1Minute, 60, CBarPeriod(kPeriodXMinutes, 10));
}
void BM_Fully60FromQuarterHours(benchmark::State& state) {
  RunDerive(state, kPeriod15Minutes, 900, CBarPeriod(kPeriodFully60Minutes));
}
void BM_TickPeriodFromTicks(benchmark::State& state) {
  RunDerive(state, kPeriodPerTick, 3, CBarPeriod(kPeriodTickPeriod, 20));
}

BENCHMARK(BM_XMinutesFromMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fully60FromQuarterHours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TickPeriodFromTicks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
