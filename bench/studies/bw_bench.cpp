// The Bill Williams studies and the Chaikin Oscillator.
#include "studies/indicators/study_bw.h"
#include "studies/indicators/study_co.h"
#include "study_bench.h"

namespace {

// Each benchmark hands RunStudy a factory that builds one study over the series it is given, and
// STUDY_BENCH registers it. Whatever a study or its series needs set is set inside the factory.
void BWAO(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyBWAO>(nullptr, &s, 0, 5, 34); });
}
STUDY_BENCH(BWAO);

void BWAC(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyBWAC>(nullptr, &s, 0, 5, 34); });
}
STUDY_BENCH(BWAC);

void BWAG(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        auto study = std::make_unique<CStudyBWAG>(nullptr, &s, 0, 13, 8, 5, 8, 5, 3);
        study->SetPriceField(4);
        return study;
      },
      3);
}
STUDY_BENCH(BWAG);

// The oscillator and its three working lines.
void CO(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    // The flags go on the series, not on the study, so they are in place before the constructor
    // sees it.
    s.SetSymbolFlags(1, 1, 1);
    return std::make_unique<CStudyCO>(nullptr, &s, 0);
  });
}
STUDY_BENCH(CO);

}  // namespace
