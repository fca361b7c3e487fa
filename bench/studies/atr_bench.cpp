// The average true range studies, Super Trend, the intraday momentum index,
// the envelopes, the weighted average price and the Donchian channels.
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_don.h"
#include "studies/indicators/study_env.h"
#include "studies/indicators/study_imi.h"
#include "studies/indicators/study_st.h"
#include "studies/indicators/study_wap.h"
#include "study_bench.h"

namespace {

void ATR(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyATR>(nullptr, &s, 0, 14); });
}
STUDY_BENCH(ATR);

void ATR4(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyATR4>(nullptr, &s, 0, 14); }, 2);
}
STUDY_BENCH(ATR4);

// The stop line and the hidden average true range line.
void SuperTrend(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyST>(nullptr, &s, 0, 10, 3); }, 2);
}
STUDY_BENCH(SuperTrend);

void IMI(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyIMI>(nullptr, &s, 0, 7); });
}
STUDY_BENCH(IMI);

template <int32_t Method>
void Envelopes(benchmark::State& state) {
  study_bench::RunStudy(
      state, [](CPriceSeries& s) { return std::make_unique<CStudyENV>(nullptr, &s, 0, 25, 3.0, Method, 3); }, 2);
}
void EnvelopesSimple(benchmark::State& state) { Envelopes<CStudyENV::kSimple>(state); }
void EnvelopesWeighted(benchmark::State& state) { Envelopes<CStudyENV::kWeighted>(state); }
void EnvelopesExponential(benchmark::State& state) { Envelopes<CStudyENV::kExponential>(state); }
STUDY_BENCH(EnvelopesSimple);
STUDY_BENCH(EnvelopesWeighted);
STUDY_BENCH(EnvelopesExponential);

// The study computes only for a symbol that trades volume: the shared
// series says so for the run and then goes back to what it was.
void RunWAP(benchmark::State& state, int32_t moving) {
  CPriceSeries& series = study_bench::Series(state.range(0));
  const int32_t volume = series.HasVolume();
  const int32_t turnover = series.HasTurnover();
  const int32_t interest = series.HasInterest();
  series.SetSymbolFlags(1, turnover, interest);
  study_bench::RunStudy(
      state, [moving](CPriceSeries& s) { return std::make_unique<CStudyWAP>(nullptr, &s, 0, 3, 30, moving); });
  series.SetSymbolFlags(volume, turnover, interest);
}
void WAPCumulative(benchmark::State& state) { RunWAP(state, 0); }
void WAPMoving(benchmark::State& state) { RunWAP(state, 1); }
STUDY_BENCH(WAPCumulative);
STUDY_BENCH(WAPMoving);

void Donchian(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        auto don = std::make_unique<CStudyDON>(nullptr, &s, 0, 10);
        don->SetPriceField(1);
        return don;
      },
      3);
}
STUDY_BENCH(Donchian);

}  // namespace
