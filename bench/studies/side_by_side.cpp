// The studies beside a plain C indicator library on the same bars, when its
// source sits beside the checkout (the build then defines
// CV_PEER_INDICATORS): each iteration times one full computation of ours and
// one of the library's, and the row shows the M bars/s of each and their
// ratio (ours over the library's; 1.0 or more is as fast or faster).
#include <chrono>
#include <vector>

#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_sto.h"
#include "studies/indicators/study_wma.h"
#include "study_bench.h"

#ifdef CV_PEER_INDICATORS
#include "indicators.h"

namespace {

using PeerFunction = int (*)(int, const double* const*, const double*, double* const*);

// The bars of the benchmark series as the library takes them.
struct PeerColumns {
  std::vector<double> high, low, close;
};

const PeerColumns& Columns(int64_t bars) {
  static std::map<int64_t, PeerColumns> made;
  PeerColumns& columns = made[bars];
  if (columns.close.empty()) {
    const CPriceSeries& series = study_bench::Series(bars);
    for (int32_t i = 0; i < series.GetBarCount(); ++i) {
      const CPriceBar& bar = *series.PeekBar(i);
      columns.high.push_back(bar.GetHigh());
      columns.low.push_back(bar.GetLow());
      columns.close.push_back(bar.GetClose());
    }
  }
  return columns;
}

// `inputs` is 1 (the close) or 3 (high, low, close).
template <class Make>
void SideBySide(benchmark::State& state, Make make, PeerFunction peer, std::vector<double> options, int inputs,
                int outputs) {
  const int64_t bars = state.range(0);
  CPriceSeries& series = study_bench::Series(bars);
  const PeerColumns& columns = Columns(bars);
  std::unique_ptr<CStudy> study = make(series);
  const double* in[3] = {columns.close.data(), nullptr, nullptr};
  if (inputs == 3) {
    in[0] = columns.high.data();
    in[1] = columns.low.data();
    in[2] = columns.close.data();
  }
  std::vector<std::vector<double>> out(static_cast<size_t>(outputs), std::vector<double>(static_cast<size_t>(bars)));
  std::vector<double*> outPointers;
  for (auto& o : out) outPointers.push_back(o.data());
  // One untimed computation each first: a chart recomputes a study that
  // already holds its lines, and the library's outputs are already touched.
  study->SetStudyData();
  peer(static_cast<int>(bars), in, options.data(), outPointers.data());
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    study->SetStudyData();
    benchmark::DoNotOptimize(study->GetValues(0).ValueData());
    const auto t1 = Clock::now();
    peer(static_cast<int>(bars), in, options.data(), outPointers.data());
    benchmark::DoNotOptimize(outPointers[0]);
    const auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  const double done = static_cast<double>(state.iterations() * bars) / 1e6;
  const double oursRate = done / std::chrono::duration<double>(ours).count();
  const double theirRate = done / std::chrono::duration<double>(theirs).count();
  state.counters["ours_Mbars_s"] = oursRate;
  state.counters["peer_Mbars_s"] = theirRate;
  state.counters["ratio"] = oursRate / theirRate;
}

#define SIDE_BY_SIDE(name, make, peer, options, inputs, outputs)                                              \
  void SideBySide##name(benchmark::State& state) { SideBySide(state, make, peer, options, inputs, outputs); } \
  STUDY_BENCH(SideBySide##name)

SIDE_BY_SIDE(
    SMA20, [](CPriceSeries& s) { return std::make_unique<CStudySMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup); },
    ti_sma, {20}, 1, 1);
SIDE_BY_SIDE(
    EMA20, [](CPriceSeries& s) { return std::make_unique<CStudyEMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup); },
    ti_ema, {20}, 1, 1);
SIDE_BY_SIDE(
    WMA20, [](CPriceSeries& s) { return std::make_unique<CStudyWMA>(nullptr, &s, 0, 20, 0, 0, 0, 0, kLineMaskGroup); },
    ti_wma, {20}, 1, 1);
SIDE_BY_SIDE(
    RSI14, [](CPriceSeries& s) { return std::make_unique<CStudyRSI>(nullptr, &s, 0, 14, 6, 3); }, ti_rsi, {14}, 1, 1);
SIDE_BY_SIDE(
    MACD12_26_9, [](CPriceSeries& s) { return std::make_unique<CStudyMACD>(nullptr, &s, 0, 12, 26, 9); }, ti_macd,
    (std::vector<double>{12, 26, 9}), 1, 3);
SIDE_BY_SIDE(
    Bollinger20_2,
    [](CPriceSeries& s) { return std::make_unique<CStudyBOLL>(nullptr, &s, 0, 20, CStudyBOLL::kSimple, 2.0, 0, 3); },
    ti_bbands, (std::vector<double>{20, 2}), 1, 3);
SIDE_BY_SIDE(
    ATR14, [](CPriceSeries& s) { return std::make_unique<CStudyATR>(nullptr, &s, 0, 14); }, ti_atr, {14}, 3, 1);
SIDE_BY_SIDE(
    CCI14, [](CPriceSeries& s) { return std::make_unique<CStudyCCI>(nullptr, &s, 0, 14); }, ti_cci, {14}, 3, 1);
SIDE_BY_SIDE(
    Stochastics14_3_3, [](CPriceSeries& s) { return std::make_unique<CStudySTO>(nullptr, &s, 0, 14, 3, 3, 0); },
    ti_stoch, (std::vector<double>{14, 3, 3}), 3, 2);

}  // namespace
#endif
