// The studies beside a plain C indicator library on the same bars, when its
// source sits beside the checkout (the build then defines
// CV_PEER_INDICATORS): each iteration times one full computation of ours and
// one of the library's, and the row shows the M bars/s of each and their
// ratio (ours over the library's; 1.0 or more is as fast or faster).
//
// Only pairs that compute the same thing are set side by side, and each pair
// is checked point by point before it is timed: a row whose lines differ is
// reported as an error instead of a ratio. Two pairs are left out on purpose:
// the slow stochastics (our slowed %K is a ratio of sums, the library's a mean
// of fast %K values), so the fast stochastics stand for them; and MACD at
// exactly 12/26, where the library takes 0.15 and 0.075 for 2 / (n + 1), so
// MACD runs at 11/26/9.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "studies/indicators/study_aroon.h"
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_bw.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_cmo.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_hma.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_obv.h"
#include "studies/indicators/study_ppo.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_sto.h"
#include "studies/indicators/study_tema.h"
#include "studies/indicators/study_tp.h"
#include "studies/indicators/study_trix.h"
#include "studies/indicators/study_uos.h"
#include "studies/indicators/study_vhf.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_vroc.h"
#include "studies/indicators/study_wad.h"
#include "studies/indicators/study_wma.h"
#include "study_bench.h"

#ifdef CV_PEER_INDICATORS
#include "indicators.h"

namespace {

using PeerFunction = int (*)(int, const double* const*, const double*, double* const*);

// The library's inputs, by the series' columns.
enum Input { kHigh, kLow, kClose, kVolume };

// Our line `line` against the library's output `output` times `scale` (our
// rates are in percent where the library's are fractions).
struct Match {
  int line;
  int output;
  double scale = 1.0;
  double offset = 0.0;
};

struct Pair {
  PeerFunction peer;
  std::vector<double> options;
  std::vector<Input> inputs;
  int outputs;
  std::vector<Match> matches;
  // Points left out of the check at the start of each line: the exponential
  // averages that start from other seeds than the library's, until the seeds
  // have died away.
  int warmUp = 0;
  // How far apart the points may lie, relative to their size (at least 1).
  double tolerance = 1e-8;
};

using PeerLine = CStudyValueArray::Doubles;

// The lines of both run to the last bar, so they are lined up from there.
std::string Differences(const CStudy& study, const std::vector<PeerLine>& out, const Pair& pair, int64_t bars,
                        int start) {
  const size_t theirs = bars > start ? static_cast<size_t>(bars - start) : 0;
  for (const Match& m : pair.matches) {
    const CStudyValueArray& line = study.GetValues(m.line);
    const PeerLine& peer = out[static_cast<size_t>(m.output)];
    const size_t both = std::min(line.size(), theirs);
    // Every point of the library's but a few at the start is compared.
    if (both + static_cast<size_t>(pair.warmUp) + 4 < theirs)
      return "line " + std::to_string(m.line) + " has " + std::to_string(line.size()) + " points, the library " +
             std::to_string(theirs);
    for (size_t j = 0; j + static_cast<size_t>(pair.warmUp) < both; ++j) {
      const double ours = line.ValueAt(line.size() - 1 - j);
      const double want = peer[theirs - 1 - j] * m.scale + m.offset;
      if (!(std::fabs(ours - want) <= pair.tolerance * std::fmax(1.0, std::fabs(want)))) {
        char text[200];
        std::snprintf(text, sizeof text, "line %d, %zu points from the end: %.17g, the library %.17g", m.line, j, ours,
                      want);
        return text;
      }
    }
  }
  return std::string();
}

template <class Make>
void SideBySide(benchmark::State& state, Make make, const Pair& pair) {
  const int64_t bars = state.range(0);
  CPriceSeries& series = study_bench::Series(bars);
  std::unique_ptr<CStudy> study = make(series);
  std::vector<const double*> in;
  for (Input input : pair.inputs) {
    const PriceColumn column = input == kHigh    ? kColumnHigh
                               : input == kLow   ? kColumnLow
                               : input == kClose ? kColumnClose
                                                 : kColumnVolume;
    in.push_back(series.GetColumn(column).data());
  }
  // The library's lines start on a cache line, as ours do: each side's
  // stores fall on the line boundaries alike.
  std::vector<PeerLine> out(static_cast<size_t>(pair.outputs), PeerLine(static_cast<size_t>(bars), 0.0));
  std::vector<double*> outPointers;
  for (auto& o : out) outPointers.push_back(o.data());
  // One untimed computation each first: a chart recomputes a study that
  // already holds its lines, and the library's outputs are already touched.
  // They are compared point by point before anything is timed.
  study->SetStudyData();
  pair.peer(static_cast<int>(bars), in.data(), pair.options.data(), outPointers.data());
  const ti_indicator_info* info = nullptr;
  for (const ti_indicator_info* i = ti_indicators; i->name; ++i)
    if (i->indicator == pair.peer) info = i;
  const int start = info ? info->start(pair.options.data()) : 0;
  const std::string differences = Differences(*study, out, pair, bars, start);
  if (!differences.empty()) {
    state.SkipWithError(differences.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    study->SetStudyData();
    benchmark::DoNotOptimize(study->GetValues(0).ValueData());
    const auto t1 = Clock::now();
    pair.peer(static_cast<int>(bars), in.data(), pair.options.data(), outPointers.data());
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

#define SIDE_BY_SIDE(name, make, ...)                                                           \
  void SideBySide##name(benchmark::State& state) { SideBySide(state, make, Pair __VA_ARGS__); } \
  STUDY_BENCH(SideBySide##name)

// A study of type T over the series with the trailing constructor arguments.
template <class T, class... Args>
auto Made(Args... args) {
  return [=](CPriceSeries& s) { return std::make_unique<T>(nullptr, &s, 0, args...); };
}

// ---- the nine of the first round ----

SIDE_BY_SIDE(SMA20, Made<CStudySMA>(uint16_t{20}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}, kLineMaskGroup),
             {ti_sma, {20}, {kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(EMA20, Made<CStudyEMA>(uint16_t{20}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}, kLineMaskGroup),
             {ti_ema, {20}, {kClose}, 1, {{0, 0}}, 1000});
SIDE_BY_SIDE(WMA20, Made<CStudyWMA>(uint16_t{20}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}, kLineMaskGroup),
             {ti_wma, {20}, {kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(RSI14, Made<CStudyRSI>(uint16_t{14}, uint16_t{6}, uint16_t{3}),
             {ti_rsi, {14}, {kClose}, 1, {{0, 0}}, 1000});
SIDE_BY_SIDE(MACD11_26_9, Made<CStudyMACD>(uint16_t{11}, uint16_t{26}, uint16_t{9}),
             {ti_macd, {11, 26, 9}, {kClose}, 3, {{0, 0}, {1, 1}, {2, 2, 2.0}}, 1000});
SIDE_BY_SIDE(Bollinger20_2, Made<CStudyBOLL>(uint16_t{20}, int32_t{CStudyBOLL::kSimple}, 2.0, 0, 3),
             {ti_bbands, {20, 2}, {kClose}, 3, {{0, 1}, {1, 2}, {2, 0}}});
SIDE_BY_SIDE(ATR14, Made<CStudyATR>(uint16_t{14}), {ti_atr, {14}, {kHigh, kLow, kClose}, 1, {{0, 0}}, 1000});
// The library's typical-price sum runs over the whole series too, and an
// index over a narrow window magnifies what it loses: held to 1e-6 as well.
SIDE_BY_SIDE(CCI14, Made<CStudyCCI>(uint16_t{14}), {ti_cci, {14}, {kHigh, kLow, kClose}, 1, {{0, 0}}, 0, 1e-6});
SIDE_BY_SIDE(FastStochastics14_1_3, Made<CStudyFSTO>(uint16_t{14}, uint16_t{1}, uint16_t{3}, int32_t{0}),
             {ti_stoch, {14, 1, 3}, {kHigh, kLow, kClose}, 2, {{0, 0}, {1, 1}}});

// ---- the others that compute what a study of the library computes ----

SIDE_BY_SIDE(PriceROC12,
             Made<CStudyPROC>(uint16_t{12}, int32_t{CStudyPROC::kPercent}, int16_t{CStudyPROC::kPriceROC},
                              int16_t{CStudyPROC::kNoSmoothing}, uint16_t{6}, int32_t{0}),
             {ti_roc, {12}, {kClose}, 1, {{0, 0, 100.0}}});
// The library keeps the sums of the prices and of their squares (and the
// weighted sums of the Hull average) over the whole series, so its points
// lose digits over a million bars: those two pairs are held to 1e-6.
SIDE_BY_SIDE(StandardDeviation20, Made<CStudySD>(uint16_t{20}, int32_t{1}),
             {ti_stddev, {20}, {kClose}, 1, {{0, 0}}, 0, 1e-6});
SIDE_BY_SIDE(TRIX12, Made<CStudyTRIX>(uint16_t{12}, uint16_t{9}), {ti_trix, {12}, {kClose}, 1, {{0, 0}}, 1000});
SIDE_BY_SIDE(HMA16, Made<CStudyHMA>(uint16_t{16}), {ti_hma, {16}, {kClose}, 1, {{0, 0}}, 0, 1e-6});
SIDE_BY_SIDE(DPO20, Made<CStudyDPO>(uint16_t{20}), {ti_dpo, {20}, {kClose}, 1, {{0, 0}}});
// Both find how many bars ago the window's highest high and lowest low were;
// our window of n bars is the library's of n - 1 and our scale runs from
// 100 / n to 100 where its runs from 0: ours = 100 / n + theirs * (n - 1) / n.
SIDE_BY_SIDE(Aroon25, Made<CStudyAO>(uint16_t{25}),
             {ti_aroon, {24}, {kHigh, kLow}, 2, {{0, 1, 0.96, 4.0}, {1, 0, 0.96, 4.0}}});
SIDE_BY_SIDE(PVI, Made<CStudyNVI>(int16_t{CStudyNVI::kPositive}), {ti_pvi, {}, {kClose, kVolume}, 1, {{0, 0}}});
SIDE_BY_SIDE(NVI, Made<CStudyNVI>(int16_t{CStudyNVI::kNegative}), {ti_nvi, {}, {kClose, kVolume}, 1, {{0, 0}}});
SIDE_BY_SIDE(MassIndex25, Made<CStudyMI>(uint16_t{25}), {ti_mass, {25}, {kHigh, kLow}, 1, {{0, 0}}, 1000});
SIDE_BY_SIDE(ChaikinVolatility10, Made<CStudyVolatility>(uint16_t{10}, int32_t{10}),
             {ti_cvi, {10}, {kHigh, kLow}, 1, {{0, 0}}, 1000});
// Our momentum is the close in percent of the close n - 1 bars before, less
// 100: the library's rate of change over n - 1 bars.
SIDE_BY_SIDE(Momentum9, Made<CStudyMOM>(uint16_t{9}, uint16_t{6}, int32_t{0}),
             {ti_roc, {8}, {kClose}, 1, {{0, 0, 100.0}}});
SIDE_BY_SIDE(CMO20, Made<CStudyCMO>(uint16_t{20}), {ti_cmo, {20}, {kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(AwesomeOscillator5_34, Made<CStudyBWAO>(uint16_t{5}, uint16_t{34}),
             {ti_ao, {}, {kHigh, kLow}, 1, {{0, 0}}});
SIDE_BY_SIDE(MFI14, Made<CStudyMFI>(uint16_t{14}), {ti_mfi, {14}, {kHigh, kLow, kClose, kVolume}, 1, {{0, 0}}});
SIDE_BY_SIDE(VolumeROC12,
             Made<CStudyVRC>(uint16_t{12}, int32_t{CStudyVRC::kModePercent}, uint16_t{CStudyVRC::kMethodPlain}),
             {ti_roc, {12}, {kVolume}, 1, {{0, 0, 100.0}}});
SIDE_BY_SIDE(PPO12_26, Made<CStudyPPO>(uint16_t{12}, uint16_t{26}, uint16_t{9}),
             {ti_ppo, {12, 26}, {kClose}, 1, {{0, 0}}, 1000});
SIDE_BY_SIDE(WilliamsAD, Made<CStudyWAD>(), {ti_wad, {}, {kHigh, kLow, kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(UltimateOscillator7_14_28, Made<CStudyUOS>(uint16_t{7}, uint16_t{14}, uint16_t{28}),
             {ti_ultosc, {7, 14, 28}, {kHigh, kLow, kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(VHF28, Made<CStudyVHF>(uint16_t{28}), {ti_vhf, {28}, {kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(OBV, Made<CStudyOBV>(), {ti_obv, {}, {kClose, kVolume}, 1, {{0, 0}}});
SIDE_BY_SIDE(TEMA14, Made<CStudyTEMA>(uint16_t{14}), {ti_tema, {14}, {kClose}, 1, {{0, 0}}, 1000});
SIDE_BY_SIDE(TypicalPrice, Made<CStudyTP>(), {ti_typprice, {}, {kHigh, kLow, kClose}, 1, {{0, 0}}});
SIDE_BY_SIDE(WeightedClose, Made<CStudyWC>(), {ti_wcprice, {}, {kHigh, kLow, kClose}, 1, {{0, 0}}});

}  // namespace
#endif
