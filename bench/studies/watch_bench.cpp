// Pivotal Point: the levels from a delivered period. A yearly or quarterly
// reply is folded bar by bar (highest high, lowest low, last close), so the
// benchmark hands the study a reply of the benchmark's size; the shorter
// kinds read the first bar only.
#include "studies/indicators/study_pp.h"
#include "study_bench.h"

namespace {

template <int32_t Kind>
void PivotalPointReply(benchmark::State& state) {
  CPriceSeries& reply = study_bench::Series(state.range(0));
  CStudyPP study(nullptr, nullptr, 0, Kind, 1, 0, 5, 1, 0);
  for (auto _ : state) {
    study.OnHistory(&reply);
    benchmark::DoNotOptimize(study.GetLevel(CStudyPP::kPP).value);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PPYearlyReply(benchmark::State& state) { PivotalPointReply<CStudyPP::kYearly>(state); }
STUDY_BENCH(PPYearlyReply);

void PPDailyReply(benchmark::State& state) { PivotalPointReply<CStudyPP::kDaily>(state); }
STUDY_BENCH(PPDailyReply);

// The daily chart with the daily kind: the previous day from the chart.
void PPDailyChart(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) {
    return std::make_unique<CStudyPP>(nullptr, &s, 0, CStudyPP::kDaily, 1, 0, 5, 1, 0);
  });
}
STUDY_BENCH(PPDailyChart);

}  // namespace
