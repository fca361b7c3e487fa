// A live step of each sample technique on a 5,000-bar series: the newest bar
// replaced and recomputed (goal: under 2 µs a formula).
#include "formula_bench.h"
#include "studies/study_bench.h"

namespace {

void UpdateLast(benchmark::State& state, int sample) {
  formula_bench::SampleRun run(sample);
  CTechManager& manager = *run.manager;
  const CTechnique& t = *run.technique;
  CPriceSeries& series = study_bench::Series(5000);
  manager.ComputeData(series);
  CPriceBar bar = *series.PeekBar(series.GetBarCount() - 1);
  double step = 0.01;
  for (auto _ : state) {
    bar.SetClose(bar.GetClose() + step);
    step = -step;
    if (!manager.UpdateLast(bar, false)) state.SkipWithError("the live step failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(t.m_strName);
}

}  // namespace

BENCHMARK_CAPTURE(UpdateLast, CV1_MA, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpdateLast, CV2_KDJ, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpdateLast, CV3_OBV, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpdateLast, CV4_RSI, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpdateLast, CV5_BOLL, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UpdateLast, CV6_QSDD, 5)->Unit(benchmark::kMicrosecond);
