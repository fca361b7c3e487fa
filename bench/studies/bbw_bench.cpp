// Bollinger Bands Width, the Percentage Price Oscillator, Coppock, Aroon,
// the Average Daily Range and JAX.
#include "studies/indicators/study_adr.h"
#include "studies/indicators/study_aroon.h"
#include "studies/indicators/study_bbw.h"
#include "studies/indicators/study_cpk.h"
#include "studies/indicators/study_jax.h"
#include "studies/indicators/study_ppo.h"
#include "study_bench.h"

namespace {

// RunStudy takes a factory instead of a finished study, so the study is built over whichever
// series RunStudy hands in. The averaging constant comes from CStudyBOLL, but the period here is
// 21 against 20 in the Bollinger benches, so the timings are not for equal windows.
void BBW(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudyBBW>(nullptr, &s, 0, 21, CStudyBOLL::kSimple, 2.0, 0, 3);
  });
}
STUDY_BENCH(BBW);

// The closing 3 is an argument of RunStudy, not of the study; 12, 26 and 9 are the customary fast,
// slow and signal periods.
void PPO(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyPPO>(nullptr, &s, 0, 12, 26, 9); }, 3);
}
STUDY_BENCH(PPO);

// No count follows the factory, so RunStudy's default applies.
void CPK(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyCPK>(nullptr, &s, 0, 14, 11, 10); });
}
STUDY_BENCH(CPK);

void AO(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyAO>(nullptr, &s, 0, 25); }, 2);
}
STUDY_BENCH(AO);

void ADR(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyADR>(nullptr, &s, 0, 5); }, 2);
}
STUDY_BENCH(ADR);

void JAX(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyJAX>(nullptr, &s, 0, 30); }, 4);
}
STUDY_BENCH(JAX);

}  // namespace
