// Each sample technique computed whole over 5,000 and 20,000 daily bars
// (goal: under 200 ms at 5,000 bars for the heaviest, CV6_QSDD).
#include "formula_bench.h"
#include "studies/study_bench.h"

namespace {

// Times one sample technique, chosen by index, over a whole series. The manager and the series are
// set up once outside the loop, so an iteration pays for the computation alone, and a failed one
// ends the run as an error.
void Compute(benchmark::State& state, int sample) {
  formula_bench::SampleRun run(sample);
  CTechManager& manager = *run.manager;
  const CTechnique& t = *run.technique;
  CPriceSeries& series = study_bench::Series(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.ComputeData(series));
    if (!manager.IsSuccess()) state.SkipWithError("the computation failed");
  }
  // Items are bars, which makes the rates at 5,000 and 20,000 bars directly comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel(t.m_strName);
}

}  // namespace

// The number picks the sample; the name beside it only labels the run, so the two must be kept in
// step by hand.
BENCHMARK_CAPTURE(Compute, CV1_MA, 0)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compute, CV2_KDJ, 1)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compute, CV3_OBV, 2)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compute, CV4_RSI, 3)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compute, CV5_BOLL, 4)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compute, CV6_QSDD, 5)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
