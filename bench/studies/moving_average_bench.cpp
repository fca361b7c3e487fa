// The moving averages.
#include "studies/indicators/study_sma.h"
#include "study_bench.h"

namespace {

// Compares one simple average of 20 bars with five averages in one study, where the mask, the
// periods and the line count of 5 go together.
void SMA(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudySMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup);
  });
}
STUDY_BENCH(SMA);

void SMAFiveLines(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) { return std::make_unique<CStudySMA>(nullptr, &s, 0, 9, 18, 27, 50, 100, kLineMaskAll); }, 5);
}
STUDY_BENCH(SMAFiveLines);

}  // namespace
