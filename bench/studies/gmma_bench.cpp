// Guppy averages, Herrick Payoff Index, Force Index, Ultimate Oscillator,
// Range Indicator and the True Strength studies.
#include <map>

#include "studies/indicators/study_fi.h"
#include "studies/indicators/study_gmma.h"
#include "studies/indicators/study_hpi.h"
#include "studies/indicators/study_ri.h"
#include "studies/indicators/study_tsi.h"
#include "studies/indicators/study_uos.h"
#include "study_bench.h"

namespace {

// The shared walk with its open interest as the total the Herrick index
// reads, and the volume and interest flags the Herrick and Force studies
// need; made once per size.
CPriceSeries& FlaggedSeries(int64_t bars) {
  // Local to the function, so it is built on first use and lives until the program ends. The
  // references handed out stay valid because each series sits on the heap behind its own pointer,
  // whatever sizes are added later.
  static std::map<int64_t, std::unique_ptr<CPriceSeries>> made;
  // A size not seen before gets an empty pointer here, and that is what the test below looks for.
  auto& slot = made[bars];
  if (!slot) {
    const CPriceSeries& from = study_bench::Series(bars);
    slot = std::make_unique<CPriceSeries>();
    slot->SetPeriod(from.GetPeriod());
    for (int32_t i = 0; i < from.GetBarCount(); ++i) {
      // The bar is copied because the walk is shared with the other benchmarks, and the next line
      // changes it.
      auto bar = std::make_unique<CPriceBar>(*from.PeekBar(i));
      bar->SetCumInterest(bar->GetInterest());
      slot->AddBar(std::move(bar));
    }
    // Set once, after the bars are in and before any study is built over the series.
    slot->SetSymbolFlags(1, 1, 1);
  }
  return *slot;
}

// As study_bench::RunStudy, over the flagged series.
template <class Make>
void RunFlagged(benchmark::State& state, Make make) {
  CPriceSeries& series = FlaggedSeries(state.range(0));
  // Built outside the loop, so construction is not timed and each pass recomputes a study that,
  // after the first pass, already holds its lines.
  std::unique_ptr<CStudy> study = make(series);
  for (auto _ : state) {
    study->SetStudyData();
    // Keeps the compiler from dropping the computation, whose result is not otherwise read.
    benchmark::DoNotOptimize(study->GetValues(0).ValueData());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Counts one line per bar: 200 passes over 1,000 bars make 200,000 line bars, which kIsRate
  // divides by the measured time.
  state.counters["line_bars_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void GMMA(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        return std::make_unique<CStudyGMMA>(nullptr, &s, 0, CStudyGMMA::kDefaultShort, CStudyGMMA::kDefaultLong);
      },
      CStudyGMMA::kLines);
}
STUDY_BENCH(GMMA);

void HPI(benchmark::State& state) {
  RunFlagged(state, [](CPriceSeries& s) { return std::make_unique<CStudyHPI>(nullptr, &s, 0, 100, 10); });
}
STUDY_BENCH(HPI);

void FIExponential(benchmark::State& state) {
  // The last argument selects the average: 2 here, 0 in FISimple, with the period of 13 the same
  // in both.
  RunFlagged(state, [](CPriceSeries& s) { return std::make_unique<CStudyFI>(nullptr, &s, 0, 13, 2); });
}
STUDY_BENCH(FIExponential);

void FISimple(benchmark::State& state) {
  RunFlagged(state, [](CPriceSeries& s) { return std::make_unique<CStudyFI>(nullptr, &s, 0, 13, 0); });
}
STUDY_BENCH(FISimple);

void UOS(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyUOS>(nullptr, &s, 0, 7, 14, 28); });
}
STUDY_BENCH(UOS);

void RI(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyRI>(nullptr, &s, 0, 5, 3); });
}
STUDY_BENCH(RI);

void TSI(benchmark::State& state) {
  study_bench::RunStudy(state, [](CPriceSeries& s) { return std::make_unique<CStudyTSI>(nullptr, &s, 0, 10, 5); });
}
STUDY_BENCH(TSI);

void TSI2(benchmark::State& state) {
  study_bench::RunStudy(
      state,
      [](CPriceSeries& s) {
        auto study = std::make_unique<CStudyTSI2>(nullptr, &s, 0, 3, 5, 21);
        // The methods are chosen before the study is returned, so the first computation already
        // uses them.
        study->SetMethods(CStudyTSI2::kMomentumPercent, CStudyTSI2::kAverageExponential);
        return study;
      },
      2);
}
STUDY_BENCH(TSI2);

}  // namespace
