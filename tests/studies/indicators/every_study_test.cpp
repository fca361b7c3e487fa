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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "studies/indicators/study_aroon.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_bw.h"
#include "studies/indicators/study_cmo.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_hma.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/indicators/study_mom.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_proc.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_simd.h"
#include "studies/indicators/study_tp.h"
#include "studies/indicators/study_trix.h"
#include "studies/indicators/study_uos.h"
#include "studies/indicators/study_vhf.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_vroc.h"
#include "studies/indicators/study_wad.h"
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
  ~BothRoutes() { AllowStudyWideRoute(true); }
  template <class Run>
  void Each(Run run) {
    for (bool wide : {true, false}) {
      AllowStudyWideRoute(wide);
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
// start, both routes give the same points to the bit.
TEST(EveryStudy, RegroupingWideRoutesGiveTheNarrowRoutesPointsToTheBit) {
  const auto series = Walk(3000, 60, 0x5DEECE66Dull);
  using Make = std::function<std::unique_ptr<CStudy>()>;
  std::vector<std::pair<std::string, Make>> cases;
  for (const uint16_t n : {1, 2, 3, 4, 5, 7, 20, 33})
    cases.push_back({"SD " + std::to_string(n), [&, n] { return Bound<CStudySD>(*series, n, 3); }});
  cases.push_back({"UOS 7/14/28", [&] { return Bound<CStudyUOS>(*series, uint16_t{7}, uint16_t{14}, uint16_t{28}); }});
  cases.push_back({"UOS 3/5/9", [&] { return Bound<CStudyUOS>(*series, uint16_t{3}, uint16_t{5}, uint16_t{9}); }});
  cases.push_back({"NVI", [&] { return Bound<CStudyNVI>(*series, int16_t{CStudyNVI::kNegative}); }});
  cases.push_back({"PVI", [&] { return Bound<CStudyNVI>(*series, int16_t{CStudyNVI::kPositive}); }});
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    std::vector<CStudyValue> points[2];
    for (const bool wide : {true, false}) {
      AllowStudyWideRoute(wide);
      const auto study = make();
      study->SetStudyData();
      const CStudyValueArray& line = study->GetValues(0);
      for (size_t i = 0; i < line.size(); ++i) points[wide].push_back(line[i]);
    }
    AllowStudyWideRoute(true);
    ASSERT_EQ(points[0].size(), points[1].size());
    ASSERT_GT(points[0].size(), 2900u);
    for (size_t i = 0; i < points[0].size(); ++i) {
      ASSERT_EQ(points[0][i].bar, points[1][i].bar) << i;
      ASSERT_EQ(points[0][i].value, points[1][i].value) << "bar " << points[0][i].bar;
    }
  }
}

// ---- full computations against the written-out order ----

using Line = std::vector<long double>;

struct Columns {
  std::vector<long double> open, high, low, close, volume;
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
  }
  return c;
}

// A line of points from bar `first` on (bars one by one).
struct Expected {
  int32_t first = 0;
  Line values;
};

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

// CMO n: the up and down moves of the last n bars (a move of 0 is up),
// their balance in percent of all.
Expected Chande(const Columns& c, size_t n) {
  Expected out{static_cast<int32_t>(n), {}};
  for (size_t i = n; i < c.size(); ++i) {
    long double up = 0, down = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      const long double move = c.close[j] - c.close[j - 1];
      if (move >= 0)
        up += move;
      else
        down -= move;
    }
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

TEST(EveryStudy, FullComputationsStayWithinTheWrittenOutOrder) {
  const auto series = Walk(200000, 500, 0x9E3779B97F4A7C15ull);
  const Columns c = ColumnsOf(*series);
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
        ASSERT_FALSE(got.empty()) << k.name << " line " << line;
        EXPECT_EQ(got.front().bar, want.first) << k.name << " line " << line;
        EXPECT_TRUE(got.IsRun()) << k.name << " line " << line;
        size_t worst = 0;
        long double worstError = 0;
        for (size_t i = 0; i < got.size(); ++i) {
          const long double error =
              std::fabs(got.ValueAt(i) - want.values[i]) / std::fmax(1.0L, std::fabs(want.values[i]));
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

}  // namespace CV_TEST_NS
