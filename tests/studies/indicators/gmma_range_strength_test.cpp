// Range Indicator and the two True Strength Index studies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_ri.h"
#include "studies/indicators/study_tsi.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars with gaps, flat stretches and closes both above and below the one
// before.
std::unique_ptr<CPriceSeries> Varied(int count, uint32_t seed) {
  const std::vector<double> closes = WalkCloses(count, {seed, 40.0, 30, 24, 17, 0.5, 4.0});
  // A second generator, seeded from the same number, draws spreads and opens, so one count and
  // seed reproduce the same bars on every run.
  XorShift32 random(seed * 3 + 5);
  std::vector<Row> rows;
  double open = closes[0];
  for (double c : closes) {
    const double spread = static_cast<double>(random.Next() % 6) * 0.25;
    // The spread is 0 to 1.25 in quarter steps and goes outside both open and close, so high and
    // low always enclose them. With spread 0 and an open equal to the close, the bar has no height
    // at all.
    rows.push_back({open, std::max(open, c) + spread, std::min(open, c) - spread, c, 1000, 1000 * c});
    // The next open lies a quarter below, at, or a quarter above this close, which is where the
    // small gaps between bars come from.
    open = c + static_cast<double>(random.Next() % 3) * 0.25 - 0.25;
  }
  return MakeSeries(rows);
}

// The Range Indicator by its definition, window extremes searched whole.
std::vector<CStudyValue> Range(const CPriceSeries& s, int n, int m) {
  // ratio[i] belongs to bar i + 1, because bar 0 has no previous close to measure from.
  std::vector<double> ratio;
  for (int32_t t = 1; t < s.GetBarCount(); ++t) {
    const CPriceBar* b = s.PeekBar(t);
    const double cp = s.PeekBar(t - 1)->GetClose();
    // The differences need no absolute value: high minus low is never negative here, so a negative
    // gap term cannot win the maximum.
    const double tr = std::max({b->GetHigh() - b->GetLow(), b->GetHigh() - cp, cp - b->GetLow()});
    // Only a rise divides, so the divisor is always positive. An equal or lower close keeps the
    // plain true range: range 1.5 with a close up 1 gives 1.5, range 3.5 on a falling close stays
    // 3.5.
    ratio.push_back(b->GetClose() > cp ? tr / (b->GetClose() - cp) : tr);
  }
  std::vector<double> raw;
  // The first full window ends at ratio n - 1, which is bar n, so raw[k] stands for bar n + k.
  // Fewer than n ratios leave raw empty.
  for (size_t j = static_cast<size_t>(n - 1); j < ratio.size(); ++j) {
    double hi = ratio[j], lo = ratio[j];
    for (size_t w = j + 1 - static_cast<size_t>(n); w <= j; ++w) {
      hi = std::max(hi, ratio[w]);
      lo = std::min(lo, ratio[w]);
    }
    // A window whose extremes nearly coincide is not divided by its span. The result then stays at
    // or below 0.01 instead of jumping anywhere between 0 and 100 on rounding noise.
    raw.push_back(hi - lo > 0.0001 ? (ratio[j] - lo) / (hi - lo) * 100 : (ratio[j] - lo) * 100);
  }
  std::vector<CStudyValue> out;
  // The first raw value only seeds the average, so a point needs at least two.
  if (raw.size() < 2) return out;
  const double a = 2.0 / (m + 1);
  double ri = raw[0];
  for (size_t k = 1; k < raw.size(); ++k) {
    ri = a * raw[k] + (1 - a) * ri;
    // The average runs from k = 1 but is published only from k = m - 1 on. With n 5 and m 3 the
    // first point is k = 2, bar 7; with m 1 or 2 it is k = 1, as the seed itself is never a point.
    if (static_cast<int>(k) >= m - 1) out.push_back({static_cast<int32_t>(k) + n, ri});
  }
  return out;
}

// Exponential smoothing as the index defines it: seeded with the first
// input, one value per input from input k - 1 on, never for input 0.
std::vector<double> Ema(const std::vector<double>& in, int k) {
  std::vector<double> out;
  // With k at least 1 this also catches an empty input, which must not reach in[0] below.
  if (in.size() < static_cast<size_t>(k)) return out;
  const double x = 2.0 / (k + 1);
  double a = in[0];
  for (size_t i = 1; i < in.size(); ++i) {
    a = x * in[i] + (1 - x) * a;
    // For k of 2 or more the result has k - 1 values fewer than the input. Period 1 also loses one
    // value, since the loop starts after the seed; callers that turn indexes into bars have to
    // allow for that.
    if (i + 1 >= static_cast<size_t>(k)) out.push_back(a);
  }
  return out;
}

// Plain mean of each full window, in.size() - k + 1 values for k of at least 1, and none when the
// input is shorter. Unlike Ema, period 1 returns every input. Each window is summed afresh, so no
// rounding error carries from one value to the next.
std::vector<double> Sma(const std::vector<double>& in, int k) {
  std::vector<double> out;
  for (size_t i = static_cast<size_t>(k - 1); i < in.size(); ++i) {
    double sum = 0;
    for (size_t w = i + 1 - static_cast<size_t>(k); w <= i; ++w) sum += in[w];
    out.push_back(sum / k);
  }
  return out;
}

// Takes its argument by value, so the caller keeps the signed momentum for the numerator while
// this copy feeds the denominator.
std::vector<double> Abs(std::vector<double> v) {
  for (double& x : v) x = std::fabs(x);
  return v;
}

std::vector<double> Closes(const CPriceSeries& s) {
  std::vector<double> v;
  for (int32_t i = 0; i < s.GetBarCount(); ++i) v.push_back(s.PeekBar(i)->GetClose());
  return v;
}

// ---- Range Indicator ----

TEST(StudyRI, StochasticOfTheRangeRatioSmoothed) {
  auto series = Varied(120, 7);
  // The pairs with m = 2 cover the earliest possible start, where the first point directly follows
  // the seed.
  for (auto [n, m] : {std::pair<uint16_t, uint16_t>{5, 3}, {5, 2}, {10, 6}, {2, 2}}) {
    auto ri = Bound<CStudyRI>(*series, n, m);
    ri->SetStudyData();
    const auto expected = Range(*series, n, m);
    ExpectLineRelative(ri->GetValues(0), expected, 1e-12, "n " + std::to_string(n) + " m " + std::to_string(m));
    ASSERT_FALSE(ri->GetValues(0).empty());
    // The first point: bar n + max(1, m - 1).
    EXPECT_EQ(ri->GetValues(0).front().bar, n + std::max(1, m - 1));
  }
}

TEST(StudyRI, HandRatiosAndFlatWindows) {
  // Closes 10, 11 (up 1, range 2: ratio 2), 11 (not up: range 1), 12 (up 1,
  // range 1.5: ratio 1.5), 9 (down: range 3.5).
  std::vector<Row> rows = {
      {10, 10.5, 9.5, 10}, {10, 11.5, 9.5, 11}, {11, 11.5, 10.5, 11}, {11, 12.5, 11, 12}, {12, 12, 8.5, 9}};
  auto series = MakeSeries(rows);
  auto ri = Bound<CStudyRI>(*series, 2, 2);
  ri->SetStudyData();
  // Ratios 2, 1, 1.5, 3.5; raws over 2: 0, 100, 100; alpha 2/3.
  const double a = 2.0 / 3;
  // The raw 0 of bar 2 is the seed and gives no point. Bar 3 is then 66.67 and bar 4 is 66.67 +
  // 22.22 = 88.89.
  const double r1 = a * 100 + (1 - a) * 0;
  const double r2 = a * 100 + (1 - a) * r1;
  ExpectLineNear(ri->GetValues(0), {{3, r1}, {4, r2}}, 1e-12, "hand");

  // Equal ratios: raw 0 throughout.
  auto flat = MakeCloseSeries(std::vector<double>(12, 8.0));
  auto still = Bound<CStudyRI>(*flat, 3, 2);
  still->SetStudyData();
  ASSERT_FALSE(still->GetValues(0).empty());
  // Exact comparison holds because each ratio minus the window low is exactly 0, and smoothing
  // zeros yields zero.
  for (const CStudyValue& p : still->GetValues(0)) EXPECT_EQ(p.value, 0.0);
}

TEST(StudyRI, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(150, 19);
  auto make = [](CPriceSeries& s) -> std::unique_ptr<CStudy> { return Bound<CStudyRI>(s, 5, 3); };
  // Periods 5 and 3 put the first point at bar 7, so a start from 12 bars already has a line to
  // extend, while a start from 1 bar has not even a first ratio.
  ExpectLiveBothWays(make, *bars, 12);
  ExpectLiveBothWays(make, *bars, 1);
  auto wide = [](CPriceSeries& s) -> std::unique_ptr<CStudy> { return Bound<CStudyRI>(s, 14, 9); };
  // Periods 14 and 9 give their first point at bar 22, so from 3 bars the line has to come into
  // being during the live steps.
  ExpectLiveBothWays(wide, *bars, 3);
}

TEST(StudyRI, ArchiveKeepsBothPeriodsInRange) {
  auto series = Varied(20, 1);
  auto ri = Bound<CStudyRI>(*series, 8, 4);
  auto copy = RoundTrip(*ri);
  EXPECT_EQ(copy->GetPeriod(1), 8);
  EXPECT_EQ(copy->GetPeriod(2), 4);
  const std::string stored = StoreBlock(*ri);
  // The periods close the block as two 16-bit values, low byte first.
  EXPECT_EQ(stored.substr(stored.size() - 4), Bytes({8, 0, 4, 0}));
  const std::string head = stored.substr(0, stored.size() - 4);
  CStudyRI loaded;
  // Same block with other periods: 0 comes back as the minimum 2, and 0xEA60, which is 60000, as
  // the maximum 10000. The load itself still returns 0, so out-of-range periods are adjusted and
  // not refused.
  EXPECT_EQ(LoadBlock(loaded, head + Bytes({0, 0, 0x60, 0xEA})), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 2);
  EXPECT_EQ(loaded.GetPeriod(2), 10000);
}

// ---- True Strength Index ----

TEST(StudyTSI, DoubleSmoothedMomentumOverItsAbsoluteValue) {
  auto series = Varied(100, 23);
  const std::vector<double> closes = Closes(*series);
  std::vector<double> momentum;
  // momentum[i] is the change into bar i + 1.
  for (size_t i = 1; i < closes.size(); ++i) momentum.push_back(closes[i] - closes[i - 1]);
  for (auto [n, m] : {std::pair<int, int>{10, 5}, {25, 13}, {2, 2}}) {
    // The first smoothing starts at bar n and the second m - 1 bars later, so e2[0] and a2[0]
    // belong to bar n + m - 1. This holds for periods of 2 and more, as used here.
    const auto e2 = Ema(Ema(momentum, n), m);
    const auto a2 = Ema(Ema(Abs(momentum), n), m);
    std::vector<CStudyValue> expected;
    for (size_t k = 0; k < e2.size(); ++k)
      if (a2[k] > 0.00001) expected.push_back({static_cast<int32_t>(k) + n + m - 1, 100 * e2[k] / a2[k]});
    auto tsi = Bound<CStudyTSI>(*series, static_cast<uint16_t>(n), static_cast<uint16_t>(m));
    tsi->SetStudyData();
    ExpectLineRelative(tsi->GetValues(0), expected, 1e-12, "n " + std::to_string(n));
  }
  // 20 bars with 10 and 5: six values, the first at bar 14.
  auto twenty = CopyFirstBars(*series, 20);
  auto tsi = Bound<CStudyTSI>(*twenty, 10, 5);
  tsi->SetStudyData();
  ASSERT_EQ(tsi->GetValues(0).size(), 6u);
  EXPECT_EQ(tsi->GetValues(0).front().bar, 14);
  // Constant prices: no momentum at all, so no point.
  auto flat = MakeCloseSeries(std::vector<double>(30, 3.0));
  auto none = Bound<CStudyTSI>(*flat, 10, 5);
  none->SetStudyData();
  EXPECT_TRUE(none->GetValues(0).empty());
}

// Flat stretches at the start and in the middle leave the absolute
// momentum at (or decayed below) the guard: those bars get no point, and
// the points after them keep their own bars, in both studies' lines.
TEST(StudyTSI, BarsWithoutStrengthGetNoPoint) {
  // Twelve equal closes make the momentum of bars 1 to 11 zero, so the absolute strength is
  // exactly 0 there and no point can appear before bar 12.
  std::vector<double> closes(12, 5.0);
  const std::vector<double> walk = Closes(*Varied(60, 37));
  closes.insert(closes.end(), walk.begin(), walk.begin() + 30);
  // On a bar without change each period 2 smoothing keeps a third of its previous value. Forty
  // such bars bring the absolute strength from ordinary price steps far below 0.00001, which opens
  // the gap in the middle.
  closes.insert(closes.end(), 40, closes.back());
  closes.insert(closes.end(), walk.begin() + 30, walk.end());
  auto series = MakeCloseSeries(closes);
  std::vector<double> momentum;
  for (size_t i = 1; i < closes.size(); ++i) momentum.push_back(closes[i] - closes[i - 1]);
  const auto e2 = Ema(Ema(momentum, 2), 2);
  const auto a2 = Ema(Ema(Abs(momentum), 2), 2);
  std::vector<CStudyValue> expected;
  // k also counts the skipped values, so every point stays on its own bar, k + 3 for periods 2 and
  // 2.
  for (size_t k = 0; k < e2.size(); ++k)
    if (a2[k] > 0.00001) expected.push_back({static_cast<int32_t>(k) + 3, 100 * e2[k] / a2[k]});
  // The fixture has both gaps: a late first point and a break after it.
  ASSERT_GT(expected.size(), 2u);
  // Without the guard the line would begin at bar 3.
  ASSERT_GT(expected.front().bar, 3);
  // A line without holes has as many points as bars from first to last; a difference proves the
  // break in the middle.
  ASSERT_NE(expected.back().bar - expected.front().bar + 1, static_cast<int32_t>(expected.size()));
  auto tsi = Bound<CStudyTSI>(*series, 2, 2);
  tsi->SetStudyData();
  ExpectLineRelative(tsi->GetValues(0), expected, 1e-12, "TSI");

  // TSI2 with the one-bar difference and exponential smoothing is the same
  // index; its mean follows the index point by point.
  auto tsi2 = Bound<CStudyTSI2>(*series, 1, 2, 2);
  tsi2->SetMethods(CStudyTSI2::kMomentumDifference, CStudyTSI2::kAverageExponential);
  tsi2->SetStudyData();
  const CStudyValueArray& got = tsi2->GetValues(0);
  ExpectLineRelative(got, expected, 1e-12, "TSI2");
  std::vector<CStudyValue> mean;
  double sum = 0.0;
  for (size_t j = 0; j < got.size(); ++j) {
    // The mean is built from the study's own index values and divides by the points so far, not by
    // bars, so gaps do not dilute it. Sharing the input allows the stricter comparison below.
    sum += got[j].value;
    mean.push_back({got[j].bar, sum / static_cast<double>(j + 1)});
  }
  ExpectLineDoubleEq(tsi2->GetValues(1), mean, "TSI2 mean");
}

TEST(StudyTSI, PriceFieldPicksTheInput) {
  auto series = Varied(60, 29);
  auto onClose = Bound<CStudyTSI>(*series, 5, 3);
  onClose->SetStudyData();
  // Open, high, low by the field; any other field is the close.
  for (int32_t field : {0, 1, 2, 3, 7}) {
    auto tsi = Bound<CStudyTSI>(*series, 5, 3);
    tsi->SetPriceField(field);
    tsi->SetStudyData();
    std::vector<double> prices;
    // GetPrice supplies the expected input for each field, including 7, which has to behave like
    // the close.
    for (int32_t i = 0; i < series->GetBarCount(); ++i) prices.push_back(series->PeekBar(i)->GetPrice(field));
    std::vector<double> momentum;
    for (size_t i = 1; i < prices.size(); ++i) momentum.push_back(prices[i] - prices[i - 1]);
    const auto e2 = Ema(Ema(momentum, 5), 3);
    const auto a2 = Ema(Ema(Abs(momentum), 5), 3);
    ASSERT_FALSE(tsi->GetValues(0).empty()) << field;
    const CStudyValue& last = tsi->GetValues(0).back();
    EXPECT_NEAR(last.value, 100 * e2.back() / a2.back(), 1e-9) << field;
    // For open, high and low the result must also differ from the close line, so a study that
    // ignored its field would fail here.
    if (field < 3) {
      EXPECT_NE(last.value, onClose->GetValues(0).back().value) << field;
    }
  }
}

TEST(StudyTSI, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(130, 31);
  auto make = [](CPriceSeries& s) -> std::unique_ptr<CStudy> { return Bound<CStudyTSI>(s, 10, 5); };
  // Periods 10 and 5 need 15 bars for the first point, so 20 bars start with a line already
  // present.
  ExpectLiveBothWays(make, *bars, 20);
  // From fewer bars than the period: the first full computation comes live.
  ExpectLiveBothWays(make, *bars, 2);
}

TEST(StudyTSI, ArchiveHoldsBothPeriods) {
  auto series = Varied(20, 1);
  auto tsi = Bound<CStudyTSI>(*series, 12, 6);
  auto copy = RoundTrip(*tsi);
  EXPECT_EQ(copy->GetPeriod(1), 12);
  EXPECT_EQ(copy->GetPeriod(2), 6);
  const std::string stored = StoreBlock(*tsi);
  EXPECT_EQ(stored.substr(stored.size() - 4), Bytes({12, 0, 6, 0}));
  CStudyTSI loaded;
  // Both 0 and 1 are below the minimum and load as 2.
  EXPECT_EQ(LoadBlock(loaded, stored.substr(0, stored.size() - 4) + Bytes({0, 0, 1, 0})), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 2);
  EXPECT_EQ(loaded.GetPeriod(2), 2);
}

// ---- True Strength Index v2.0 ----

std::vector<double> Smooth(const std::vector<double>& in, int k, int method) {
  return method == 0 ? Sma(in, k) : Ema(in, k);
}

// Index and running mean by the definition; points aligned to the last bar.
void Strength2(const std::vector<double>& prices, int r, int s1, int s2, int momentumMethod, int averageMethod,
               std::vector<CStudyValue>& index, std::vector<CStudyValue>& mean) {
  std::vector<double> d;
  // d[0] belongs to bar r, the first one with a price r bars earlier.
  for (size_t i = static_cast<size_t>(r); i < prices.size(); ++i) {
    const double base = prices[i - static_cast<size_t>(r)];
    // Percent change is measured against the older price: from 2 to 3 is 50. A zero base counts as
    // no change.
    d.push_back(momentumMethod == 0 ? prices[i] - base : (base == 0 ? 0.0 : (prices[i] - base) / base * 100));
  }
  const auto top = Smooth(Smooth(d, s1, averageMethod), s2, averageMethod);
  const auto bottom = Smooth(Smooth(Abs(d), s1, averageMethod), s2, averageMethod);
  // Both smoothings end at the last input, so the length difference gives the first bar whatever
  // the method. For r 2, s1 1, s2 3 with exponential smoothing, 140 prices leave 135 values and
  // the first is bar 5; a sum of the periods would miss the value that Ema drops at period 1.
  const int32_t first = static_cast<int32_t>(prices.size() - top.size());
  double sum = 0;
  for (size_t k = 0; k < top.size(); ++k) {
    if (bottom[k] <= 0.00001) continue;
    index.push_back({first + static_cast<int32_t>(k), 100 * top[k] / bottom[k]});
    sum += index.back().value;
    // The size of index is the divisor, so both output vectors must be empty on entry. A skipped
    // bar adds to neither the sum nor the count.
    mean.push_back({index.back().bar, sum / static_cast<double>(index.size())});
  }
}

TEST(StudyTSI2, IndexAndRunningMeanForEachMethod) {
  auto series = Varied(140, 37);
  const std::vector<double> closes = Closes(*series);
  struct Case {
    int r, s1, s2, momentum, average;
  };
  // The four cases pair each momentum method with each average method. The last has s1 = 1, where
  // the two smoothings differ in length.
  for (const Case& c : {Case{3, 5, 21, 1, 1}, Case{3, 5, 21, 0, 0}, Case{1, 4, 6, 1, 0}, Case{2, 1, 3, 0, 1}}) {
    auto tsi2 = Bound<CStudyTSI2>(*series, static_cast<uint16_t>(c.r), static_cast<uint16_t>(c.s1),
                                  static_cast<uint16_t>(c.s2));
    tsi2->SetMethods(c.momentum, c.average);
    tsi2->SetStudyData();
    std::vector<CStudyValue> index, mean;
    Strength2(closes, c.r, c.s1, c.s2, c.momentum, c.average, index, mean);
    const std::string what = "r " + std::to_string(c.r) + " s1 " + std::to_string(c.s1);
    ExpectLineRelative(tsi2->GetValues(0), index, 1e-12, what);
    ExpectLineRelative(tsi2->GetValues(1), mean, 1e-12, what + " mean");
    ASSERT_FALSE(tsi2->GetValues(0).empty());
    // The mean of a single value is that value, so exact equality is expected.
    EXPECT_EQ(tsi2->GetValues(1).front().value, tsi2->GetValues(0).front().value);
  }
}

TEST(StudyTSI2, SimpleSmoothingStartsAtTheSumOfThePeriods) {
  // r 1, s1 2, s2 2 on a ramp 1..8: every momentum 1, so 100 from bar
  // r + s1 + s2 - 2 = 3.
  auto series = MakeCloseSeries({1, 2, 3, 4, 5, 6, 7, 8});
  auto tsi2 = Bound<CStudyTSI2>(*series, 1, 2, 2);
  tsi2->SetStudyData();
  ExpectLineNear(tsi2->GetValues(0), {{3, 100}, {4, 100}, {5, 100}, {6, 100}, {7, 100}}, 1e-12, "ramp");
}

TEST(StudyTSI2, PercentMomentumOverAZeroPriceIsNoChange) {
  // A price of 0 at the base of the momentum: that value is 0, not a
  // division by zero.
  std::vector<double> prices = {0, 2, 3, 5, 4, 6, 7, 9, 8, 10};
  std::vector<double> out;
  // Ten prices at distance 1 give nine values: the change from 0 to 2 counts as 0, the one from 2
  // to 3 as 50.
  CStudyTSI2::CalcMomentum(prices, out, 1, CStudyTSI2::kMomentumPercent);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_DOUBLE_EQ(out[1], 50.0);
  auto series = MakeCloseSeries(prices);
  auto tsi2 = Bound<CStudyTSI2>(*series, 1, 2, 2);
  tsi2->SetMethods(CStudyTSI2::kMomentumPercent, CStudyTSI2::kAverageSimple);
  tsi2->SetStudyData();
  ASSERT_FALSE(tsi2->GetValues(0).empty());
  // An infinite momentum would enter both numerator and denominator and turn the quotient into
  // NaN, so each point is checked for being finite.
  for (const CStudyValue& p : tsi2->GetValues(0)) EXPECT_TRUE(std::isfinite(p.value)) << "bar " << p.bar;
}

TEST(StudyTSI2, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(120, 43);
  for (int32_t average : {0, 1}) {
    auto make = [average](CPriceSeries& s) -> std::unique_ptr<CStudy> {
      auto study = Bound<CStudyTSI2>(s, 3, 5, 21);
      study->SetMethods(CStudyTSI2::kMomentumPercent, average);
      return study;
    };
    // Periods 3, 5 and 21 put the first point at bar 27. A start from 30 bars extends an existing
    // line; 2 bars do not even give one momentum value.
    ExpectLiveBothWays(make, *bars, 30);
    ExpectLiveBothWays(make, *bars, 2);
  }
}

TEST(StudyTSI2, ArchiveAndLegend) {
  StudyChart chart(Varied(60, 47));
  auto& tsi2 = chart.Attach(std::make_unique<CStudyTSI2>(nullptr, chart.Series(), 0, 4, 6, 8));
  tsi2.SetMethods(CStudyTSI2::kMomentumPercent, CStudyTSI2::kAverageExponential);
  auto copy = RoundTrip(tsi2);
  EXPECT_EQ(copy->GetPeriod(1), 4);
  EXPECT_EQ(copy->GetPeriod(3), 8);
  EXPECT_EQ(copy->GetMomentumMethod(), 1);
  EXPECT_EQ(copy->GetAverageMethod(), 1);
  // r, s1, s2, then the average method before the momentum method.
  const std::string stored = StoreBlock(tsi2);
  // Three 16-bit periods and two 32-bit methods, low byte first, 14 bytes in all.
  const std::string tail = Bytes({4, 0, 6, 0, 8, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_EQ(stored.substr(stored.size() - tail.size()), tail);
  CStudyTSI2 loaded;
  // Period 0 loads as 1 and 255 as 252, so the limits differ from those of the other two studies.
  // Unequal method values, 1 then 0, show which of the two is stored first.
  EXPECT_EQ(LoadBlock(loaded, stored.substr(0, stored.size() - tail.size()) +
                                  Bytes({0, 0, 0xFF, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0, 0})),
            0u);
  EXPECT_EQ(loaded.GetPeriod(1), 1);
  EXPECT_EQ(loaded.GetPeriod(2), 252);
  EXPECT_EQ(loaded.GetAverageMethod(), 1);
  EXPECT_EQ(loaded.GetMomentumMethod(), 0);

  tsi2.SetStudyData();
  ASSERT_FALSE(tsi2.GetValues(0).empty());
  int32_t x = 0;
  tsi2.DrawLegend(chart.dc, 0, false, x, 0);
  const double index = tsi2.GetValues(0).back().value;
  const double mean = tsi2.GetValues(1).back().value;
  auto text = [](const char* name, double v) {
    int w = 0;
    // w counts the digits before the decimal point, and the decimals fill up to six digits: 45.2
    // prints as 45.2000, 0.5 as 0.500000, and from a million on there are no decimals. A minus
    // sign is not counted.
    for (double a = std::fabs(v); a >= 1.0; a /= 10.0) ++w;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s  %.*f  ", name, std::max(0, 6 - w), v);
    return std::string(buffer);
  };
  EXPECT_EQ(AllTexts(chart.dc), text("TSI2", index) + "|" + text("AVG", mean) + "|     |");
}

TEST(StudyFactoryRangeGroup, MakesEachTypeWithItsBuiltInParameters) {
  auto series = Varied(10, 1);
  for (int type : {576, 577, 581}) {
    auto study = MakeStudy(type, 0, nullptr, series.get());
    ASSERT_TRUE(study) << type;
    EXPECT_EQ(study->GetType(), type);
    ASSERT_TRUE(MakeEmptyStudy(type)) << type;
  }
  auto tsi2 = MakeStudy(581, 0, nullptr, series.get());
  EXPECT_EQ(tsi2->GetPeriod(3), 21);
  // The method getters are reached through CStudyTSI2; the loop above has confirmed the type
  // number the factory gives for 581.
  EXPECT_EQ(static_cast<CStudyTSI2&>(*tsi2).GetMomentumMethod(), 1);
  EXPECT_EQ(static_cast<CStudyTSI2&>(*tsi2).GetAverageMethod(), 1);
  EXPECT_EQ(MakeStudy(576, 0, nullptr, series.get())->GetPeriod(1), 5);
}
}  // namespace CV_TEST_NS
