// The technique "MA(CLOSE,20)" against the native simple moving average over
// the same 1,000,000 bars (goal: the interpreter within 10 times the
// native study). After the runs the ratio of the two is printed, from the
// best of twenty warm runs of each (a first run pays for fresh memory).
#include <chrono>
#include <cstdio>
#include <ctime>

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
    benchmark::DoNotOptimize(study.GetValues(0).ValueData());
  }
  state.SetItemsProcessed(state.iterations() * study_bench::kLongBars);
}
BENCHMARK(Native)->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best wall and thread CPU times of `runs` timed runs after one untimed
// warm-up. On a shared machine the CPU time is the steadier of the two: a
// longer run is more often interrupted, which the wall time counts.
struct Best {
  double wall = 0.0;
  double cpu = 0.0;
};
template <class F>
Best BestSeconds(F&& f, int runs) {
  f();
  Best best;
  for (int k = 0; k < runs; ++k) {
    const double cpu = ThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = ThreadSeconds() - cpu;
    if (k == 0 || wall < best.wall) best.wall = wall;
    if (k == 0 || used < best.cpu) best.cpu = used;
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
  const Best formula = BestSeconds([&] { benchmark::DoNotOptimize(manager.ComputeData(series)); }, 20);
  const Best native = BestSeconds([&] { study.SetStudyData(); }, 20);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf(
      "formula_vs_native (best of 20 warm runs): interpreter %.2f ms CPU / %.2f ms wall, native %.2f ms CPU / %.2f "
      "ms wall, ratio %.1f (CPU), %.1f (wall)\n",
      formula.cpu * 1e3, formula.wall * 1e3, native.cpu * 1e3, native.wall * 1e3, ratio(formula.cpu, native.cpu),
      ratio(formula.wall, native.wall));
  return 0;
}
