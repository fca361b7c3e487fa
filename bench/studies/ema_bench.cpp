// The weighted, exponential and triple exponential averages, TRIX, the
// channel studies, the MACD histogram and the volume adjusted average.
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_macdhist.h"
#include "studies/indicators/study_tema.h"
#include "studies/indicators/study_trix.h"
#include "studies/indicators/study_vama.h"
#include "studies/indicators/study_wma.h"
#include "study_bench.h"

namespace {

// Measures one study per function: a factory receives the series by reference and returns a new
// study over it, with a null chart and fixed parameters. RunStudy takes the factory and, where
// several lines are counted, their number as its last argument. That number stands apart from the
// constructor's arguments, so the two must be kept in step by hand.
void WMA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudyWMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup);
  });
}
STUDY_BENCH(WMA);

void EMA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudyEMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup);
  });
}
STUDY_BENCH(EMA);

void EMAFiveLines(benchmark::State& state) {
  // Same class as EMA, but with five periods, 9 to 100, and kLineMaskAll in place of
  // kLineMaskGroup with one period of 20 and four zeros. The count of 5 belongs to this mask.
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) { return std::make_unique<CStudyEMA>(nullptr, &s, 0, 9, 18, 27, 50, 100, kLineMaskAll); }, 5);
}
STUDY_BENCH(EMAFiveLines);

void TEMA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyTEMA>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(TEMA);

void TRIX(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyTRIX>(nullptr, &s, 0, 12, 9); }, 2);
}
STUDY_BENCH(TRIX);

void CCI(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyCCI>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(CCI);

void PCI(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyPCI>(nullptr, &s, 0, 10); }, 2);
}
STUDY_BENCH(PCI);

void HLC(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyHLC>(nullptr, &s, 0, 12); });
}
STUDY_BENCH(HLC);

void MACDH(benchmark::State& state) {
  study_bench::RunStudy(state,
                        [](CPriceSeries& s) { return std::make_unique<CStudyMACDH>(nullptr, &s, 0, 12, 26, 9); });
}
STUDY_BENCH(MACDH);

void VAMA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    // Set on the series before the study is built over it. Only the first of the three flags is on
    // here.
    s.SetSymbolFlags(1, 0, 0);
    return std::make_unique<CStudyVAMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup);
  });
}
STUDY_BENCH(VAMA);

}  // namespace
