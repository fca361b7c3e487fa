// Bollinger Bands, Williams %R, AR/BR, Psychology and the price oscillator.
#include "studies/indicators/study_arbr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_posc.h"
#include "studies/indicators/study_psy.h"
#include "studies/indicators/study_wms.h"
#include "study_bench.h"

namespace {

void BollingerSimple(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) { return std::make_unique<CStudyBOLL>(nullptr, &s, 0, 20, CStudyBOLL::kSimple, 2.0, 0, 3); },
      3);
}
STUDY_BENCH(BollingerSimple);

void BollingerWeighted(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        return std::make_unique<CStudyBOLL>(nullptr, &s, 0, 20, CStudyBOLL::kWeighted, 2.0, 0, 3);
      },
      3);
}
STUDY_BENCH(BollingerWeighted);

void BollingerExponential(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        return std::make_unique<CStudyBOLL>(nullptr, &s, 0, 20, CStudyBOLL::kExponential, 2.0, 0, 3);
      },
      3);
}
STUDY_BENCH(BollingerExponential);

// The 0 after the period of 14 belongs to the study, while the 2 outside the lambda goes to
// RunStudy.
void WilliamsR(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyWMS>(nullptr, &s, 0, 14, 0); }, 2);
}
STUDY_BENCH(WilliamsR);

void ARBR(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyARBR>(nullptr, &s, 0, 26); }, 2);
}
STUDY_BENCH(ARBR);

void Psychology(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyPSY>(nullptr, &s, 0, 12); });
}
STUDY_BENCH(Psychology);

// Paired with the exponential bench below: both use periods 10 and 30 and the kPercent form, so
// the two times compare the averaging methods alone.
void PriceOscillatorSimple(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudyPOSC>(nullptr, &s, 0, 10, 30, CStudyPOSC::kPercent, CStudyPOSC::kSimple);
  });
}
STUDY_BENCH(PriceOscillatorSimple);

// Leaves RunStudy's count at its default, as the simple bench does, so both are measured the same
// way.
void PriceOscillatorExponential(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudyPOSC>(nullptr, &s, 0, 10, 30, CStudyPOSC::kPercent, CStudyPOSC::kExponential);
  });
}
STUDY_BENCH(PriceOscillatorExponential);

}  // namespace
