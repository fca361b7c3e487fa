// Ichimoku and the Keltner Channel over each of its three band widths.
#include "studies/indicators/study_ikh.h"
#include "studies/indicators/study_kc.h"
#include "study_bench.h"

namespace {

void Ichimoku(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyIKH>(nullptr, &s, 0, 9, 26, 52, 26, 26); }, 5);
}
STUDY_BENCH(Ichimoku);

// The built-in parameters: exponential middle line of the typical price,
// exponential average of the high-low range as the band.
void KeltnerRange(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyKC>(nullptr, &s, 0, 10, 2, 5, 1.0, 10, 0); }, 3);
}
STUDY_BENCH(KeltnerRange);

void KeltnerTrueRange(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyKC>(nullptr, &s, 0, 10, 2, 5, 1.0, 10, 1); }, 3);
}
STUDY_BENCH(KeltnerTrueRange);

void KeltnerDeviation(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyKC>(nullptr, &s, 0, 10, 0, 3, 2.0, 20, 2); }, 3);
}
STUDY_BENCH(KeltnerDeviation);

}  // namespace
