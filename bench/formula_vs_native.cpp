// The technique "MA(CLOSE,20)" against the native simple moving average over
// the same 1,000,000 bars (goal: the interpreter within 10 times the
// native study). After the runs the ratio of the two is printed, from the
// best of several warm runs of each (a first run pays for fresh memory).
#include <chrono>
#include <cstdio>

#include "formula_bench.h"
#include "studies/indicators/study_sma.h"
#include "studies/study_bench.h"

namespace {

CTechnique& Technique() {
  static CTechnique t("MA20", "X:MA(CLOSE,20);", "", "");
  return t;
}

void Interpreter(benchmark::State& state) {
  CTechManager manager(&Technique(), &formula_bench::Library());
  CPriceSeries& series = study_bench::Series(study_bench::kLongBars);
  for (auto _ : state) benchmark::DoNotOptimize(manager.ComputeData(series));
  state.SetItemsProcessed(state.iterations() * study_bench::kLongBars);
}
BENCHMARK(Interpreter)->Unit(benchmark::kMillisecond);

void Native(benchmark::State& state) {
  CPriceSeries& series = study_bench::Series(study_bench::kLongBars);
  CStudySMA study(nullptr, &series, 0, 20, 0, 0, 0, 0, kLineMaskGroup);
  for (auto _ : state) {
    study.SetStudyData();
    benchmark::DoNotOptimize(study.GetValues(0).data());
  }
  state.SetItemsProcessed(state.iterations() * study_bench::kLongBars);
}
BENCHMARK(Native)->Unit(benchmark::kMillisecond);

// The best of `runs` timed runs after one untimed warm-up.
template <class F>
double BestSeconds(F&& f, int runs) {
  f();
  double best = 0.0;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (k == 0 || s < best) best = s;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CPriceSeries& series = study_bench::Series(study_bench::kLongBars);
  CTechManager manager(&Technique(), &formula_bench::Library());
  CStudySMA study(nullptr, &series, 0, 20, 0, 0, 0, 0, kLineMaskGroup);
  const double formula = BestSeconds([&] { benchmark::DoNotOptimize(manager.ComputeData(series)); }, 20);
  const double native = BestSeconds([&] { study.SetStudyData(); }, 20);
  std::printf("formula_vs_native: interpreter %.2f ms, native %.2f ms (best of 20 warm runs), ratio %.1f\n",
              formula * 1e3, native * 1e3, native > 0 ? formula / native : 0.0);
  return 0;
}
