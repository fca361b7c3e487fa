// MACD, momentum, inverse, swing index, volume MACD and volume ratio.
#include "studies/indicators/study_inv.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_si.h"
#include "studies/indicators/study_vmacd.h"
#include "studies/indicators/study_vr.h"
#include "study_bench.h"

namespace {

// Measures studies whose number of lines depends on the class or on a switch in the constructor.
// The factory fixes that switch and RunStudy's last argument states the matching count, so one
// cannot be changed without the other.
void MACD(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyMACD>(nullptr, &s, 0, 12, 26, 9); }, 3);
}
STUDY_BENCH(MACD);

void MOM(benchmark::State& state) {
  // The final 1 adds the average over 6 points to the momentum line, hence two lines.
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyMOM>(nullptr, &s, 0, 10, 6, 1); }, 2);
}
STUDY_BENCH(MOM);

void MOMWithoutAverage(benchmark::State& state) {
  // Same periods with the switch at 0: only the momentum line is left and no count is passed.
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyMOM>(nullptr, &s, 0, 10, 6, 0); });
}
STUDY_BENCH(MOMWithoutAverage);

void INV(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyINV>(nullptr, &s, 0); });
}
STUDY_BENCH(INV);

void SI(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudySI>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(SI);

void VMACD(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyVMACD>(nullptr, &s, 0, 12, 26, 12); }, 3);
}
STUDY_BENCH(VMACD);

void VR(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyVR>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(VR);

}  // namespace
