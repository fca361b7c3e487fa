// Ease of Movement, Volatility, Volume ROC, the accumulation studies, the
// Oscillator, the Pivot Point System and Center Rate.
#include "studies/indicators/study_ad.h"
#include "studies/indicators/study_cdp.h"
#include "studies/indicators/study_cr.h"
#include "studies/indicators/study_emv.h"
#include "studies/indicators/study_osc.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_vroc.h"
#include "studies/indicators/study_wad.h"
#include "study_bench.h"

namespace {

// Every study here is built by a captureless lambda that RunStudy calls with a series, so the
// parameters of a row are exactly the literals in its factory. The studies get a null chart, which
// means they are computed without a view. Except for the pivot points, none passes a line count.
void EMV(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyEMV>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(EMV);

void Volatility(benchmark::State& state) {
  study_bench::RunStudy(state,
                        [](CPriceSeries& s) { return std::make_unique<CStudyVolatility>(nullptr, &s, 0, 10, 10); });
}
STUDY_BENCH(Volatility);

void VolumeROC(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyVRC>(nullptr, &s, 0, 12, 0, 0); });
}
STUDY_BENCH(VolumeROC);

void VolumeROCSmoothed(benchmark::State& state) {
  // Differs from VolumeROC only in the last argument, 1 instead of 0, so the gap between the two
  // rows is the cost of the smoothing. Keep the period of 12 equal in both, or the rows no longer
  // compare.
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyVRC>(nullptr, &s, 0, 12, 0, 1); });
}
STUDY_BENCH(VolumeROCSmoothed);

void WAD(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyWAD>(nullptr, &s, 0); });
}
STUDY_BENCH(WAD);

void OSC(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyOSC>(nullptr, &s, 0, 10); });
}
STUDY_BENCH(OSC);

void AD(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyAD>(nullptr, &s, 0); });
}
STUDY_BENCH(AD);

void CDP(benchmark::State& state) {
  // No period is passed, yet the row counts ten lines, the most in this group.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyCDP>(nullptr, &s, 0); }, 10);
}
STUDY_BENCH(CDP);

void CR(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyCR>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(CR);

}  // namespace
