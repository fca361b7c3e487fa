// The spread of "(A-B)*2+'C'" rebuilt over three legs of 100,000 hourly
// bars, as the chart's worker does once the legs' history is in. Each run
// starts from leg 0's own prices again. Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "charttools/spread_formula.h"
#include "charttools/spread_test_util.h"

namespace {

constexpr int kBars = 100000;

void BM_SpreadBuild(benchmark::State& state) {
  auto s0 = spreadtest::LegSeries(0, kBars);
  auto s1 = spreadtest::LegSeries(1, kBars);
  auto s2 = spreadtest::LegSeries(2, kBars);
  std::vector<CPriceBar> original;
  for (int i = 0; i < kBars; ++i) original.push_back(*s0->PeekBar(i));
  std::array<CPriceSeries*, 3> legs{s0.get(), s1.get(), s2.get()};
  CSpreadFormula formula;
  formula.SetFormula("(A-B)*2+'C'");
  formula.Check(formula.GetFormula());
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kBars; ++i) *s0->PeekBar(i) = original[static_cast<size_t>(i)];
    formula.ResetResult();
    state.ResumeTiming();
    if (formula.BuildHistory(legs.data(), 3) != CSpreadFormula::EBuild::kBuilt) state.SkipWithError("not built");
    benchmark::DoNotOptimize(s0->PeekBar(0)->GetClose());
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SpreadBuild)->Unit(benchmark::kMillisecond);

}  // namespace
