// The volume, turnover and open-interest studies and On Balance Volume.
#include "studies/indicators/study_obv.h"
#include "studies/indicators/study_volume.h"
#include "study_bench.h"

namespace {

// The bench series carries volume, turnover and open interest.
CPriceSeries& Flagged(CPriceSeries& s) {
  // Series already sets these same flags when it makes the walk, so this repeats them on the
  // shared object. It runs inside the factory lambdas, before the timed loop.
  s.SetSymbolFlags(1, 1, 1);
  // Handing back the same reference lets the call sit in a constructor's argument list, where its
  // address is taken.
  return s;
}

void OBV(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyOBV>(nullptr, &Flagged(s), 0); });
}
STUDY_BENCH(OBV);

void MOBV(benchmark::State& state) {
  // The 3 counts three lines per computation, so the line rate is three times the bar rate.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyMOBV>(nullptr, &Flagged(s), 0, 10, 14); }, 3);
}
STUDY_BENCH(MOBV);

void VolumeTotal(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyVolume>(nullptr, &Flagged(s), 0); });
}
STUDY_BENCH(VolumeTotal);

void VolumeInterval(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    auto study = std::make_unique<CStudyVolumeInterval>(nullptr, &Flagged(s), 0);
    // Set before the study is returned, so that the first timed SetStudyData already works with
    // the period of 10.
    study->SetAveragePeriod(10);
    return study;
  });
}
STUDY_BENCH(VolumeInterval);

void TurnoverInterval(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    auto study = std::make_unique<CStudyTurnoverInterval>(nullptr, &Flagged(s), 0);
    study->SetAveragePeriod(10);
    return study;
  });
}
STUDY_BENCH(TurnoverInterval);

void OpenInterestInterval(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyOpenInterest>(nullptr, &Flagged(s), 0, 552); });
}
STUDY_BENCH(OpenInterestInterval);

}  // namespace
