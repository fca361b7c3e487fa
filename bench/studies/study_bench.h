// What the study benchmarks share: a random-walk series made once per size,
// and the loop that times a study's full computation over it.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include "history/series/price_series.h"
#include "studies/framework/study.h"

namespace study_bench {

inline constexpr int64_t kChartBars = 20000;
inline constexpr int64_t kLongBars = 1000000;

// Daily bars of a random walk with volume, turnover and open interest,
// made once per size and kept for the run.
inline CPriceSeries& Series(int64_t bars) {
  static std::map<int64_t, std::unique_ptr<CPriceSeries>> made;
  auto& slot = made[bars];
  if (!slot) {
    slot = std::make_unique<CPriceSeries>();
    slot->SetPeriod(CBarPeriod(kPeriodDaily));
    // A symbol that trades volume, turnover and open interest: the studies
    // of those fields compute.
    slot->SetSymbolFlags(1, 1, 1);
    CTimeKey key(1900, 1, 2, 0, 0, 0);
    uint64_t state = 88172645463325252ull;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    double close = 100.0;
    for (int64_t i = 0; i < bars; ++i) {
      const double open = close;
      close = std::fmax(1.0, open + (next() - 0.5) * 2.0);
      const double high = std::fmax(open, close) + next();
      const double low = std::fmin(open, close) - next();
      const double volume = 1000.0 + std::floor(next() * 9000.0);
      auto bar = std::make_unique<CPriceBar>(key, open, close, high, low, volume, volume * close, 0.0);
      bar->SetInterest(50000.0 + std::floor(next() * 1000.0));
      slot->AddBar(std::move(bar));
      key.AddSeconds(60);
    }
  }
  return *slot;
}

// Times SetStudyData of the study `make` builds over the series of
// state.range(0) bars; `lines` is how many lines one computation yields, so
// the per-line rate is reported too ("lines_per_second" counts bars).
template <class Make>
void RunStudy(benchmark::State& state, Make make, int lines = 1) {
  CPriceSeries& series = Series(state.range(0));
  std::unique_ptr<CStudy> study = make(series);
  for (auto _ : state) {
    study->SetStudyData();
    benchmark::DoNotOptimize(study->GetValues(0).ValueData());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["line_bars_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0) * lines), benchmark::Counter::kIsRate);
}

}  // namespace study_bench

// Each study over the two sizes.
#define STUDY_BENCH(fn) \
  BENCHMARK(fn)->Arg(study_bench::kChartBars)->Arg(study_bench::kLongBars)->Unit(benchmark::kMillisecond)
