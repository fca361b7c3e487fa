// One harness over the study classes: every type the factory makes, fed
// live bar by bar (whole bars, and ticks that then change in place) over a
// random walk with price gaps, holds what a full recompute holds; and the
// studies whose full computations take another order than the written-out
// one (columns, running sums, several bars to an instruction) stay within
// 1e-12 of a plain long double reference over a long walk with gaps. Both run
// on the wide route and on the narrow one the switch forces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/simd.h"
#include "studies/indicators/study_ad.h"
#include "studies/indicators/study_adr.h"
#include "studies/indicators/study_arbr.h"
#include "studies/indicators/study_aroon.h"
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_bbw.h"
#include "studies/indicators/study_bias.h"
#include "studies/indicators/study_bolb.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_btf.h"
#include "studies/indicators/study_bw.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_cdp.h"
#include "studies/indicators/study_cmo.h"
#include "studies/indicators/study_co.h"
#include "studies/indicators/study_cpk.h"
#include "studies/indicators/study_cr.h"
#include "studies/indicators/study_dma.h"
#include "studies/indicators/study_dmi.h"
#include "studies/indicators/study_don.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_emv.h"
#include "studies/indicators/study_env.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_fi.h"
#include "studies/indicators/study_gmma.h"
#include "studies/indicators/study_hma.h"
#include "studies/indicators/study_hpi.h"
#include "studies/indicators/study_ikh.h"
#include "studies/indicators/study_imi.h"
#include "studies/indicators/study_inv.h"
#include "studies/indicators/study_jax.h"
#include "studies/indicators/study_macdhist.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_obv.h"
#include "studies/indicators/study_ohlp.h"
#include "studies/indicators/study_osc.h"
#include "studies/indicators/study_par.h"
#include "studies/indicators/study_posc.h"
#include "studies/indicators/study_pp.h"
#include "studies/indicators/study_ppo.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_psy.h"
#include "studies/indicators/study_pvt.h"
#include "studies/indicators/study_ri.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_si.h"
#include "studies/indicators/study_smi.h"
#include "studies/indicators/study_spd.h"
#include "studies/indicators/study_sr.h"
#include "studies/indicators/study_st.h"
#include "studies/indicators/study_sto.h"
#include "studies/indicators/study_tema.h"
#include "studies/indicators/study_tp.h"
#include "studies/indicators/study_trix.h"
#include "studies/indicators/study_tsi.h"
#include "studies/indicators/study_uos.h"
#include "studies/indicators/study_vama.h"
#include "studies/indicators/study_vd.h"
#include "studies/indicators/study_vhf.h"
#include "studies/indicators/study_vidya.h"
#include "studies/indicators/study_vmacd.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_volume.h"
#include "studies/indicators/study_vr.h"
#include "studies/indicators/study_vroc.h"
#include "studies/indicators/study_wad.h"
#include "studies/indicators/study_wap.h"
#include "studies/indicators/study_wms.h"
#include "studies/indicators/study_zz.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Daily bars of a random walk with volume, turnover and open interest; about
// one bar in `gapEvery` opens with a gap of up to a fifth of the price either
// way, and one in 40 repeats the bar before (a flat stretch and an unchanged
// volume).
std::unique_ptr<CPriceSeries> Walk(int count, int gapEvery, uint64_t seed) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbolFlags(1, 1, 1);
  CTimeKey key(2001, 1, 2, 0, 0, 0);
  uint64_t state = seed;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  double close = 40.0, volume = 5000.0;
  for (int i = 0; i < count; ++i) {
    double open = close;
    double high = 0, low = 0;
    if (i > 0 && next() < 0.025) {
      // The bar before again.
      high = series->GetLastBar()->GetHigh();
      low = series->GetLastBar()->GetLow();
    } else {
      if (next() < 1.0 / gapEvery) open = std::fmax(0.5, open * (0.8 + 0.4 * next()));
      close = std::fmax(0.5, open + (next() - 0.5) * 0.8);
      high = std::fmax(open, close) + next() * 0.3;
      low = std::fmax(0.1, std::fmin(open, close) - next() * 0.3);
      volume = 1000.0 + std::floor(next() * 9000.0);
    }
    auto bar = std::make_unique<CPriceBar>(key, open, close, high, low, volume, volume * close, 0.0);
    bar->SetInterest(20000.0 + std::floor(next() * 500.0));
    series->AddBar(std::move(bar));
    key.AddDay();
  }
  return series;
}

// The wide route where the machine has it, then the narrow one; the switch
// is set back whatever happens.
class BothRoutes {
 public:
  ~BothRoutes() { AllowWideRoute(true); }
  template <class Run>
  void Each(Run run) {
    for (bool wide : {true, false}) {
      AllowWideRoute(wide);
      SCOPED_TRACE(wide ? "wide route" : "narrow route");
      run();
    }
  }
};

TEST(EveryStudy, LiveStepsHoldWhatAFullRecomputeHolds) {
  // Short enough for a recompute a step, long enough for every study's
  // first point, gaps and flat stretches included.
  const auto bars = Walk(160, 25, 0x2545F4914F6CDD1Dull);
  int types = 0;
  BothRoutes routes;
  routes.Each([&] {
    types = 0;
    for (int type = 500; type < 600; ++type) {
      if (!FindStudyType(type)) continue;
      for (int kind = 0; kind < (type == 535 ? 3 : 1); ++kind) {
        ++types;
        SCOPED_TRACE("type " + std::to_string(type) + " kind " + std::to_string(kind));
        const StudyMaker make = [type, kind](CPriceSeries& series) {
          auto study = MakeStudy(type, kind, nullptr, &series, true);
          study->SetSeries(&series);
          return study;
        };
        // From one bar (every early bar recomputes) and from well inside
        // the walk.
        ExpectLiveBothWays(make, *bars, 1);
        ExpectLiveBothWays(make, *bars, 120);
      }
    }
  });
  // Every type code the factory builds, the three BIAS kinds apart.
  EXPECT_GT(types, 90);
}

// The wide routes that take another grouping of bars than the narrow one
// (the standard deviation's four stretches a lane each, the ultimate
// oscillator's stretches of sums, the volume indexes' blocks of growths)
// keep every bar's arithmetic as the narrow route has it: whatever the
// period's remainder by four and wherever a flat run crosses a stretch's
// start, both routes give the same points to the bit. So do the wide routes
// that write a line longer than the caches past them.
TEST(EveryStudy, RegroupingWideRoutesGiveTheNarrowRoutesPointsToTheBit) {
  const auto series = Walk(3000, 60, 0x5DEECE66Dull);
  // Past the length from which a line is written past the caches, and not a
  // whole number of quads.
  const auto longSeries = Walk(300003, 500, 0x5DEECE66Dull);
  using Make = std::function<std::unique_ptr<CStudy>()>;
  struct Case {
    std::string name;
    Make make;
    // Points line 0 has at least.
    size_t least;
  };
  std::vector<Case> cases;
  for (const uint16_t n : {1, 2, 3, 4, 5, 7, 20, 33})
    cases.push_back({"SD " + std::to_string(n), [&, n] { return Bound<CStudySD>(*series, n, 3); }, 2900});
  cases.push_back(
      {"UOS 7/14/28", [&] { return Bound<CStudyUOS>(*series, uint16_t{7}, uint16_t{14}, uint16_t{28}); }, 2900});
  cases.push_back(
      {"UOS 3/5/9", [&] { return Bound<CStudyUOS>(*series, uint16_t{3}, uint16_t{5}, uint16_t{9}); }, 2900});
  cases.push_back({"NVI", [&] { return Bound<CStudyNVI>(*series, int16_t{CStudyNVI::kNegative}); }, 2900});
  cases.push_back({"PVI", [&] { return Bound<CStudyNVI>(*series, int16_t{CStudyNVI::kPositive}); }, 2900});
  cases.push_back({"long TP", [&] { return Bound<CStudyTP>(*longSeries); }, 300003});
  cases.push_back({"long WC", [&] { return Bound<CStudyWC>(*longSeries); }, 300003});
  // Its average reads the momentums back after they were written.
  cases.push_back(
      {"long MOM", [&] { return Bound<CStudyMOM>(*longSeries, uint16_t{9}, uint16_t{6}, int32_t{1}); }, 299995});
  // And every type the factory makes, every line of it: whatever kernel a
  // study's full computation takes, both routes give the same points.
  for (int type = 500; type < 600; ++type) {
    if (!FindStudyType(type)) continue;
    cases.push_back({"type " + std::to_string(type),
                     [&, type] {
                       auto study = MakeStudy(type, 0, nullptr, series.get(), true);
                       study->SetSeries(series.get());
                       return study;
                     },
                     0});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<CStudyValue>> points[2];
    for (const bool wide : {true, false}) {
      AllowWideRoute(wide);
      const auto study = k.make();
      study->SetStudyData();
      for (int line = 0; line < study->GetLineCount(); ++line) {
        points[wide].emplace_back();
        const CStudyValueArray& values = study->GetValues(line);
        for (size_t i = 0; i < values.size(); ++i) points[wide].back().push_back(values[i]);
      }
    }
    AllowWideRoute(true);
    ASSERT_EQ(points[0].size(), points[1].size());
    if (k.least > 0) {
      ASSERT_FALSE(points[0].empty());
      ASSERT_GE(points[0][0].size(), k.least);
    }
    for (size_t line = 0; line < points[0].size(); ++line) {
      ASSERT_EQ(points[0][line].size(), points[1][line].size()) << "line " << line;
      for (size_t i = 0; i < points[0][line].size(); ++i) {
        ASSERT_EQ(points[0][line][i].bar, points[1][line][i].bar) << "line " << line << " point " << i;
        ASSERT_EQ(points[0][line][i].value, points[1][line][i].value)
            << "line " << line << " bar " << points[0][line][i].bar;
      }
    }
  }
}

// ---- full computations against the written-out order ----

using Line = std::vector<long double>;

struct Columns {
  std::vector<long double> open, high, low, close, volume;
  std::vector<long double> cumVolume, turnover, cumTurnover, interest, cumInterest;
  size_t size() const { return close.size(); }
};

Columns ColumnsOf(const CPriceSeries& series) {
  Columns c;
  for (int32_t i = 0; i < series.GetBarCount(); ++i) {
    const CPriceBar& bar = *series.PeekBar(i);
    c.open.push_back(bar.GetOpen());
    c.high.push_back(bar.GetHigh());
    c.low.push_back(bar.GetLow());
    c.close.push_back(bar.GetClose());
    c.volume.push_back(bar.GetVolume());
    c.cumVolume.push_back(bar.GetCumVolume());
    c.turnover.push_back(bar.GetTurnover());
    c.cumTurnover.push_back(bar.GetCumTurnover());
    c.interest.push_back(bar.GetInterest());
    c.cumInterest.push_back(bar.GetCumInterest());
  }
  return c;
}

// A line of points from bar `first` on (bars one by one).
struct Expected {
  int32_t first = 0;
  Line values;
  // Where given, the size each point's error is measured against instead of
  // its own: a running total's rounding follows the size the total has had,
  // a difference of two averages' the averages' size.
  Line scale = {};
  // Where given, each point's bar: a line with bars left out.
  std::vector<int32_t> bars = {};
  // A line the study leaves empty (the interval studies draw their bars
  // straight from the series).
  bool leftEmpty = false;
};

// The largest size the values have had up to each point.
Line RunningLargest(const Line& values) {
  Line out;
  long double largest = 0;
  for (const long double v : values) out.push_back(largest = std::fmax(largest, std::fabs(v)));
  return out;
}

long double Mean(const std::vector<long double>& x, size_t from, size_t to) {
  long double sum = 0;
  for (size_t j = from; j < to; ++j) sum += x[j];
  return sum / static_cast<long double>(to - from);
}

long double WeightedMean(const std::vector<long double>& x, size_t last, size_t m) {
  long double sum = 0;
  for (size_t j = 0; j < m; ++j) sum += static_cast<long double>(j + 1) * x[last + 1 - m + j];
  return sum / (static_cast<long double>(m) * (m + 1) / 2);
}

// The exponential average from the first value, a + (x - a) * 2 / (n + 1).
std::vector<long double> Ema(const std::vector<long double>& x, long double alpha) {
  std::vector<long double> e(x.size());
  for (size_t i = 0; i < x.size(); ++i) e[i] = i == 0 ? x[0] : e[i - 1] + (x[i] - e[i - 1]) * alpha;
  return e;
}

Expected PriceRoc(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    const long double old = c.close[i - n];
    out.values.push_back(std::fabs(old) > 0.000001L ? (c.close[i] - old) / old * 100 : 0);
  }
  return out;
}

Expected Deviation(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n - 1), {}};
  for (size_t i = n - 1; i < c.size(); ++i) {
    const long double mean = Mean(c.close, i + 1 - n, i + 1);
    long double squares = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) squares += (c.close[j] - mean) * (c.close[j] - mean);
    out.values.push_back(std::sqrt(squares / n));
  }
  return out;
}

// TRIX n / m: E1 the exponential average of the closes from its first
// point (bar n - 1) on, where E2 and E3 start; the rate of E3 in percent of
// E3 from bar 4n - 3; the signal the mean of the newest m rates.
std::vector<Expected> Trix(const Columns& c, size_t n, size_t m) {
  const long double alpha = 2.0L / (n + 1);
  const std::vector<long double> e1 = Ema(c.close, alpha);
  long double e2 = e1[n - 1], e3 = e1[n - 1];
  std::vector<Expected> lines{{static_cast<int32_t>(4 * n - 3), {}}, {static_cast<int32_t>(4 * n - 3 + m - 1), {}}};
  for (size_t i = n; i < c.size(); ++i) {
    const long double before = e3;
    e2 = e2 + (e1[i] - e2) * alpha;
    e3 = e3 + (e2 - e3) * alpha;
    if (i < 4 * n - 3) continue;
    lines[0].values.push_back((e3 - before) / e3 * 100);
    const size_t k = lines[0].values.size();
    if (k >= m) lines[1].values.push_back(Mean(lines[0].values, k - m, k));
  }
  return lines;
}

// HMA n: twice the weighted mean of h = (n + 1) / 2 closes less that of n,
// weighted over s = round(sqrt(n)) of those differences (line 0); the half
// mean is line 1.
std::vector<Expected> Hull(const Columns& c, size_t n) {
  const size_t h = (n + 1) / 2;
  const size_t s = static_cast<size_t>(std::floor(std::sqrt(static_cast<double>(n)) + 0.5));
  std::vector<Expected> lines{{static_cast<int32_t>(n - 1 + s - 1), {}}, {static_cast<int32_t>(h - 1), {}}};
  std::vector<long double> differences;
  for (size_t i = h - 1; i < c.size(); ++i) {
    const long double half = WeightedMean(c.close, i, h);
    lines[1].values.push_back(half);
    if (i < n - 1) continue;
    differences.push_back(2 * half - WeightedMean(c.close, i, n));
    if (differences.size() >= s) lines[0].values.push_back(WeightedMean(differences, differences.size() - 1, s));
  }
  return lines;
}

Expected Detrended(const Columns& c, size_t n) {
  const size_t back = n / 2 + 1;
  Expected out{static_cast<int32_t>(n - back), {}};
  for (size_t i = n; i < c.size(); ++i) out.values.push_back(c.close[i - back] - Mean(c.close, i + 1 - n, i + 1));
  return out;
}

// Aroon n: how many bars back the newest highest high (lowest low) of the
// last n bars lies, as (n - back) / n * 100.
std::vector<Expected> Aroon(const Columns& c, size_t n) {
  std::vector<Expected> lines(2, Expected{static_cast<int32_t>(n - 1), {}});
  for (size_t t = n - 1; t < c.size(); ++t) {
    size_t hi = t + 1 - n, lo = hi;
    for (size_t j = t + 1 - n; j <= t; ++j) {
      if (c.high[j] >= c.high[hi]) hi = j;
      if (c.low[j] <= c.low[lo]) lo = j;
    }
    lines[0].values.push_back(static_cast<long double>(n - (t - hi)) / n * 100);
    lines[1].values.push_back(static_cast<long double>(n - (t - lo)) / n * 100);
  }
  return lines;
}

// The volume index from 1000 at bar 0: each bar whose volume moved the
// kind's way adds its close's change in proportion.
Expected VolumeIndex(const Columns& c, bool positive) {
  Expected out{0, {1000}};
  long double index = 1000;
  for (size_t i = 1; i < c.size(); ++i) {
    const bool moves = positive ? c.volume[i] > c.volume[i - 1] : c.volume[i] < c.volume[i - 1];
    if (moves) index = index + index * (c.close[i] - c.close[i - 1]) / c.close[i - 1];
    out.values.push_back(index);
  }
  return out;
}

// The mass index n: the ranges smoothed by 0.8 / 0.2 from bar 0, again from
// bar 8, their ratio from bar 16 and its sum over the last n bars.
Expected Mass(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n + 15), {}};
  long double e1 = 0, e2 = 0;
  std::vector<long double> ratios(c.size());
  for (size_t i = 0; i < c.size(); ++i) {
    const long double r = c.high[i] - c.low[i];
    e1 = i == 0 ? r : 0.8L * e1 + 0.2L * r;
    if (i == 8) e2 = e1;
    if (i > 8) e2 = 0.8L * e2 + 0.2L * e1;
    if (i < 16) continue;
    ratios[i] = e1 / e2;
    if (i >= n + 15) out.values.push_back(Mean(ratios, i + 1 - n, i + 1) * n);
  }
  return out;
}

// Chaikin's volatility m / d: the ranges' exponential average by 2 / (m + 1)
// from bar 0, its change in percent over d bars from bar m + d - 1.
Expected Volatility(const Columns& c, size_t m, size_t d) {
  std::vector<long double> ranges;
  for (size_t i = 0; i < c.size(); ++i) ranges.push_back(c.high[i] - c.low[i]);
  const std::vector<long double> e = Ema(ranges, 2.0L / (m + 1));
  Expected out{static_cast<int32_t>(m + d - 1), {}};
  for (size_t i = m + d - 1; i < c.size(); ++i)
    out.values.push_back(e[i - d] > 1e-10L ? (e[i] - e[i - d]) / e[i - d] * 100 : 0);
  return out;
}

Expected Momentum(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n - 1), {}};
  for (size_t i = n - 1; i < c.size(); ++i) out.values.push_back(c.close[i] / c.close[i + 1 - n] * 100 - 100);
  return out;
}

// The up and down moves of the n closes to bar t (a move of 0 counts up).
void CloseMoves(const Columns& c, size_t t, size_t n, long double& up, long double& down) {
  up = down = 0;
  for (size_t j = t + 1 - n; j <= t; ++j) {
    const long double move = c.close[j] - c.close[j - 1];
    if (move >= 0)
      up += move;
    else
      down -= move;
  }
}

// CMO n: the up and down moves of the last n bars (a move of 0 is up),
// their balance in percent of all.
Expected Chande(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    long double up = 0, down = 0;
    CloseMoves(c, i, n, up, down);
    out.values.push_back(up + down != 0 ? (up - down) / (up + down) * 100 : 0);
  }
  return out;
}

Expected Awesome(const Columns& c, size_t shortPeriod, size_t longPeriod) {
  std::vector<long double> medians;
  for (size_t i = 0; i < c.size(); ++i) medians.push_back((c.low[i] + c.high[i]) * 0.5L);
  Expected out{static_cast<int32_t>(longPeriod - 1), {}};
  for (size_t i = longPeriod - 1; i < c.size(); ++i)
    out.values.push_back(Mean(medians, i + 1 - shortPeriod, i + 1) - Mean(medians, i + 1 - longPeriod, i + 1));
  return out;
}

// MFI n: the typical prices' flows (at least 1) of the last n bars whose
// typical price rose, in percent of those that rose or fell.
Expected MoneyFlow(const Columns& c, size_t n) {
  std::vector<long double> typical, flows;
  for (size_t i = 0; i < c.size(); ++i) {
    typical.push_back((c.high[i] + c.low[i] + c.close[i]) / 3);
    flows.push_back(std::fmax(1.0L, typical[i] * c.volume[i]));
  }
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    long double up = 0, down = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      if (typical[j] > typical[j - 1]) up += flows[j];
      if (typical[j] < typical[j - 1]) down += flows[j];
    }
    out.values.push_back(up + down > 0.0001L ? 100 * up / (up + down) : 0);
  }
  return out;
}

Expected VolumeRoc(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    const long double old = c.volume[i - n];
    out.values.push_back(old > 1e-10L ? (c.volume[i] - old) / old * 100 : 0);
  }
  return out;
}

Expected WilliamsAD(const Columns& c) {
  Expected out{1, {}};
  long double total = 0;
  for (size_t i = 1; i < c.size(); ++i) {
    const long double change = c.close[i] - c.close[i - 1];
    if (change > 1e-10L) total += c.close[i] - std::fmin(c.close[i - 1], c.low[i]);
    if (change < -1e-10L) total += c.close[i] - std::fmax(c.close[i - 1], c.high[i]);
    out.values.push_back(total);
  }
  return out;
}

// The ultimate oscillator of windows a < b < c: buying pressure over true
// range of each, weighted 4, 2 and 1 in b * c, a * c and a * b parts.
Expected Ultimate(const Columns& c, size_t a, size_t b, size_t longest) {
  std::vector<long double> bp{0}, tr{0};
  for (size_t i = 1; i < c.size(); ++i) {
    const long double pc = c.close[i - 1];
    bp.push_back(c.close[i] - std::fmin(c.low[i], pc));
    tr.push_back(std::fmax(c.high[i] - c.low[i], std::fmax(c.high[i] - pc, pc - c.low[i])));
  }
  auto ratio = [&](size_t i, size_t n) {
    const long double t = Mean(tr, i + 1 - n, i + 1) * n;
    return std::fabs(t) <= 0.0001L ? 0 : Mean(bp, i + 1 - n, i + 1) * n / t;
  };
  const long double w1 = static_cast<long double>(a) * b, w2 = static_cast<long double>(a) * longest,
                    w3 = static_cast<long double>(b) * longest;
  Expected out{static_cast<int32_t>(longest), {}};
  for (size_t i = longest; i < c.size(); ++i)
    out.values.push_back((w1 * ratio(i, longest) + w2 * ratio(i, b) + w3 * ratio(i, a)) / (w1 + w2 + w3) * 100);
  return out;
}

// VHF n: the range of the last n closes over the sum of their n moves.
Expected Vertical(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    long double hi = c.close[i], lo = c.close[i], moves = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      hi = std::fmax(hi, c.close[j]);
      lo = std::fmin(lo, c.close[j]);
      moves += std::fabs(c.close[j] - c.close[j - 1]);
    }
    out.values.push_back(moves == 0 ? 0 : (hi - lo) / moves);
  }
  return out;
}

// Bollinger n: the mean of the last n closes, and twice their population
// deviation above and below it.
std::vector<Expected> Bands(const Columns& c, size_t n) {
  std::vector<Expected> lines(3, Expected{static_cast<int32_t>(n - 1), {}});
  for (size_t i = n - 1; i < c.size(); ++i) {
    const long double mean = Mean(c.close, i + 1 - n, i + 1);
    long double squares = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) squares += (c.close[j] - mean) * (c.close[j] - mean);
    const long double half = std::sqrt(squares / n) * 2;
    lines[0].values.push_back(mean);
    lines[1].values.push_back(mean + half);
    lines[2].values.push_back(mean - half);
  }
  return lines;
}

Expected BarPrices(const Columns& c, bool weighted) {
  Expected out{0, {}};
  for (size_t i = 0; i < c.size(); ++i)
    out.values.push_back(weighted ? (2 * c.close[i] + c.high[i] + c.low[i]) * 0.25L
                                  : (c.high[i] + c.low[i] + c.close[i]) / 3);
  return out;
}

// DMI m / n: the directional moves and true ranges summed over bars 1 to
// n - 1, then smoothed by S - S / n + move; +DI and -DI from bar n, the
// first ADX the mean of the next m DX values, then ((m - 1) ADX + DX) / m
// from bar n + m.
std::vector<Expected> Directional(const Columns& c, size_t m, size_t n) {
  std::vector<Expected> lines{
      {static_cast<int32_t>(n + m), {}}, {static_cast<int32_t>(n), {}}, {static_cast<int32_t>(n), {}}};
  long double plus = 0, minus = 0, range = 0, dxSum = 0, adx = 0;
  for (size_t t = 1; t < c.size(); ++t) {
    const long double up = c.high[t] - c.high[t - 1], down = c.low[t - 1] - c.low[t];
    const long double plusMove = up > 0 && (down <= 0 || up > down) ? up : 0;
    const long double minusMove = down > 0 && (up <= 0 || down > up) ? down : 0;
    const long double tr = std::fmax(
        c.high[t] - c.low[t], std::fmax(std::fabs(c.high[t] - c.close[t - 1]), std::fabs(c.low[t] - c.close[t - 1])));
    if (t < n) {
      plus += plusMove;
      minus += minusMove;
      range += tr;
      continue;
    }
    plus = plus - plus / n + plusMove;
    minus = minus - minus / n + minusMove;
    range = range - range / n + tr;
    const bool flat = std::fabs(range) < 1e-7L;
    const long double pdi = flat ? 0 : plus / range * 100, mdi = flat ? 0 : minus / range * 100;
    lines[1].values.push_back(pdi);
    lines[2].values.push_back(mdi);
    const long double dx = std::fabs(pdi + mdi) < 1e-7L ? 0 : std::fabs(pdi - mdi) / (pdi + mdi) * 100;
    if (t < n + m) {
      dxSum += dx;
      if (t == n + m - 1) adx = dxSum / m;
      continue;
    }
    adx = ((m - 1) * adx + dx) / m;
    lines[0].values.push_back(adx);
  }
  return lines;
}

// The parabolic SAR from a falling start at bar 0 (SAR its high, the
// extreme its low); each bar moves the SAR toward the extreme, a new
// extreme raises the factor while it is below the maximum, and a SAR
// inside the bar reverses the trend at the extreme.
Expected Parabolic(const Columns& c, size_t period, long double step, long double maximum) {
  Expected out{static_cast<int32_t>(std::max<size_t>(1, period)), {}};
  bool rising = false;
  long double sar = c.high[0], extreme = c.low[0], factor = step;
  for (size_t i = 1; i < c.size(); ++i) {
    sar = sar + factor * (extreme - sar);
    if (!rising) {
      if (c.low[i] < extreme) {
        extreme = c.low[i];
        if (factor < maximum) factor += step;
      }
      if (sar < c.high[i]) {
        sar = extreme;
        rising = true;
        extreme = c.high[i];
        factor = step;
      }
    } else {
      if (c.high[i] > extreme) {
        extreme = c.high[i];
        if (factor < maximum) factor += step;
      }
      if (sar > c.low[i]) {
        sar = extreme;
        rising = false;
        extreme = c.low[i];
        factor = step;
      }
    }
    if (i >= period) out.values.push_back(sar);
  }
  return out;
}

// The exponential average seeded with x[0], a x + (1 - a) e, given from
// index max(1, m - 1) on (the seed itself never).
std::vector<long double> Emitted(const std::vector<long double>& x, size_t m, size_t& from) {
  const long double a = 2.0L / (m + 1);
  from = std::max<size_t>(1, m - 1);
  std::vector<long double> out;
  long double e = x[0];
  for (size_t i = 1; i < x.size(); ++i) {
    e = a * x[i] + (1 - a) * e;
    if (i >= from) out.push_back(e);
  }
  return out;
}

// PPO p1 / p2 / p3: the short average's distance from the long one in
// percent of it, its signal the average of those values, and their
// difference.
std::vector<Expected> PercentagePrice(const Columns& c, size_t p1, size_t p2, size_t p3) {
  size_t from1 = 0, from2 = 0, fromSignal = 0;
  const std::vector<long double> e1 = Emitted(c.close, p1, from1), e2 = Emitted(c.close, p2, from2);
  const size_t first = std::max(from1, from2);
  Line ppo;
  for (size_t t = first; t < c.size(); ++t) ppo.push_back((e1[t - from1] - e2[t - from2]) / e2[t - from2] * 100);
  const std::vector<long double> signal = Emitted(ppo, p3, fromSignal);
  std::vector<Expected> lines{{static_cast<int32_t>(first), ppo},
                              {static_cast<int32_t>(first + fromSignal), signal},
                              {static_cast<int32_t>(first + fromSignal), {}}};
  for (size_t k = 0; k < signal.size(); ++k) lines[2].values.push_back(ppo[k + fromSignal] - signal[k]);
  return lines;
}

// Coppock a / b / w: the weighted mean over w bars of the sum of the closes'
// changes in percent over a and over b bars.
Expected Coppock(const Columns& c, size_t a, size_t b, size_t w) {
  const size_t from = std::max(a, b);
  Line sums;
  for (size_t t = from; t < c.size(); ++t)
    sums.push_back((c.close[t] - c.close[t - a]) / c.close[t - a] * 100 +
                   (c.close[t] - c.close[t - b]) / c.close[t - b] * 100);
  Expected out{static_cast<int32_t>(from + w - 1), {}};
  for (size_t k = w - 1; k < sums.size(); ++k) out.values.push_back(WeightedMean(sums, k, w));
  return out;
}

// The Bollinger bands' width in percent of the middle band.
Expected BandWidth(const Columns& c, size_t n) {
  const std::vector<Expected> bands = Bands(c, n);
  Expected out{bands[0].first, {}};
  for (size_t i = 0; i < bands[0].values.size(); ++i)
    out.values.push_back((bands[1].values[i] - bands[2].values[i]) / bands[0].values[i] * 100);
  return out;
}

// Williams' %R n: where the close lies below the highest high of the last
// n bars in their range, -100 to 0 (the reversed kind 0 to 100; the middle
// where the range is flat), and its mean over the last m values.
std::vector<Expected> WilliamsR(const Columns& c, size_t n, size_t m, bool reversed) {
  std::vector<Expected> lines{{static_cast<int32_t>(n - 1), {}}, {static_cast<int32_t>(n + m - 2), {}}};
  for (size_t i = n - 1; i < c.size(); ++i) {
    long double hh = c.high[i], ll = c.low[i];
    for (size_t j = i + 1 - n; j <= i; ++j) {
      hh = std::fmax(hh, c.high[j]);
      ll = std::fmin(ll, c.low[j]);
    }
    const long double r = hh == ll ? -50 : -100 * (hh - c.close[i]) / (hh - ll);
    lines[0].values.push_back(reversed ? -r : r);
    const size_t k = lines[0].values.size();
    if (k >= m) lines[1].values.push_back(Mean(lines[0].values, k - m, k));
  }
  return lines;
}

// AR n over the last n bars' highs and lows from the open, BR over their
// highs and lows from the close before (100 where the divisor is 0).
std::vector<Expected> Sentiment(const Columns& c, size_t n) {
  std::vector<Expected> lines{{static_cast<int32_t>(n - 1), {}}, {static_cast<int32_t>(n), {}}};
  for (size_t i = n - 1; i < c.size(); ++i) {
    long double ho = 0, ol = 0, hc = 0, cl = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      ho += c.high[j] - c.open[j];
      ol += c.open[j] - c.low[j];
      if (j == 0) continue;
      hc += std::fmax(c.high[j] - c.close[j - 1], 0.0L);
      cl += std::fmax(c.close[j - 1] - c.low[j], 0.0L);
    }
    lines[0].values.push_back(ol == 0 ? 100 : 100 * ho / ol);
    if (i >= n) lines[1].values.push_back(cl == 0 ? 100 : 100 * hc / cl);
  }
  return lines;
}

// PSY n: the share of the last n closes above the close before, in percent.
Expected Psychology(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    long double rises = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) rises += c.close[j] > c.close[j - 1] ? 1 : 0;
    out.values.push_back(100 * rises / n);
  }
  return out;
}

// CCI n over the typical prices from bar n - 1 on: the newest one's distance
// from the mean of the last n in 0.015 of their mean deviation.
Expected Commodity(const Columns& c, size_t n) {
  Line typical;
  // The typical prices are the study's inputs, held as doubles: from there
  // the arithmetic is long double.
  for (size_t i = n - 1; i < c.size(); ++i)
    typical.push_back(
        (static_cast<double>(c.low[i]) + static_cast<double>(c.high[i]) + static_cast<double>(c.close[i])) *
        0.3333333333333333);
  Expected out{static_cast<int32_t>(2 * n - 2), {}};
  for (size_t k = n - 1; k < typical.size(); ++k) {
    const long double mean = Mean(typical, k + 1 - n, k + 1);
    long double deviation = 0;
    for (size_t j = k + 1 - n; j <= k; ++j) deviation += std::fabs(typical[j] - mean);
    out.values.push_back((typical[k] - mean) / (deviation / n * 0.015L));
    // The newest price's distance from the mean is as exact as the prices'
    // size: over a narrow window that size is scaled by the same divisor.
    out.scale.push_back(mean / (deviation / n * 0.015L));
  }
  return out;
}

// The price channel n: the lowest low and the highest high of the n bars
// before each bar (its own left out).
std::vector<Expected> Channel(const Columns& c, size_t n) {
  std::vector<Expected> lines(2, Expected{static_cast<int32_t>(n), {}});
  for (size_t i = n; i < c.size(); ++i) {
    long double lo = c.low[i - n], hi = c.high[i - n];
    for (size_t j = i - n; j < i; ++j) {
      lo = std::fmin(lo, c.low[j]);
      hi = std::fmax(hi, c.high[j]);
    }
    lines[0].values.push_back(lo);
    lines[1].values.push_back(hi);
  }
  return lines;
}

// HLC n: the mean of the last n weighted closes.
Expected HighLowClose(const Columns& c, size_t n) {
  const Line weighted = BarPrices(c, true).values;
  Expected out{static_cast<int32_t>(n - 1), {}};
  for (size_t i = n - 1; i < c.size(); ++i) out.values.push_back(Mean(weighted, i + 1 - n, i + 1));
  return out;
}

// RI n / m: each bar's true range, over its close's rise where it rose;
// where the newest of the last n such ratios lies in their range, in
// percent (no division where the range is below 0.0001); smoothed by
// 2 / (m + 1) from the first, given from the (m - 1)-th on.
Expected RangeIndicator(const Columns& c, size_t n, size_t m) {
  Line ratios;
  for (size_t t = 1; t < c.size(); ++t) {
    const long double before = c.close[t - 1];
    const long double tr = std::fmax(c.high[t] - c.low[t], std::fmax(c.high[t] - before, before - c.low[t]));
    ratios.push_back(c.close[t] > before ? tr / (c.close[t] - before) : tr);
  }
  const long double a = 2.0L / (m + 1);
  Expected out{static_cast<int32_t>(n + std::max<size_t>(1, m - 1)), {}};
  long double ri = 0;
  for (size_t j = n - 1; j < ratios.size(); ++j) {
    long double hi = ratios[j], lo = ratios[j];
    for (size_t i = j + 1 - n; i <= j; ++i) {
      hi = std::fmax(hi, ratios[i]);
      lo = std::fmin(lo, ratios[i]);
    }
    const long double raw = hi - lo > 0.0001L ? (ratios[j] - lo) / (hi - lo) * 100 : (ratios[j] - lo) * 100;
    const size_t k = j + 1 - n;
    ri = k == 0 ? raw : a * raw + (1 - a) * ri;
    if (k >= 1 && k + 1 >= m) out.values.push_back(ri);
  }
  return out;
}

// VIDYA n / m: from the close at bar n on, each bar's average moves toward
// the close by 2 / (m + 1) times the absolute Chande momentum of the last n
// moves as a fraction (not at all where the moves sum to no more than
// 0.0001). The average, not the close before, is the step's base: a
// percentage from the close before would throw the line far off the
// prices.
Expected Vidya(const Columns& c, size_t n, size_t m) {
  const long double a = 2.0L / (m + 1);
  Expected out{static_cast<int32_t>(n), {c.close[n]}};
  for (size_t t = n + 1; t < c.size(); ++t) {
    long double up = 0, down = 0;
    CloseMoves(c, t, n, up, down);
    const long double k = up + down > 0.0001L ? a * std::fabs(up - down) / (up + down) : 0;
    out.values.push_back(k * c.close[t] + (1 - k) * out.values.back());
  }
  return out;
}

// DMA s / l / q: the short mean of the closes less the long one, and the
// mean of the last q of those differences.
std::vector<Expected> MeanDifference(const Columns& c, size_t s, size_t l, size_t q) {
  std::vector<Expected> lines{{static_cast<int32_t>(l - 1), {}}, {static_cast<int32_t>(l + q - 2), {}}};
  for (size_t t = l - 1; t < c.size(); ++t) {
    lines[0].values.push_back(Mean(c.close, t + 1 - s, t + 1) - Mean(c.close, t + 1 - l, t + 1));
    const size_t k = lines[0].values.size();
    if (k >= q) lines[1].values.push_back(Mean(lines[0].values, k - q, k));
  }
  return lines;
}

// SR: the highs and the lows each smoothed by a third from bar 0.
std::vector<Expected> ReversalBands(const Columns& c) {
  std::vector<Expected> lines(2, Expected{0, {}});
  long double high = c.high[0], low = c.low[0];
  for (size_t t = 0; t < c.size(); ++t) {
    if (t > 0) {
      high = high + (c.high[t] - high) / 3;
      low = low + (c.low[t] - low) / 3;
    }
    lines[0].values.push_back(high);
    lines[1].values.push_back(low);
  }
  return lines;
}

// PVT: the closes' changes in proportion, times the bar's volume, summed
// from 0 at bar 0.
Expected PriceVolume(const Columns& c) {
  Expected out{0, {0}};
  long double trend = 0;
  for (size_t i = 1; i < c.size(); ++i) {
    trend = trend + (c.close[i] - c.close[i - 1]) / c.close[i - 1] * c.volume[i];
    out.values.push_back(trend);
  }
  out.scale = RunningLargest(out.values);
  return out;
}

// BIAS n: the close's distance from the mean of the last n in percent of
// it; BIAS n / m: the difference of the two means, times 100.
Expected Bias(const Columns& c, size_t n, size_t m) {
  Expected out{static_cast<int32_t>(std::max(n, m) - 1), {}};
  for (size_t i = std::max(n, m) - 1; i < c.size(); ++i) {
    const long double a1 = Mean(c.close, i + 1 - n, i + 1);
    out.values.push_back(m == 0 ? (c.close[i] - a1) / a1 * 100 : (a1 - Mean(c.close, i + 1 - m, i + 1)) * 100);
    // A hundred times a difference of two means is as exact as the means'
    // size, a hundredfold.
    if (m > 0) out.scale.push_back(a1 * 100);
  }
  return out;
}

// EMV n: each bar's move of its midpoint over its box ratio (volume over
// range), the mean of the last n from bar n.
Expected EaseOfMovement(const Columns& c, size_t n) {
  Line moves{0};
  for (size_t i = 1; i < c.size(); ++i) {
    const long double range = c.high[i] - c.low[i];
    const long double box = range <= 1e-10L ? 0 : c.volume[i] * 0.0001L / range;
    moves.push_back(box <= 1e-10L ? 0 : ((c.high[i] + c.low[i]) / 2 - (c.high[i - 1] + c.low[i - 1]) / 2) / box);
  }
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) out.values.push_back(Mean(moves, i + 1 - n, i + 1));
  return out;
}

// A/D: each bar's volume times where its close lies in its range, summed
// from bar 0.
Expected Accumulation(const Columns& c) {
  Expected out{0, {}};
  long double total = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const long double range = c.high[i] - c.low[i];
    if (range > 1e-10L) total += ((c.close[i] - c.low[i]) - (c.high[i] - c.close[i])) / range * c.volume[i];
    out.values.push_back(total);
  }
  out.scale = RunningLargest(out.values);
  return out;
}

// OSC n: the close in percent of the mean of the last n closes, from bar n.
Expected PriceOscillator(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) out.values.push_back(c.close[i] / Mean(c.close, i + 1 - n, i + 1) * 100);
  return out;
}

// CR n: over the last n bars, the highs above and the lows below the
// midpoint of the bar before each, the one sum in percent of the other
// (the point before again where the lows' sum is not above 1e-7).
Expected CenterRate(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n + 1), {}};
  long double value = 0;
  for (size_t i = n + 1; i < c.size(); ++i) {
    long double upper = 0, lower = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      const long double mid = (c.high[j - 1] + c.low[j - 1]) / 2;
      if (c.high[j] > mid) upper += c.high[j] - mid;
      if (mid > c.low[j]) lower += mid - c.low[j];
    }
    if (lower > 1e-7L) value = upper / lower * 100;
    out.values.push_back(value);
  }
  return out;
}

// SI n: each bar's swing against the close n bars before it.
Expected Swing(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    const long double ref = c.close[i - n];
    const long double a = std::fabs(c.high[i] - ref), b = std::fabs(c.low[i] - ref),
                      d = std::fabs(c.high[i] - c.low[i]), e = std::fabs(c.close[i] - ref);
    const long double k = a > b ? a : b;
    const long double r = a > b && a > d   ? a + 0.5L * b + 0.25L * e
                          : b > a && b > d ? b + 0.5L * a + 0.25L * e
                                           : d + 0.25L * e;
    out.values.push_back(k * (ref - c.close[i]) * 50 / n * r);
  }
  return out;
}

// Volume MACD s / l / g: the difference of the volumes' averages from bar
// 0, its signal from the first difference, and the two's difference.
std::vector<Expected> VolumeMacd(const Columns& c, size_t s, size_t l, size_t g) {
  std::vector<Expected> lines(3, Expected{0, {}});
  long double ms = c.volume[0], ml = c.volume[0], signal = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    if (i > 0) {
      ms = ms + 2.0L / (s + 1) * (c.volume[i] - ms);
      ml = ml + 2.0L / (l + 1) * (c.volume[i] - ml);
    }
    const long double difference = ms - ml;
    signal = i == 0 ? difference : signal + 2.0L / (g + 1) * (difference - signal);
    lines[0].values.push_back(difference);
    lines[1].values.push_back(signal);
    lines[2].values.push_back(difference - signal);
    // The differences are as exact as the volumes' averages.
    for (Expected& line : lines) line.scale.push_back(ms);
  }
  return lines;
}

// VR n: over the last n bars, the volume of those that closed below their
// open and half that of the unchanged ones, in percent of the rising ones'
// and the same half (the point before again where that is not above 1e-8).
Expected VolumeRatio(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n + 1), {}};
  long double value = 0;
  for (size_t i = n + 1; i < c.size(); ++i) {
    long double down = 0, up = 0, flat = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      const long double move = c.open[j] - c.close[j];
      if (move > 1e-8L)
        down += c.volume[j];
      else if (move < -1e-8L)
        up += c.volume[j];
      else
        flat += c.volume[j];
    }
    const long double half = flat * 0.5L;
    if (up + half > 1e-8L) value = (down + half) / (up + half) * 100;
    out.values.push_back(value);
  }
  return out;
}

// AC a / b: the awesome oscillator less its mean over the last a values.
Expected Acceleration(const Columns& c, size_t a, size_t b) {
  const Line awesome = Awesome(c, a, b).values;
  Expected out{static_cast<int32_t>(std::max(a, b) + a - 2), {}};
  for (size_t k = a - 1; k < awesome.size(); ++k) out.values.push_back(awesome[k] - Mean(awesome, k + 1 - a, k + 1));
  return out;
}

// Chaikin's oscillator: the accumulation (ranges above 1e-8) smoothed by a
// half and by 2 / 11 from bar 0, their difference from bar 9.
std::vector<Expected> Chaikin(const Columns& c) {
  std::vector<Expected> lines{{9, {}}, {0, {}}, {0, {}}, {0, {}}};
  long double total = 0, e3 = 0, e10 = 0;
  const long double keep = 0.8181818181818181, take = 0.18181818181818182;
  for (size_t i = 0; i < c.size(); ++i) {
    const long double range = c.high[i] - c.low[i];
    if (range > 1e-8L) total += ((c.close[i] - c.low[i]) - (c.high[i] - c.close[i])) / range * c.volume[i];
    e3 = i == 0 ? total : e3 * 0.5L + total * 0.5L;
    e10 = i == 0 ? total : e10 * keep + total * take;
    lines[1].values.push_back(total);
    lines[2].values.push_back(e3);
    lines[3].values.push_back(e10);
    if (i >= 9) lines[0].values.push_back(e3 - e10);
  }
  // All four follow the running total's size.
  const Line largest = RunningLargest(lines[1].values);
  for (Expected& line : lines)
    line.scale.assign(largest.end() - static_cast<std::ptrdiff_t>(line.values.size()), largest.end());
  return lines;
}

// The alligator's three lines: the medians' mean over p bars at bar p - 1,
// then smoothed by 1 / p.
std::vector<Expected> Alligator(const Columns& c, std::initializer_list<size_t> periods) {
  Line medians;
  for (size_t i = 0; i < c.size(); ++i) medians.push_back((c.high[i] + c.low[i]) * 0.5L);
  std::vector<Expected> lines;
  for (const size_t p : periods) {
    Expected line{static_cast<int32_t>(p - 1), {Mean(medians, 0, p)}};
    for (size_t i = p; i < c.size(); ++i)
      line.values.push_back(line.values.back() + (medians[i] - line.values.back()) / p);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The modified average's step, ((p - 1) e + x) / p, over `x` from its first
// value (the seed, which gives no point).
Line Modified(const Line& x, size_t p) {
  Line out;
  long double e = x[0];
  for (size_t i = 1; i < x.size(); ++i) out.push_back(e = ((p - 1) * e + x[i]) / p);
  return out;
}

// Slow stochastics2 n / k / d: the raw stochastic from bar n - 1, smoothed
// by k, then by d into %K and again by d into %D, each a point later than
// its input; J is 3 %K - 2 %D.
std::vector<Expected> SlowStochastics2(const Columns& c, size_t n, size_t k, size_t d) {
  Line raw;
  for (size_t i = n - 1; i < c.size(); ++i) {
    long double hh = 0, ll = 1e9L;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      hh = std::fmax(hh, c.high[j]);
      ll = std::fmin(ll, c.low[j]);
    }
    raw.push_back((c.close[i] - ll) / (hh - ll) * 100);
  }
  const Line slowK = Modified(Modified(raw, k), d);
  const Line slowD = Modified(slowK, d);
  std::vector<Expected> lines{
      {static_cast<int32_t>(n + 1), slowK}, {static_cast<int32_t>(n + 2), slowD}, {static_cast<int32_t>(n + 2), {}}};
  for (size_t j = 0; j < slowD.size(); ++j) lines[2].values.push_back(3 * slowK[j + 1] - 2 * slowD[j]);
  return lines;
}

// %BB n / f: where the close lies between the bands of f population
// deviations about the mean of the last n closes, as a fraction.
Expected PercentB(const Columns& c, size_t n, long double factor) {
  Expected out{static_cast<int32_t>(n - 1), {}};
  for (size_t i = n - 1; i < c.size(); ++i) {
    const long double mean = Mean(c.close, i + 1 - n, i + 1);
    long double squares = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) squares += (c.close[j] - mean) * (c.close[j] - mean);
    const long double half = std::sqrt(squares / n) * factor;
    out.values.push_back((c.close[i] - (mean - half)) / (2 * half));
  }
  return out;
}

// WAP of the closes weighted by volume, over the last `period` bars, or
// from bar 0 where period is 0.
Expected VolumeWeighted(const Columns& c, size_t period) {
  const size_t first = period == 0 ? 0 : period - 1;
  Expected out{static_cast<int32_t>(first), {}};
  long double weighted = 0, volume = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    if (period == 0) {
      weighted += c.close[i] * c.volume[i];
      volume += c.volume[i];
    } else if (i >= first) {
      weighted = volume = 0;
      for (size_t j = i + 1 - period; j <= i; ++j) {
        weighted += c.close[j] * c.volume[j];
        volume += c.volume[j];
      }
    }
    if (i >= first) out.values.push_back(weighted / volume);
  }
  return out;
}

// Donchian n: the highest high, the middle and the lowest low of the last n
// bars.
std::vector<Expected> Donchian(const Columns& c, size_t n) {
  std::vector<Expected> lines(3, Expected{static_cast<int32_t>(n - 1), {}});
  for (size_t i = n - 1; i < c.size(); ++i) {
    long double hh = c.high[i], ll = c.low[i];
    for (size_t j = i + 1 - n; j <= i; ++j) {
      hh = std::fmax(hh, c.high[j]);
      ll = std::fmin(ll, c.low[j]);
    }
    lines[0].values.push_back(hh);
    lines[1].values.push_back((hh + ll) * 0.5L);
    lines[2].values.push_back(ll);
  }
  return lines;
}

// The MACD histogram f / s / g: the difference of the closes' averages from
// bar 0 less its own average (from 0), every bar a point.
Expected MacdHistogram(const Columns& c, size_t f, size_t s, size_t g) {
  const long double af = 2.0L / (f + 1), as = 2.0L / (s + 1), ag = 2.0L / (g + 1);
  Expected out{0, {0}};
  long double fast = c.close[0], slow = c.close[0], signal = 0;
  for (size_t t = 1; t < c.size(); ++t) {
    fast = (1 - af) * fast + af * c.close[t];
    slow = (1 - as) * slow + as * c.close[t];
    const long double macd = fast - slow;
    signal = ag * macd + (1 - ag) * signal;
    out.values.push_back(macd - signal);
  }
  return out;
}

// IMI n: the rises from the open of the last n bars in percent of all their
// moves from the open.
Expected IntradayMomentum(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n - 1), {}};
  for (size_t i = n - 1; i < c.size(); ++i) {
    long double up = 0, down = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      if (c.close[j] > c.open[j])
        up += c.close[j] - c.open[j];
      else
        down += c.open[j] - c.close[j];
    }
    // A window without movement gives its bar no point.
    if (up + down > 0.0001L) {
      out.values.push_back(100 * up / (up + down));
      out.bars.push_back(static_cast<int32_t>(i));
    }
  }
  return out;
}

// Envelopes n / p: the simple, weighted or exponential average of the closes
// p percent above and below.
std::vector<Expected> Envelopes(const Columns& c, size_t n, long double percent, int method) {
  std::vector<Expected> lines(2, Expected{static_cast<int32_t>(n - 1), {}});
  long double ema = c.close[0];
  for (size_t i = 0; i < c.size(); ++i) {
    if (i > 0) ema = ema + (c.close[i] - ema) * (2.0L / (n + 1));
    if (i + 1 < n) continue;
    const long double average = method == 0   ? Mean(c.close, i + 1 - n, i + 1)
                                : method == 1 ? WeightedMean(c.close, i, n)
                                              : ema;
    lines[0].values.push_back(average * (1 + percent * 0.01L));
    lines[1].values.push_back(average * (1 - percent * 0.01L));
  }
  return lines;
}

// The average true range n from bar n: the seed is the true ranges of bars
// 0 to n - 2 over n, then ((n - 1) ATR + TR) / n.
Expected TrueRangeAverage(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  long double sum = 0, atr = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const long double tr = i == 0 ? c.high[0] - c.low[0]
                                  : std::fmax(c.high[i] - c.low[i], std::fmax(std::fabs(c.close[i - 1] - c.high[i]),
                                                                              std::fabs(c.close[i - 1] - c.low[i])));
    if (i + 1 < n) {
      sum += tr;
    } else if (i + 1 == n) {
      atr = sum / n;
    } else {
      atr = ((n - 1) * atr + tr) / n;
      out.values.push_back(atr);
    }
  }
  return out;
}

// ATR4 n: the close four average true ranges above and below.
std::vector<Expected> TrueRangeBands(const Columns& c, size_t n) {
  const Expected atr = TrueRangeAverage(c, n);
  std::vector<Expected> lines(2, Expected{atr.first, {}});
  for (size_t k = 0; k < atr.values.size(); ++k) {
    const long double close = c.close[k + n];
    lines[0].values.push_back(close + 4 * atr.values[k]);
    lines[1].values.push_back(close - 4 * atr.values[k]);
  }
  return lines;
}

// Super trend n / m: bands m average true ranges about the median; the
// trend turns where the close leaves the band before, and the band on the
// trend's side never gives ground. Points from bar n + 1.
Expected SuperTrend(const Columns& c, size_t n, size_t m) {
  const Expected atr = TrueRangeAverage(c, n);
  Expected out{static_cast<int32_t>(n + 1), {}};
  long double upperBefore = 0, lowerBefore = 0;
  int trendBefore = 1;
  for (size_t i = n; i < c.size(); ++i) {
    const long double median = (c.high[i] + c.low[i]) / 2, a = atr.values[i - n];
    long double upper = median + m * a, lower = median - m * a;
    int trend = trendBefore;
    if (i > n) {
      trend = c.close[i] > upperBefore ? 1 : c.close[i] < lowerBefore ? -1 : trendBefore;
      if (trend == 1) {
        if (lowerBefore > lower) lower = lowerBefore;
        out.values.push_back(lower);
      } else {
        if (upperBefore < upper) upper = upperBefore;
        out.values.push_back(upper);
      }
    }
    upperBefore = upper;
    lowerBefore = lower;
    trendBefore = trend;
  }
  return out;
}

// OBV from bar 1: each bar's volume added where the close rose, taken off
// where it fell; MOBV s / l its means over s and l points.
std::vector<Expected> BalanceVolume(const Columns& c, size_t s, size_t l) {
  std::vector<Expected> lines{{1, {}}, {static_cast<int32_t>(s), {}}, {static_cast<int32_t>(l), {}}};
  long double v = 0;
  for (size_t i = 1; i < c.size(); ++i) {
    if (c.close[i] > c.close[i - 1]) v += c.volume[i];
    if (c.close[i] < c.close[i - 1]) v -= c.volume[i];
    lines[0].values.push_back(v);
    const size_t k = lines[0].values.size();
    if (k >= s) lines[1].values.push_back(Mean(lines[0].values, k - s, k));
    if (k >= l) lines[2].values.push_back(Mean(lines[0].values, k - l, k));
  }
  return lines;
}

// The exponential average of `x` by 2 / (p + 1) from x[0], one value an
// entry.
Line Smoothed(const Line& x, size_t p) {
  Line out;
  for (size_t i = 0; i < x.size(); ++i)
    out.push_back(i == 0 ? x[0] : 2.0L / (p + 1) * x[i] + (1 - 2.0L / (p + 1)) * out.back());
  return out;
}

// Guppy: the closes' exponential averages of the twelve periods, each from
// bar p - 1 (bar 1 for a period of 1).
std::vector<Expected> Guppy(const Columns& c, std::initializer_list<size_t> periods) {
  std::vector<Expected> lines;
  for (const size_t p : periods) {
    const Line e = Smoothed(c.close, p);
    const size_t from = std::max<size_t>(1, p - 1);
    lines.push_back({static_cast<int32_t>(from), Line(e.begin() + static_cast<std::ptrdiff_t>(from), e.end())});
  }
  return lines;
}

// The force index n: the change of the closes' simple mean over n times the
// bar's volume, from bar n.
Expected Force(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t t = n; t < c.size(); ++t) {
    const long double mean = Mean(c.close, t + 1 - n, t + 1);
    out.values.push_back((mean - Mean(c.close, t - n, t)) * c.volume[t]);
    // A difference of two means is as exact as the means' size, here times
    // the volume.
    out.scale.push_back(mean * c.volume[t]);
  }
  return out;
}

// ADR n: the bar's midpoint with half the mean range of the n bars before
// it above and below, from bar n.
std::vector<Expected> DailyRange(const Columns& c, size_t n) {
  Line ranges;
  for (size_t t = 0; t < c.size(); ++t) ranges.push_back(c.high[t] - c.low[t]);
  std::vector<Expected> lines(2, Expected{static_cast<int32_t>(n), {}});
  for (size_t t = n; t < c.size(); ++t) {
    const long double d = Mean(ranges, t - n, t);
    lines[0].values.push_back((c.high[t] + c.low[t] + d) * 0.5L);
    lines[1].values.push_back((c.high[t] + c.low[t] - d) * 0.5L);
  }
  return lines;
}

// JAX n: E follows the weighted close by its relative distance from the
// closes' mean (where that lies inside (0, 1)); X is the mean of the last
// three closes-over-E times the weighted close, less its excess over E.
std::vector<Expected> Jax(const Columns& c, size_t n) {
  std::vector<Expected> lines{{static_cast<int32_t>(n - 1), {}},
                              {static_cast<int32_t>(n + 1), {}},
                              {static_cast<int32_t>(n + 1), {}},
                              {static_cast<int32_t>(n + 1), {}}};
  const Line wc = BarPrices(c, true).values;
  Line q;
  long double carried = 0;
  for (size_t t = n - 1; t < c.size(); ++t) {
    const long double m = Mean(c.close, t + 1 - n, t + 1);
    const long double v = std::fabs(wc[t] - m) / m;
    if (v > 0 && v < 1) carried = t == n - 1 ? wc[t] : (1 - v) * carried + v * wc[t];
    const long double e = carried;
    lines[0].values.push_back(e);
    q.push_back(e != 0 ? c.close[t] / e * wc[t] : c.close[t] * wc[t]);
    if (t < n + 1) continue;
    const long double s = (q[q.size() - 3] + q[q.size() - 2] + q.back()) / 3;
    const long double k = e != 0 ? (s - e) / (3 * e) : s;
    const long double x = (1 - k) * s;
    lines[1].values.push_back(e);
    lines[2].values.push_back(x);
    lines[3].values.push_back(x);
  }
  return lines;
}

// The price oscillator short / long: the short mean less the long one from
// bar long - 1, or the short exponential average less the long one from
// bar 0; in points or in percent of the long one.
Expected PriceOscillatorOf(const Columns& c, size_t shortPeriod, size_t longPeriod, bool percent, bool exponential) {
  Expected out{exponential ? 0 : static_cast<int32_t>(longPeriod - 1), {}};
  long double es = c.close[0], el = c.close[0];
  const long double as = 2.0L / (shortPeriod + 1), al = 2.0L / (longPeriod + 1);
  for (size_t t = 0; t < c.size(); ++t) {
    if (exponential && t > 0) {
      el = (1 - al) * el + al * c.close[t];
      es = (1 - as) * es + as * c.close[t];
    }
    if (!exponential && t + 1 < longPeriod) continue;
    const long double s = exponential ? es : Mean(c.close, t + 1 - shortPeriod, t + 1);
    const long double l = exponential ? el : Mean(c.close, t + 1 - longPeriod, t + 1);
    out.values.push_back(percent ? (s - l) / l * 100 : s - l);
  }
  return out;
}

// SMI p1 / p2 / p3, averaged over p4: the close's distance from the middle
// of the last p1 bars' range, both smoothed twice, as a percentage of half
// the range.
std::vector<Expected> MomentumIndex(const Columns& c, size_t p1, size_t p2, size_t p3, size_t p4) {
  Line d, r;
  for (size_t t = 0; t < c.size(); ++t) {
    if (t + 1 < p1) {
      d.push_back(0);
      r.push_back(0);
      continue;
    }
    long double hh = c.high[t], ll = c.low[t];
    for (size_t j = t + 1 - p1; j <= t; ++j) {
      hh = std::fmax(hh, c.high[j]);
      ll = std::fmin(ll, c.low[j]);
    }
    d.push_back(c.close[t] - (hh + ll) * 0.5L);
    r.push_back(hh - ll);
  }
  const Line d2 = Smoothed(Smoothed(d, p2), p3), r2 = Smoothed(Smoothed(r, p2), p3);
  std::vector<Expected> lines{{static_cast<int32_t>(p1 - 1), {}}, {static_cast<int32_t>(p1 + p4 - 2), {}}};
  for (size_t t = p1 - 1; t < c.size(); ++t) {
    lines[0].values.push_back(r2[t] != 0 ? d2[t] * 2 / r2[t] * 100 : 0);
    // The close's distance from the range's middle is as exact as the
    // close's size, taken here over half the range.
    lines[0].scale.push_back(r2[t] != 0 ? c.close[t] * 200 / std::fabs(r2[t]) : 0);
    const size_t k = lines[0].values.size();
    if (k < p4) continue;
    lines[1].values.push_back(Mean(lines[0].values, k - p4, k));
    lines[1].scale.push_back(
        *std::max_element(lines[0].scale.end() - static_cast<std::ptrdiff_t>(p4), lines[0].scale.end()));
  }
  return lines;
}

// The middle of the highest high and the lowest low of the k bars to bar t.
long double MidRange(const Columns& c, size_t t, size_t k) {
  long double hh = c.high[t], ll = c.low[t];
  for (size_t j = t + 1 - k; j <= t; ++j) {
    hh = std::fmax(hh, c.high[j]);
    ll = std::fmin(ll, c.low[j]);
  }
  return (hh + ll) * 0.5L;
}

// Ichimoku p1..p5: the conversion and base lines over p1 and p2 bars, the
// close p4 - 1 bars back, and the two leading spans p5 - 1 bars ahead.
std::vector<Expected> Ichimoku(const Columns& c, size_t p1, size_t p2, size_t p3, size_t p4, size_t p5) {
  std::vector<Expected> lines{{static_cast<int32_t>(p1 - 1), {}},
                              {static_cast<int32_t>(p2 - 1), {}},
                              {1, {}},
                              {static_cast<int32_t>(std::max(p1, p2) + p5 - 2), {}},
                              {static_cast<int32_t>(p3 + p5 - 2), {}}};
  for (size_t t = 0; t < c.size(); ++t) {
    if (t + 1 >= p1) lines[0].values.push_back(MidRange(c, t, p1));
    if (t + 1 >= p2) lines[1].values.push_back(MidRange(c, t, p2));
    if (t + 1 > p4) lines[2].values.push_back(c.close[t]);
    if (t + 1 >= std::max(p1, p2)) lines[3].values.push_back((MidRange(c, t, p1) + MidRange(c, t, p2)) * 0.5L);
    if (t + 1 >= p3) lines[4].values.push_back(MidRange(c, t, p3));
  }
  return lines;
}

// Fast stochastics p / d: where the close lies in the range of the last p
// bars in percent, from bar p; its mean over d values, and 3 %K - 2 %D.
std::vector<Expected> FastStochastics(const Columns& c, size_t p, size_t d) {
  std::vector<Expected> lines{
      {static_cast<int32_t>(p), {}}, {static_cast<int32_t>(p + d), {}}, {static_cast<int32_t>(p + d), {}}};
  for (size_t i = p; i < c.size(); ++i) {
    long double hh = 0, ll = 1000000000.0L;
    for (size_t j = i + 1 - p; j <= i; ++j) {
      hh = std::fmax(hh, c.high[j]);
      ll = std::fmin(ll, c.low[j]);
    }
    const long double k = hh - ll != 0 ? 100 * (c.close[i] - ll) / (hh - ll) : 0;
    lines[0].values.push_back(k);
    const size_t n = lines[0].values.size();
    if (i < p + d) continue;
    const long double mean = Mean(lines[0].values, n - d, n);
    lines[1].values.push_back(mean);
    lines[2].values.push_back(3 * k - 2 * mean);
  }
  return lines;
}

// The exponential average of `x` by 2 / (k + 1) from x[0], given from
// index max(1, k - 1) on; or, `simple`, the mean of every k values.
Line SmoothedFrom(const Line& x, size_t k, bool simple = false) {
  Line out;
  if (simple) {
    for (size_t i = k - 1; i < x.size(); ++i) out.push_back(Mean(x, i + 1 - k, i + 1));
    return out;
  }
  long double e = x[0];
  for (size_t i = 1; i < x.size(); ++i) {
    e = 2.0L / (k + 1) * x[i] + (1 - 2.0L / (k + 1)) * e;
    if (i + 1 >= k) out.push_back(e);
  }
  return out;
}

// TSI n / m: the closes' moves smoothed twice, in percent of their sizes
// smoothed the same way.
Expected TrueStrength(const Columns& c, size_t n, size_t m) {
  Line moves, sizes;
  for (size_t i = 1; i < c.size(); ++i) {
    moves.push_back(c.close[i] - c.close[i - 1]);
    sizes.push_back(std::fabs(moves.back()));
  }
  const Line e2 = SmoothedFrom(SmoothedFrom(moves, n), m), a2 = SmoothedFrom(SmoothedFrom(sizes, n), m);
  Expected out{static_cast<int32_t>(n + m - 1), {}};
  for (size_t k = 0; k < e2.size(); ++k) out.values.push_back(100 * e2[k] / a2[k]);
  return out;
}

// TSI2 r / s1 / s2: the same over the closes' changes across r bars, by
// simple or exponential averages, and the mean of all its values so far.
std::vector<Expected> TrueStrength2(const Columns& c, size_t r, size_t s1, size_t s2, bool simple) {
  Line moves, sizes;
  for (size_t i = r; i < c.size(); ++i) {
    moves.push_back(c.close[i] - c.close[i - r]);
    sizes.push_back(std::fabs(moves.back()));
  }
  const Line e2 = SmoothedFrom(SmoothedFrom(moves, s1, simple), s2, simple);
  const Line a2 = SmoothedFrom(SmoothedFrom(sizes, s1, simple), s2, simple);
  const int32_t first = static_cast<int32_t>(r + s1 + s2 - 2);
  std::vector<Expected> lines(2, Expected{first, {}});
  long double total = 0;
  for (size_t k = 0; k < e2.size(); ++k) {
    lines[0].values.push_back(100 * e2[k] / a2[k]);
    total += lines[0].values.back();
    lines[1].values.push_back(total / (k + 1));
  }
  return lines;
}

// TEMA n: 3 E1 - 3 E2 + E3 of the closes' averages, each taken over the one
// before from its first value, from bar 3n - 3.
Expected TripleAverage(const Columns& c, size_t n) {
  size_t from = 0;
  const Line e1 = Emitted(c.close, n, from), e2 = Emitted(e1, n, from), e3 = Emitted(e2, n, from);
  const size_t shift = std::max<size_t>(1, n - 1);
  Expected out{static_cast<int32_t>(3 * shift), {}};
  for (size_t i = 0; i < e3.size(); ++i) out.values.push_back(3 * e1[2 * shift + i] - 3 * e2[shift + i] + e3[i]);
  return out;
}

// The inverse of every close.
Expected Inverse(const Columns& c) {
  Expected out{0, {}};
  for (size_t i = 0; i < c.size(); ++i) out.values.push_back(1 / c.close[i]);
  return out;
}

// CDP: the typical price with the bar's range and its distance from the high
// and the low about it, and each line's mean over three bars.
std::vector<Expected> PivotPoints(const Columns& c) {
  std::vector<Expected> lines(10, Expected{0, {}});
  for (size_t a = 5; a < 10; ++a) lines[a].first = 2;
  for (size_t i = 0; i < c.size(); ++i) {
    const long double p = (c.close[i] + c.low[i] + c.high[i]) / 3, range = c.high[i] - c.low[i];
    const long double values[5] = {p + range, 2 * p - c.low[i], p, 2 * p - c.high[i], p - range};
    for (size_t a = 0; a < 5; ++a) {
      lines[a].values.push_back(values[a]);
      if (i >= 2) lines[a + 5].values.push_back(Mean(lines[a].values, i - 2, i + 1));
    }
  }
  return lines;
}

// VAMA: the closes' means over each period weighted by the bars' volumes
// (at least 1).
std::vector<Expected> VolumeAdjusted(const Columns& c, std::initializer_list<size_t> periods) {
  std::vector<Expected> lines;
  for (const size_t p : periods) {
    Expected line{static_cast<int32_t>(p - 1), {}};
    for (size_t i = p - 1; i < c.size(); ++i) {
      long double weighted = 0, weights = 0;
      for (size_t j = i + 1 - p; j <= i; ++j) {
        const long double w = std::fmax(1.0L, c.volume[j]);
        weighted += w * c.close[j];
        weights += w;
      }
      line.values.push_back(weighted / weights);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The walk's bars again, with session totals apart from the bars' own
// amounts (a session of eight bars) and open interest as a total and its
// change; one bar in 97 carries no open interest.
std::unique_ptr<CPriceSeries> WithTotals(const CPriceSeries& walk) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbolFlags(1, 1, 1);
  double cumVolume = 0, cumTurnover = 0, previousInterest = 0;
  for (int32_t i = 0; i < walk.GetBarCount(); ++i) {
    const CPriceBar& b = *walk.PeekBar(i);
    if (i % 8 == 0) cumVolume = cumTurnover = 0;
    cumVolume += b.GetVolume();
    cumTurnover += b.GetTurnover();
    const double interest = i % 97 == 5 ? 0.0 : 20000.0 + std::fmod(i * 37.0, 900.0);
    auto bar = std::make_unique<CPriceBar>(b.GetTime(), b.GetOpen(), b.GetClose(), b.GetHigh(), b.GetLow(), cumVolume,
                                           cumTurnover, b.GetVolume(), b.GetTurnover(), interest);
    bar->SetInterest(interest - previousInterest);
    previousInterest = interest;
    series->AddBar(std::move(bar));
  }
  return series;
}

Expected LeftEmpty() {
  Expected none;
  none.leftEmpty = true;
  return none;
}

// One quantity of every bar, from bar 0.
Expected Quantities(const Line& q) { return Expected{0, q}; }

// The mean of the newest n quantities from bar n - 1 on, by a running sum:
// the first n added up, then the leaving one taken off and the entering one
// added. The sum's rounding follows the largest quantity that has passed
// through it.
Expected RunningMean(const Line& q, size_t n) {
  Expected out{static_cast<int32_t>(n - 1), {}};
  long double sum = 0;
  const Line largest = RunningLargest(q);
  for (size_t i = 0; i < q.size(); ++i) {
    if (i >= n) sum -= q[i - n];
    sum += q[i];
    if (i + 1 < n) continue;
    out.values.push_back(sum / n);
    out.scale.push_back(largest[i]);
  }
  return out;
}

// The Herrick payoff index: from the first bar's open interest and median,
// each bar with open interest moves K by its payoff, smoothed and scaled.
// The payoff is a difference of two medians, each rounded at its own size:
// a point's error follows the medians' size carried through the payoff.
Expected Herrick(const Columns& c, long double oneCentMove, long double smoothing) {
  Expected out;
  long double k = 0, interest0 = c.cumInterest[0], median0 = (c.high[0] + c.low[0]) * 0.5L;
  for (size_t t = 1; t < c.size(); ++t) {
    const long double interest = c.cumInterest[t], median = (c.high[t] + c.low[t]) * 0.5L;
    if (interest < 0.000001L) continue;
    const long double d = 2 * std::fabs(interest - interest0) / std::fmax(interest, interest0);
    const long double f = median > median0 ? 1 + d : 1 - d;
    const long double g = (median - median0) * oneCentMove * c.volume[t];
    k = (k + (f * g - k) * smoothing) * 0.00001L;
    out.bars.push_back(static_cast<int32_t>(t));
    out.values.push_back(k);
    out.scale.push_back(std::fmax(std::fabs(k), std::fabs(f) * (median + median0) * std::fabs(oneCentMove) *
                                                    c.volume[t] * std::fabs(smoothing) * 0.00001L));
    interest0 = interest;
    median0 = median;
  }
  out.first = out.bars.empty() ? 0 : out.bars.front();
  return out;
}

// The butterfly of three series paired by position, to the shortest.
Expected Butterfly(const Columns& own, const Columns& leg1, const Columns& leg2) {
  Expected out{0, {}};
  const size_t count = std::min({own.size(), leg1.size(), leg2.size()});
  for (size_t k = 0; k < count; ++k) out.values.push_back(own.close[k] - 2 * leg1.close[k] + leg2.close[k]);
  return out;
}

// The spread of the own closes over series 1's, paired by position to the
// shorter, and its mean over n by the running sum.
std::vector<Expected> Spread(const Columns& own, const Columns& leg, size_t n) {
  std::vector<Expected> lines{{0, {}}};
  const size_t count = std::min(own.size(), leg.size());
  for (size_t k = 0; k < count; ++k) lines[0].values.push_back(own.close[k] - leg.close[k]);
  lines.push_back(RunningMean(lines[0].values, n));
  return lines;
}

TEST(EveryStudy, FullComputationsStayWithinTheWrittenOutOrder) {
  const auto series = Walk(200000, 500, 0x9E3779B97F4A7C15ull);
  const Columns c = ColumnsOf(*series);
  const auto totals = WithTotals(*series);
  const Columns t = ColumnsOf(*totals);
  // A chart of the walk with two compare series: series 1 ends before the
  // own one, series 2 before series 1.
  StudyChart compare(Walk(200000, 500, 0x9E3779B97F4A7C15ull));
  compare.view.SetSeries(1, Walk(190000, 300, 0xD1B54A32D192ED03ull));
  compare.view.SetSeries(2, Walk(170000, 400, 0x8BB84B93962EACC9ull));
  const Columns leg1 = ColumnsOf(*compare.view.GetSeries(1)), leg2 = ColumnsOf(*compare.view.GetSeries(2));
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CStudy>()> make;
    std::function<std::vector<Expected>()> reference;
  };
  CPriceSeries* s = series.get();
  auto one = [](Expected e) { return std::vector<Expected>{std::move(e)}; };
  const Case cases[] = {
      {"PROC", [&] { return Bound<CStudyPROC>(*s, uint16_t{12}, 0, int16_t{1}, int16_t{0}, uint16_t{6}, 0); },
       [&] { return one(PriceRoc(c, 12)); }},
      {"SD", [&] { return Bound<CStudySD>(*s, uint16_t{20}, 1); }, [&] { return one(Deviation(c, 20)); }},
      {"SD 300", [&] { return Bound<CStudySD>(*s, uint16_t{300}, 1); }, [&] { return one(Deviation(c, 300)); }},
      {"TRIX", [&] { return Bound<CStudyTRIX>(*s, uint16_t{12}, uint16_t{9}); }, [&] { return Trix(c, 12, 9); }},
      {"HMA", [&] { return Bound<CStudyHMA>(*s, uint16_t{16}); }, [&] { return Hull(c, 16); }},
      {"HMA 300", [&] { return Bound<CStudyHMA>(*s, uint16_t{300}); }, [&] { return Hull(c, 300); }},
      {"DPO", [&] { return Bound<CStudyDPO>(*s, uint16_t{20}); }, [&] { return one(Detrended(c, 20)); }},
      {"Aroon", [&] { return Bound<CStudyAO>(*s, uint16_t{25}); }, [&] { return Aroon(c, 25); }},
      {"Aroon 200", [&] { return Bound<CStudyAO>(*s, uint16_t{200}); }, [&] { return Aroon(c, 200); }},
      {"PVI", [&] { return Bound<CStudyNVI>(*s, int16_t{CStudyNVI::kPositive}); },
       [&] { return one(VolumeIndex(c, true)); }},
      {"NVI", [&] { return Bound<CStudyNVI>(*s, int16_t{CStudyNVI::kNegative}); },
       [&] { return one(VolumeIndex(c, false)); }},
      {"MI", [&] { return Bound<CStudyMI>(*s, uint16_t{25}); }, [&] { return one(Mass(c, 25)); }},
      {"Volatility", [&] { return Bound<CStudyVolatility>(*s, uint16_t{10}, 10); },
       [&] { return one(Volatility(c, 10, 10)); }},
      // A window longer than the stretches the averages are kept in.
      {"Volatility 1500/900", [&] { return Bound<CStudyVolatility>(*s, uint16_t{1500}, 900); },
       [&] { return one(Volatility(c, 1500, 900)); }},
      {"MOM", [&] { return Bound<CStudyMOM>(*s, uint16_t{9}, uint16_t{6}, 0); }, [&] { return one(Momentum(c, 9)); }},
      {"CMO", [&] { return Bound<CStudyCMO>(*s, uint16_t{20}); }, [&] { return one(Chande(c, 20)); }},
      {"AO", [&] { return Bound<CStudyBWAO>(*s, uint16_t{5}, uint16_t{34}); }, [&] { return one(Awesome(c, 5, 34)); }},
      {"MFI", [&] { return Bound<CStudyMFI>(*s, uint16_t{14}); }, [&] { return one(MoneyFlow(c, 14)); }},
      {"VROC", [&] { return Bound<CStudyVRC>(*s, uint16_t{12}, 0, uint16_t{0}); },
       [&] { return one(VolumeRoc(c, 12)); }},
      {"WAD", [&] { return Bound<CStudyWAD>(*s); }, [&] { return one(WilliamsAD(c)); }},
      {"UOS", [&] { return Bound<CStudyUOS>(*s, uint16_t{7}, uint16_t{14}, uint16_t{28}); },
       [&] { return one(Ultimate(c, 7, 14, 28)); }},
      {"VHF", [&] { return Bound<CStudyVHF>(*s, uint16_t{28}); }, [&] { return one(Vertical(c, 28)); }},
      // Its four-block lanes run on the wide route only.
      {"BOLL", [&] { return Bound<CStudyBOLL>(*s, uint16_t{20}, int32_t{CStudyBOLL::kSimple}, 2.0, 0, 3); },
       [&] { return Bands(c, 20); }},
      {"TP", [&] { return Bound<CStudyTP>(*s); }, [&] { return one(BarPrices(c, false)); }},
      {"WC", [&] { return Bound<CStudyWC>(*s); }, [&] { return one(BarPrices(c, true)); }},
      {"DMI", [&] { return Bound<CStudyDMI>(*s, uint16_t{14}, uint16_t{14}); }, [&] { return Directional(c, 14, 14); }},
      {"DMI 6/20", [&] { return Bound<CStudyDMI>(*s, uint16_t{6}, uint16_t{20}); },
       [&] { return Directional(c, 6, 20); }},
      {"PAR", [&] { return Bound<CStudyPAR>(*s, uint16_t{9}, 0.02, 0.2); },
       [&] { return one(Parabolic(c, 9, 0.02, 0.2)); }},
      {"PPO", [&] { return Bound<CStudyPPO>(*s, uint16_t{12}, uint16_t{26}, uint16_t{9}); },
       [&] { return PercentagePrice(c, 12, 26, 9); }},
      {"PPO 30/5/1", [&] { return Bound<CStudyPPO>(*s, uint16_t{30}, uint16_t{5}, uint16_t{1}); },
       [&] { return PercentagePrice(c, 30, 5, 1); }},
      {"CPK", [&] { return Bound<CStudyCPK>(*s, uint16_t{14}, uint16_t{11}, uint16_t{10}); },
       [&] { return one(Coppock(c, 14, 11, 10)); }},
      {"BBW", [&] { return Bound<CStudyBBW>(*s, uint16_t{20}, int32_t{CStudyBOLL::kSimple}, 2.0, 0, 3); },
       [&] { return one(BandWidth(c, 20)); }},
      {"WMS", [&] { return Bound<CStudyWMS>(*s, uint16_t{12}, 0); }, [&] { return WilliamsR(c, 12, 6, false); }},
      {"V3GoI reversed", [&] { return Bound<CStudyV3GoI>(*s, uint16_t{30}, 1); },
       [&] { return WilliamsR(c, 30, 6, true); }},
      {"ARBR", [&] { return Bound<CStudyARBR>(*s, uint16_t{26}); }, [&] { return Sentiment(c, 26); }},
      {"PSY", [&] { return Bound<CStudyPSY>(*s, uint16_t{12}); }, [&] { return one(Psychology(c, 12)); }},
      {"CCI", [&] { return Bound<CStudyCCI>(*s, uint16_t{14}); }, [&] { return one(Commodity(c, 14)); }},
      {"PCI", [&] { return Bound<CStudyPCI>(*s, uint16_t{20}); }, [&] { return Channel(c, 20); }},
      {"HLC", [&] { return Bound<CStudyHLC>(*s, uint16_t{12}); }, [&] { return one(HighLowClose(c, 12)); }},
      {"RI", [&] { return Bound<CStudyRI>(*s, uint16_t{14}, uint16_t{5}); },
       [&] { return one(RangeIndicator(c, 14, 5)); }},
      {"VIDYA", [&] { return Bound<CStudyVIDYA>(*s, uint16_t{9}, uint16_t{5}); }, [&] { return one(Vidya(c, 9, 5)); }},
      {"DMA", [&] { return Bound<CStudyDMA>(*s, uint16_t{10}, uint16_t{60}, uint16_t{10}); },
       [&] { return MeanDifference(c, 10, 60, 10); }},
      {"SR", [&] { return Bound<CStudySR>(*s); }, [&] { return ReversalBands(c); }},
      {"PVT", [&] { return Bound<CStudyPVT>(*s); }, [&] { return one(PriceVolume(c)); }},
      {"BIAS", [&] { return Bound<CStudyBIAS>(*s, uint16_t{6}, uint16_t{0}); }, [&] { return one(Bias(c, 6, 0)); }},
      {"BIAS 6/12", [&] { return Bound<CStudyBIAS>(*s, uint16_t{6}, uint16_t{12}); },
       [&] { return one(Bias(c, 6, 12)); }},
      {"EMV", [&] { return Bound<CStudyEMV>(*s, uint16_t{14}); }, [&] { return one(EaseOfMovement(c, 14)); }},
      {"AD", [&] { return Bound<CStudyAD>(*s); }, [&] { return one(Accumulation(c)); }},
      {"OSC", [&] { return Bound<CStudyOSC>(*s, uint16_t{10}); }, [&] { return one(PriceOscillator(c, 10)); }},
      {"CR", [&] { return Bound<CStudyCR>(*s, uint16_t{26}); }, [&] { return one(CenterRate(c, 26)); }},
      {"SI", [&] { return Bound<CStudySI>(*s, uint16_t{5}); }, [&] { return one(Swing(c, 5)); }},
      {"VMACD", [&] { return Bound<CStudyVMACD>(*s, uint16_t{12}, uint16_t{26}, uint16_t{9}); },
       [&] { return VolumeMacd(c, 12, 26, 9); }},
      {"VR", [&] { return Bound<CStudyVR>(*s, uint16_t{26}); }, [&] { return one(VolumeRatio(c, 26)); }},
      {"AC", [&] { return Bound<CStudyBWAC>(*s, uint16_t{5}, uint16_t{34}); },
       [&] { return one(Acceleration(c, 5, 34)); }},
      {"CO", [&] { return Bound<CStudyCO>(*s); }, [&] { return Chaikin(c); }},
      {"Alligator",
       [&] {
         auto study = Bound<CStudyBWAG>(*s, uint16_t{13}, uint16_t{8}, uint16_t{5}, 8, 5, 3);
         study->SetPriceField(4);
         return study;
       },
       [&] {
         return Alligator(c, {13, 8, 5});
       }},
      {"STO2", [&] { return Bound<CStudySTO2>(*s, uint16_t{9}, uint16_t{3}, uint16_t{3}, 0); },
       [&] { return SlowStochastics2(c, 9, 3, 3); }},
      {"BOLB", [&] { return Bound<CStudyBOLB>(*s, uint16_t{20}, 2.0); }, [&] { return one(PercentB(c, 20, 2.0)); }},
      {"WAP", [&] { return Bound<CStudyWAP>(*s, 3, 0, 0); }, [&] { return one(VolumeWeighted(c, 0)); }},
      {"WAP 30", [&] { return Bound<CStudyWAP>(*s, 3, 30, 1); }, [&] { return one(VolumeWeighted(c, 30)); }},
      {"DON",
       [&] {
         auto study = Bound<CStudyDON>(*s, uint16_t{10});
         study->SetPriceField(1);
         return study;
       },
       [&] { return Donchian(c, 10); }},
      {"MACDH", [&] { return Bound<CStudyMACDH>(*s, uint16_t{12}, uint16_t{26}, uint16_t{9}); },
       [&] { return one(MacdHistogram(c, 12, 26, 9)); }},
      {"IMI", [&] { return Bound<CStudyIMI>(*s, uint16_t{7}); }, [&] { return one(IntradayMomentum(c, 7)); }},
      {"ENV", [&] { return Bound<CStudyENV>(*s, uint16_t{25}, 3.0, 0, 3); }, [&] { return Envelopes(c, 25, 3.0, 0); }},
      {"ENV weighted", [&] { return Bound<CStudyENV>(*s, uint16_t{25}, 3.0, 1, 3); },
       [&] { return Envelopes(c, 25, 3.0, 1); }},
      {"ENV exponential", [&] { return Bound<CStudyENV>(*s, uint16_t{25}, 3.0, 2, 3); },
       [&] { return Envelopes(c, 25, 3.0, 2); }},
      {"ATR4", [&] { return Bound<CStudyATR4>(*s, uint16_t{14}); }, [&] { return TrueRangeBands(c, 14); }},
      {"ST", [&] { return Bound<CStudyST>(*s, uint16_t{10}, uint16_t{3}); }, [&] { return one(SuperTrend(c, 10, 3)); }},
      {"OBV", [&] { return Bound<CStudyOBV>(*s); },
       [&] {
         std::vector<Expected> lines = BalanceVolume(c, 1, 1);
         lines.resize(1);
         return lines;
       }},
      {"MOBV", [&] { return Bound<CStudyMOBV>(*s, uint16_t{12}, uint16_t{26}); },
       [&] { return BalanceVolume(c, 12, 26); }},
      {"GMMA",
       [&] {
         return Bound<CStudyGMMA>(*s, CStudyGMMA::Periods{3, 5, 8, 10, 12, 15},
                                  CStudyGMMA::Periods{30, 35, 40, 45, 50, 60});
       },
       [&] {
         return Guppy(c, {3, 5, 8, 10, 12, 15, 30, 35, 40, 45, 50, 60});
       }},
      {"FI", [&] { return Bound<CStudyFI>(*s, uint16_t{13}, int16_t{0}); }, [&] { return one(Force(c, 13)); }},
      {"ADR", [&] { return Bound<CStudyADR>(*s, uint16_t{14}); }, [&] { return DailyRange(c, 14); }},
      {"JAX", [&] { return Bound<CStudyJAX>(*s, uint16_t{10}); }, [&] { return Jax(c, 10); }},
      {"POSC",
       [&] {
         return Bound<CStudyPOSC>(*s, uint16_t{10}, uint16_t{20}, int32_t{CStudyPOSC::kPercent},
                                  uint16_t{CStudyPOSC::kSimple});
       },
       [&] { return one(PriceOscillatorOf(c, 10, 20, true, false)); }},
      {"POSC exponential points",
       [&] {
         return Bound<CStudyPOSC>(*s, uint16_t{12}, uint16_t{26}, int32_t{CStudyPOSC::kPoints},
                                  uint16_t{CStudyPOSC::kExponential});
       },
       [&] { return one(PriceOscillatorOf(c, 12, 26, false, true)); }},
      {"SMI", [&] { return Bound<CStudySMI>(*s, uint16_t{13}, uint16_t{25}, uint16_t{2}, uint16_t{9}, 1); },
       [&] { return MomentumIndex(c, 13, 25, 2, 9); }},
      {"IKH", [&] { return Bound<CStudyIKH>(*s, uint16_t{9}, uint16_t{26}, uint16_t{52}, uint16_t{26}, uint16_t{26}); },
       [&] { return Ichimoku(c, 9, 26, 52, 26, 26); }},
      {"FSTO", [&] { return Bound<CStudyFSTO>(*s, uint16_t{14}, uint16_t{1}, uint16_t{3}, 0); },
       [&] { return FastStochastics(c, 14, 3); }},
      {"TSI", [&] { return Bound<CStudyTSI>(*s, uint16_t{25}, uint16_t{13}); },
       [&] { return one(TrueStrength(c, 25, 13)); }},
      {"TSI2",
       [&] {
         auto study = Bound<CStudyTSI2>(*s, uint16_t{5}, uint16_t{25}, uint16_t{13});
         study->SetMethods(0, 1);
         return study;
       },
       [&] { return TrueStrength2(c, 5, 25, 13, false); }},
      {"TSI2 simple",
       [&] {
         auto study = Bound<CStudyTSI2>(*s, uint16_t{5}, uint16_t{25}, uint16_t{13});
         study->SetMethods(0, 0);
         return study;
       },
       [&] { return TrueStrength2(c, 5, 25, 13, true); }},
      {"TEMA", [&] { return Bound<CStudyTEMA>(*s, uint16_t{14}); }, [&] { return one(TripleAverage(c, 14)); }},
      {"INV", [&] { return Bound<CStudyINV>(*s); }, [&] { return one(Inverse(c)); }},
      {"CDP", [&] { return Bound<CStudyCDP>(*s); }, [&] { return PivotPoints(c); }},
      {"VAMA",
       [&] {
         return Bound<CStudyVAMA>(*s, uint16_t{9}, uint16_t{18}, uint16_t{27}, uint16_t{50}, uint16_t{100},
                                  kLineMaskAll);
       },
       [&] {
         return VolumeAdjusted(c, {9, 18, 27, 50, 100});
       }},
      {"Volume(Total)", [&] { return Bound<CStudyVolume>(*totals); }, [&] { return one(Quantities(t.cumVolume)); }},
      {"Volume(Interval)", [&] { return Bound<CStudyVolumeInterval>(*totals); },
       [&] {
         return std::vector<Expected>{LeftEmpty(), RunningMean(t.volume, 10)};
       }},
      {"Turnover(Total)", [&] { return Bound<CStudyTurnover>(*totals); },
       [&] { return one(Quantities(t.cumTurnover)); }},
      {"Turnover(Interval)", [&] { return Bound<CStudyTurnoverInterval>(*totals); },
       [&] {
         return std::vector<Expected>{LeftEmpty(), RunningMean(t.turnover, 10)};
       }},
      {"Open Interest(Total)", [&] { return Bound<CStudyOpenInterest>(*totals, uint16_t{551}); },
       [&] { return one(Quantities(t.cumInterest)); }},
      {"Open Interest(Interval)", [&] { return Bound<CStudyOpenInterest>(*totals, uint16_t{552}); },
       [&] { return one(Quantities(t.interest)); }},
      {"HPI", [&] { return Bound<CStudyHPI>(*totals, 100, 10); }, [&] { return one(Herrick(t, 100, 10)); }},
      {"HPI 25/3", [&] { return Bound<CStudyHPI>(*totals, 25, 3); }, [&] { return one(Herrick(t, 25, 3)); }},
      {"BTF",
       [&] {
         auto study = std::make_unique<CStudyBTF>(compare.chart, compare.Series(), 0);
         study->SetSeries(compare.Series());
         return study;
       },
       [&] { return one(Butterfly(c, leg1, leg2)); }},
      {"SPD",
       [&] {
         auto study = std::make_unique<CStudySPD>(compare.chart, compare.Series(), 0, uint16_t{12});
         study->SetSeries(compare.Series());
         return study;
       },
       [&] { return Spread(c, leg1, 12); }},
  };
  BothRoutes routes;
  for (const Case& k : cases) {
    const std::vector<Expected> expected = k.reference();
    routes.Each([&] {
      std::unique_ptr<CStudy> study = k.make();
      study->SetStudyData();
      for (size_t line = 0; line < expected.size(); ++line) {
        const CStudyValueArray& got = study->GetValues(static_cast<int>(line));
        const Expected& want = expected[line];
        ASSERT_EQ(got.size(), want.values.size()) << k.name << " line " << line;
        if (want.leftEmpty) continue;
        ASSERT_FALSE(got.empty()) << k.name << " line " << line;
        EXPECT_EQ(got.front().bar, want.first) << k.name << " line " << line;
        if (want.bars.empty()) {
          EXPECT_TRUE(got.IsRun()) << k.name << " line " << line;
        }
        for (size_t i = 0; i < want.bars.size(); ++i)
          ASSERT_EQ(got[i].bar, want.bars[i]) << k.name << " line " << line << " point " << i;
        size_t worst = 0;
        long double worstError = 0;
        for (size_t i = 0; i < got.size(); ++i) {
          const long double size = want.scale.empty() ? std::fabs(want.values[i]) : want.scale[i];
          const long double error = std::fabs(got.ValueAt(i) - want.values[i]) / std::fmax(1.0L, size);
          if (!(error <= worstError)) {
            worstError = error;
            worst = i;
          }
        }
        EXPECT_LE(worstError, 1e-12L) << k.name << " line " << line << " at point " << worst << ": "
                                      << got.ValueAt(worst) << " against " << static_cast<double>(want.values[worst]);
      }
    });
  }
}

// The pivotal point's seven levels (R2, R1, PP, S1, S2, R3, S3) from the
// previous period's high, low and close.
std::vector<long double> PivotLevels(long double high, long double low, long double close) {
  const long double p = (high + low + close) / 3, range = high - low;
  return {p + (high - low), 2 * p - low, p, 2 * p - high, p - (high - low), p + 2 * range, p - 2 * range};
}

// Its levels are no line but seven numbers: from the chart's own bar before
// the newest on a daily chart of the daily kind, else from the period's bars
// the history reply brings (the year's and the quarter's highest high,
// lowest low and last close; the first of the two bars of the shorter kinds).
TEST(EveryStudy, PivotalLevelsStayWithinTheWrittenOutOrder) {
  const auto series = Walk(3000, 60, 0x5DEECE66Dull);
  const Columns c = ColumnsOf(*series);
  const auto reply = Walk(12, 3, 0xA0761D6478BD642Full);
  const Columns r = ColumnsOf(*reply);
  auto period = [&](size_t count) {
    long double high = r.high[0], low = r.low[0];
    for (size_t i = 1; i < count; ++i) {
      high = std::fmax(high, r.high[i]);
      low = std::fmin(low, r.low[i]);
    }
    return PivotLevels(high, low, r.close[count - 1]);
  };
  auto twelve = Walk(12, 3, 0xA0761D6478BD642Full), three = Walk(3, 3, 0xA0761D6478BD642Full),
       two = Walk(2, 3, 0xA0761D6478BD642Full);
  struct Case {
    const char* name;
    int32_t kind;
    // The history reply, none for the chart's own bars.
    CPriceSeries* reply;
    std::vector<long double> expected;
  };
  const size_t last = c.size() - 1;
  const Case cases[] = {
      {"daily on a daily chart", 4, nullptr, PivotLevels(c.high[last - 1], c.low[last - 1], c.close[last - 1])},
      {"yearly", 0, twelve.get(), period(12)},
      {"quarterly", 1, three.get(), period(3)},
      {"monthly", 2, two.get(), PivotLevels(r.high[0], r.low[0], r.close[0])},
      {"weekly", 3, two.get(), PivotLevels(r.high[0], r.low[0], r.close[0])},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto study = Bound<CStudyPP>(*series, k.kind, 0, 0, 5, 1, 0);
    if (k.reply)
      study->OnHistory(k.reply);
    else
      study->SetStudyData();
    for (int n = 0; n < CStudyPP::kLevels; ++n) {
      const long double want = k.expected[static_cast<size_t>(n)];
      EXPECT_LE(std::fabs(study->GetLevel(n).value - want) / std::fmax(1.0L, std::fabs(want)), 1e-12L)
          << "level " << n << ": " << study->GetLevel(n).value << " against " << static_cast<double>(want);
    }
  }
}

// The zig-zag of one price field (0 open, 1 high, 2 low, 3 close, 4 the high
// or the low, whichever lies farther from the reference) by a reversal of
// `amount` points or percent: its turning points are prices of bars, and
// its legs are added up step by step, so the line is compared to the bit.
class ZigZag {
 public:
  ZigZag(const Columns& c, int field, bool points, double amount)
      : m_c(c), m_field(field), m_points(points), m_amount(amount), m_count(static_cast<int32_t>(c.size())) {}

  std::vector<double> Line() const {
    std::vector<double> line;
    Pivot state{Start(), 0, -1};
    line.push_back(state.price);
    Pivot found;
    while (Find(state, found)) {
      Leg(line, state.price, state.bar, found.price, found.bar);
      state = found;
    }
    const int32_t last = m_count - 1;
    if (found.bar > 0) {
      Leg(line, state.price, state.bar, found.price, found.bar);
      if (found.bar + 1 < m_count) Leg(line, found.price, found.bar, End(found.price), last);
    } else if (state.bar + 1 < m_count) {
      Leg(line, state.price, state.bar, End(state.price), last);
    }
    return line;
  }

 private:
  struct Pivot {
    double price = -1.0;
    int32_t bar = -1;
    int direction = -1;
  };
  double Open(int32_t i) const { return static_cast<double>(m_c.open[static_cast<size_t>(i)]); }
  double High(int32_t i) const { return static_cast<double>(m_c.high[static_cast<size_t>(i)]); }
  double Low(int32_t i) const { return static_cast<double>(m_c.low[static_cast<size_t>(i)]); }
  double Close(int32_t i) const { return static_cast<double>(m_c.close[static_cast<size_t>(i)]); }
  bool Price(int32_t i, double reference, double& p) const {
    switch (m_field) {
      case 0: p = Open(i); return true;
      case 1: p = High(i); return true;
      case 2: p = Low(i); return true;
      case 3: p = Close(i); return true;
      case 4: p = std::fabs(Low(i) - reference) >= std::fabs(High(i) - reference) ? Low(i) : High(i); return true;
      default: return false;
    }
  }
  bool Moves(double p, double base) const {
    return m_points ? std::fabs(p - base) >= m_amount : std::fabs(p - base) / base * 100 >= m_amount;
  }
  bool Find(const Pivot& start, Pivot& result) const {
    result = Pivot{};
    if (start.bar < 0 || start.bar + 1 >= m_count) return false;
    double extreme = start.price;
    int direction = start.direction;
    for (int32_t i = start.bar + 1; i < m_count; ++i) {
      double p = 0;
      if (!Price(i, start.price, p)) return false;
      if (Moves(p, start.price)) {
        const int g = p - start.price > 0 ? 1 : 0;
        if (direction == -1) {
          result = {p, i, g};
          direction = g;
          extreme = p;
        } else if (g == direction && ((g == 1 && p >= extreme) || (g == 0 && p <= extreme))) {
          result = {p, i, g};
          extreme = p;
        }
      }
      if (Moves(p, extreme) && (p - extreme > 0 ? 1 : 0) != direction && result.price > 0 && result.bar > 0) {
        result.direction = p - extreme > 0 ? 1 : 0;
        return true;
      }
    }
    return false;
  }
  double Start() const {
    if (m_field != 4) return m_field == 0 ? Open(0) : m_field == 1 ? High(0) : m_field == 2 ? Low(0) : Close(0);
    Pivot high, low;
    const bool fromHigh = Find({High(0), 0, -1}, high), fromLow = Find({Low(0), 0, -1}, low);
    double s = 0;
    if (fromHigh && !fromLow) s = High(0);
    if (fromLow && !fromHigh) s = Low(0);
    if (fromHigh && fromLow)
      s = low.bar < high.bar || (low.bar == high.bar && std::fabs(low.price - Low(0)) > std::fabs(high.price - High(0)))
              ? Low(0)
              : High(0);
    if (s > 0) return s;
    const int32_t last = m_count - 1;
    return std::fabs(Low(0) - High(last)) >= std::fabs(High(0) - Low(last)) ? Low(0) : High(0);
  }
  double End(double from) const {
    const int32_t last = m_count - 1;
    if (m_field == 4) return std::fabs(Low(last) - from) >= std::fabs(High(last) - from) ? Low(last) : High(last);
    double p = Close(last);
    Price(last, from, p);
    return p;
  }
  static void Leg(std::vector<double>& line, double from, int32_t j, double to, int32_t k) {
    const double step = (to - from) / (k - j);
    double value = from;
    for (int32_t b = j + 1; b <= k; ++b) line.push_back(value += step);
  }

  const Columns& m_c;
  int m_field;
  bool m_points;
  double m_amount;
  int32_t m_count;
};

TEST(EveryStudy, ZigZagTurnsWhereTheWrittenOutSearchTurns) {
  const auto series = Walk(100000, 300, 0xBF58476D1CE4E5B9ull);
  const Columns c = ColumnsOf(*series);
  struct Case {
    const char* name;
    int field;
    int32_t mode;
    double amount;
  };
  const Case cases[] = {
      {"close, 5 percent", 3, 0, 5.0}, {"high, 2 percent", 1, 0, 2.0},         {"low, 12 percent", 2, 0, 12.0},
      {"open, 1.5 points", 0, 1, 1.5}, {"high and low, 3 percent", 4, 0, 3.0}, {"high and low, 0.8 points", 4, 1, 0.8},
  };
  BothRoutes routes;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<double> want = ZigZag(c, k.field, k.mode != 0, k.amount).Line();
    routes.Each([&] {
      auto study = Bound<CStudyZZ>(*series, k.amount, k.mode);
      study->SetPriceField(k.field);
      study->SetStudyData();
      const CStudyValueArray& got = study->GetValues(0);
      ASSERT_EQ(got.size(), want.size());
      EXPECT_TRUE(got.IsRun());
      EXPECT_EQ(got.front().bar, 0);
      for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got.ValueAt(i), want[i]) << "bar " << i;
    });
  }
}

// A price rounded to six significant digits through its text: as many
// decimals as the six leave beside the whole digits, or, below 1, six past
// the zeros that lead the first digit.
double SixDigits(double value) {
  if (value == 0) return value;
  const double size = std::fabs(value);
  int decimals = 0;
  if (size >= 1) {
    int digits = 0;
    for (double power = 1; size >= power; power *= 10) ++digits;
    decimals = std::max(6 - digits, 0);
  } else {
    int zeros = 0;
    for (double power = 10; size * power < 1; power *= 10) ++zeros;
    decimals = 6 + zeros;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::strtod(text, nullptr);
}

// The volume profile holds, for the visible bars (from the first visible
// bar's time to the last's), each bar's own volume summed at its close
// rounded to six digits; bars of one rounded close share a level. Prices
// and whole volumes: compared to the bit.
TEST(EveryStudy, VolumeProfileSumsTheVisibleBarsAtTheirRoundedCloses) {
  struct Case {
    const char* name;
    int32_t first, last;
  };
  const Case cases[] = {{"every bar", 0, 59999}, {"a stretch", 20000, 31000}, {"the newest bar", 59999, 59999}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StudyChart chart(Walk(60000, 200, 0x94D049BB133111EBull));
    chart.view.AddSeriesToTimeAxis(0);
    chart.view.SetVisibleRange(k.first, k.last);
    const Columns c = ColumnsOf(*chart.Series());
    std::map<double, double> want;
    for (int32_t i = k.first; i <= k.last; ++i)
      want[SixDigits(static_cast<double>(c.close[static_cast<size_t>(i)]))] +=
          static_cast<double>(c.volume[static_cast<size_t>(i)]);
    double largest = 0;
    for (const auto& level : want) largest = std::max(largest, level.second);
    CStudyVD& study = chart.Attach(std::make_unique<CStudyVD>(nullptr, nullptr, 0, int16_t{1}));
    study.SetStudyData();
    const std::map<double, double>& got = study.GetTable();
    ASSERT_EQ(got.size(), want.size());
    auto g = got.begin();
    for (auto w = want.cbegin(); w != want.cend(); ++g, ++w) {
      ASSERT_EQ(g->first, w->first);
      ASSERT_EQ(g->second, w->second) << "at level " << w->first;
    }
    EXPECT_EQ(study.GetLargestVolume(), largest);
  }
}

// The open, high, low and previous-close levels are the instrument's quote
// fields as they arrive: each field's text read as a number replaces its
// level when it is above 0.0000001, and anything else (a zero, an empty or
// a foreign text, a negative price) leaves the level as it was.
TEST(EveryStudy, OpenHighLowLevelsFollowTheirFieldsTexts) {
  const auto series = Walk(4000, 60, 0xE7037ED1A0B428DBull);
  const Columns c = ColumnsOf(*series);
  CStudyOHLP study(nullptr, series.get(), 0);
  COHLPWatcher watcher(7);
  watcher.SetStudy(&study);
  const uint16_t fields[CStudyOHLP::kLevels] = {154, 144, 145, 153};
  const char* const junk[] = {"0", "", "abc", "-3.5", "1e-8"};
  double want[CStudyOHLP::kLevels] = {0, 0, 0, 0};
  for (size_t i = 1; i < c.size(); ++i) {
    const long double prices[CStudyOHLP::kLevels] = {c.open[i], c.high[i], c.low[i], c.close[i - 1]};
    for (int n = 0; n < CStudyOHLP::kLevels; ++n) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", static_cast<double>(prices[n]));
      const bool spoilt = (i + static_cast<size_t>(n)) % 7 == 0;
      const std::string sent = spoilt ? junk[i % 5] : text;
      watcher.OnItemValue("", fields[n], 1, sent);
      const double read = std::strtod(sent.c_str(), nullptr);
      if (read > 0.0000001) want[n] = read;
      ASSERT_EQ(study.GetLevel(n).value, want[n]) << "bar " << i << " field " << fields[n] << " text " << sent;
    }
  }
  // A field the study does not watch moves no level.
  watcher.OnItemValue("", 146, 1, "77");
  for (int n = 0; n < CStudyOHLP::kLevels; ++n) EXPECT_EQ(study.GetLevel(n).value, want[n]);
}

}  // namespace CV_TEST_NS
