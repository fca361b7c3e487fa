// Directional movement, SAR, RSI, the stochastics and %BB.
#include "studies/indicators/study_bolb.h"
#include "studies/indicators/study_dmi.h"
#include "studies/indicators/study_par.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sto.h"
#include "study_bench.h"

namespace {

// The index alone (signal method 3 draws no signal), then with each signal.
void RSI(benchmark::State& state) {
  // No line count is passed, as only the index is measured. The period of 14 and the signal period
  // of 6 match the two rows below, so the last argument alone sets the three apart.
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyRSI>(nullptr, &s, 0, 14, 6, 3); });
}
STUDY_BENCH(RSI);

void RSIWithSMASignal(benchmark::State& state) {
  // Signal method 0 adds a signal line to the index, so two lines are counted.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyRSI>(nullptr, &s, 0, 14, 6, 0); }, 2);
}
STUDY_BENCH(RSIWithSMASignal);

void RSIWithWMASignal(benchmark::State& state) {
  // As above with signal method 2. Set against the SMA row, the difference is the cost of the
  // signal's average.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyRSI>(nullptr, &s, 0, 14, 6, 2); }, 2);
}
STUDY_BENCH(RSIWithWMASignal);

void FastStochastics(benchmark::State& state) {
  // The three stochastics rows pass the same 14, 3, 3, 0 and count three lines each, so they
  // differ only by class. Change the parameters in all three together.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyFSTO>(nullptr, &s, 0, 14, 3, 3, 0); }, 3);
}
STUDY_BENCH(FastStochastics);

void SlowStochastics(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudySTO>(nullptr, &s, 0, 14, 3, 3, 0); }, 3);
}
STUDY_BENCH(SlowStochastics);

void SlowStochastics2(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudySTO2>(nullptr, &s, 0, 14, 3, 3, 0); }, 3);
}
STUDY_BENCH(SlowStochastics2);

void DMI(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyDMI>(nullptr, &s, 0, 14, 14); }, 3);
}
STUDY_BENCH(DMI);

void ParabolicSAR(benchmark::State& state) {
  study_bench::RunStudy(state,
                        [](CPriceSeries& s) { return std::make_unique<CStudyPAR>(nullptr, &s, 0, 1, 0.02, 0.2); });
}
STUDY_BENCH(ParabolicSAR);

void PercentBB(benchmark::State& state) {
  // A period of 20 and a width of 2.0, with no line count passed.
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyBOLB>(nullptr, &s, 0, 20, 2.0); });
}
STUDY_BENCH(PercentBB);

}  // namespace
