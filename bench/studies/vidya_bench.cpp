// The stochastic momentum index, Hull average, VIDYA, DMA, SR and CMO.
#include "studies/indicators/study_cmo.h"
#include "studies/indicators/study_dma.h"
#include "studies/indicators/study_hma.h"
#include "studies/indicators/study_smi.h"
#include "studies/indicators/study_sr.h"
#include "studies/indicators/study_vidya.h"
#include "study_bench.h"

namespace {

// Times full computations of six studies over the shared random-walk series. Each function hands
// RunStudy a lambda that builds the study once, before timing starts, and STUDY_BENCH registers it
// at 20,000 and 1,000,000 bars. A trailing 2 marks a study counted as two lines.
void SMI(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudySMI>(nullptr, &s, 0, 9, 3, 3, 6, 1); }, 2);
}
STUDY_BENCH(SMI);

void HMA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyHMA>(nullptr, &s, 0, 16); });
}
STUDY_BENCH(HMA);

void VIDYA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyVIDYA>(nullptr, &s, 0, 9, 5); });
}
STUDY_BENCH(VIDYA);

void DMA(benchmark::State& state) {
  // With two lines, an iteration over 20,000 bars adds 40,000 to line_bars_per_second but still
  // 20,000 to the items processed.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyDMA>(nullptr, &s, 0, 10, 60, 10); }, 2);
}
STUDY_BENCH(DMA);

void SR(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudySR>(nullptr, &s, 0); }, 2);
}
STUDY_BENCH(SR);

void CMO(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyCMO>(nullptr, &s, 0, 20); });
}
STUDY_BENCH(CMO);

}  // namespace
