// Guppy averages, Herrick Payoff Index, Force Index and Ultimate
// Oscillator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_fi.h"
#include "studies/indicators/study_gmma.h"
#include "studies/indicators/study_hpi.h"
#include "studies/indicators/study_uos.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars with open, high, low, close, volume and open interest that move in
// cycles with flat stretches.
std::unique_ptr<CPriceSeries> Varied(int count, uint32_t seed, bool withInterest = true,
                                     int32_t periodType = kPeriodDaily) {
  // The first close is read right away, so count must be at least 1. The seed fixes the closes
  // and, through a second generator, the spreads, volumes and interest, so equal arguments give
  // equal bars.
  const std::vector<double> closes = WalkCloses(count, {seed, 50.0, 40, 30, 21, 0.25, 2.5});
  XorShift32 random(seed * 7 + 1);
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(periodType));
  CTimeKey key(2024, 1, 2, 9, 30, 0);
  // The first bar opens at its own close; each later bar opens at the close before it, so the
  // bodies join without gaps.
  double open = closes[0];
  double interest = 5000;
  for (int i = 0; i < count; ++i) {
    const double c = closes[static_cast<size_t>(i)];
    const double spread = static_cast<double>(random.Next() % 8) * 0.125;
    const double volume = 500.0 + static_cast<double>(random.Next() % 1000);
    // Interest moves by -100 to +99 a bar and is floored at 0, so it cannot go negative. The walk
    // also advances on bars that then store 0, and the next bar with interest resumes from the
    // walked value.
    interest = std::max(0.0, interest + static_cast<double>(random.Next() % 200) - 100.0);
    // Every seventh bar carries no open interest.
    const double oi = withInterest && i % 7 != 3 ? interest : 0.0;
    // The spread widens the larger and the smaller of open and close, so high and low enclose
    // both. A spread of 0 with equal open and close gives a bar without range.
    series->AddBar(std::make_unique<CPriceBar>(key, open, c, std::max(open, c) + spread, std::min(open, c) - spread,
                                               volume, volume * c, oi));
    open = c;
    if (periodType <= kPeriodDaily)
      key.AddDay();
    else
      key.AddSeconds(60);
  }
  // The third flag follows withInterest, so a series built without interest lacks both the flag
  // and the values. The Herrick tests need the flag set to get any points.
  series->SetSymbolFlags(1, 1, withInterest ? 1 : 0);
  return series;
}

// Exponential average seeded with the first price, a point from bar n - 1
// (bar 1 for n = 1).
std::vector<CStudyValue> Ema(const std::vector<double>& prices, int n) {
  // The average itself runs from bar 1 whatever n is; n only sets alpha and how long output is
  // held back. For n = 3 and prices 4, 8, 2, alpha is 0.5, the average goes 4, 6, 4 and the single
  // point is 4 at bar 2. The list must not be empty, since the first price is the seed.
  std::vector<CStudyValue> out;
  const double alpha = 2.0 / (n + 1);
  double a = prices[0];
  for (size_t i = 1; i < prices.size(); ++i) {
    a = alpha * prices[i] + (1 - alpha) * a;
    if (static_cast<int>(i) >= std::max(n - 1, 1)) out.push_back({static_cast<int32_t>(i), a});
  }
  return out;
}

// Reads the closes back from the series, so the reference averages work on the same numbers the
// study reads.
std::vector<double> CloseValues(const CPriceSeries& s) {
  std::vector<double> v;
  for (int32_t i = 0; i < s.GetBarCount(); ++i) v.push_back(s.PeekBar(i)->GetClose());
  return v;
}

CStudyGMMA::Periods P6(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e, uint16_t f) {
  return {a, b, c, d, e, f};
}

// ---- Guppy ----

TEST(StudyGMMA, EachLineIsTheExponentialAverageOfItsOwnPeriod) {
  // 90 bars are more than the longest period, 60, so every one of the twelve lines has points: the
  // last line runs from bar 59 to bar 89.
  auto series = Varied(90, 11);
  const std::vector<double> closes = CloseValues(*series);
  const auto shortP = P6(1, 3, 5, 8, 10, 12);
  const auto longP = P6(30, 35, 40, 45, 50, 60);
  auto gmma = Bound<CStudyGMMA>(*series, shortP, longP);
  gmma->SetStudyData();
  for (int k = 0; k < 12; ++k) {
    const int n = k < 6 ? shortP[static_cast<size_t>(k)] : longP[static_cast<size_t>(k - 6)];
    ExpectLineNear(gmma->GetValues(k), Ema(closes, n), 1e-9, "line " + std::to_string(k));
  }
  // Period 1 equals the price from bar 1 on.
  ASSERT_FALSE(gmma->GetValues(0).empty());
  EXPECT_EQ(gmma->GetValues(0).front().bar, 1);
  // Exact equality is fair here: alpha is exactly 1 for period 1, so the old average is multiplied
  // by 0 and no rounding enters.
  for (const CStudyValue& p : gmma->GetValues(0)) EXPECT_EQ(p.value, closes[static_cast<size_t>(p.bar)]);
  // The working period ends on the first short-term period.
  EXPECT_EQ(gmma->GetPeriod(1), 1);
}

TEST(StudyGMMA, HandValuesAndSeriesLengthAgainstTheLongestPeriod) {
  struct Case {
    std::vector<double> closes;
    int longest;
    std::vector<CStudyValue> line0;  // period 3
    size_t longPoints;
  };
  const Case cases[] = {
      // Alpha 0.5: 1, 1.5, 2.25, 3.125; the longest line (4) has one point.
      {{1, 2, 3, 4}, 4, {{2, 2.25}, {3, 3.125}}, 1},
      // Shorter than the longest period: no line at all.
      {{1, 2, 3}, 4, {}, 0},
      {{5, 5, 5, 5, 5}, 4, {{2, 5.0}, {3, 5.0}, {4, 5.0}}, 2},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    const uint16_t l = static_cast<uint16_t>(c.longest);
    auto gmma = Bound<CStudyGMMA>(*series, P6(3, 3, 3, 3, 3, 3), P6(4, 4, 4, 4, 4, l));
    gmma->SetStudyData();
    ExpectLineNear(gmma->GetValues(0), c.line0, 1e-12, "period 3");
    EXPECT_EQ(gmma->GetValues(11).size(), c.longPoints);
    if (c.longPoints == 0) {
      for (int k = 0; k < 12; ++k) EXPECT_TRUE(gmma->GetValues(k).empty());
    }
  }
}

TEST(StudyGMMA, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(140, 5);
  auto make = [](CPriceSeries& s) -> std::unique_ptr<CStudy> {
    return Bound<CStudyGMMA>(s, CStudyGMMA::kDefaultShort, CStudyGMMA::kDefaultLong);
  };
  ExpectLiveBothWays(make, *bars, 64);
  // From a series shorter than the longest period, through its first points.
  ExpectLiveBothWays(make, *bars, 3);
  // With period 1 the first line could start at bar 1, but the longest period here is 12. Starting
  // from one bar, the live steps therefore pass from no lines at all to the bar where all twelve
  // must appear with their earlier points.
  auto withOne = [](CPriceSeries& s) -> std::unique_ptr<CStudy> {
    return Bound<CStudyGMMA>(s, P6(1, 2, 3, 4, 5, 6), P6(7, 8, 9, 10, 11, 12));
  };
  ExpectLiveBothWays(withOne, *bars, 1);
}

TEST(StudyGMMA, ArchiveHoldsTheTwelvePeriodsPairwise) {
  auto series = Varied(80, 3);
  auto gmma = Bound<CStudyGMMA>(*series, P6(2, 4, 6, 8, 10, 12), P6(20, 25, 30, 35, 40, 45));
  auto copy = RoundTrip(*gmma);
  EXPECT_EQ(copy->ShortPeriods(), gmma->ShortPeriods());
  EXPECT_EQ(copy->LongPeriods(), gmma->LongPeriods());

  const std::string stored = StoreBlock(*gmma);
  // Each pair is a short-term period and then the long-term one of the same position, two bytes
  // each with the low byte first: 2 and 20, then 4 and 25. What stands before the pairs is kept as
  // the head for the hand-made blocks below.
  const std::string pairs = Bytes({2, 0, 20, 0, 4, 0, 25, 0, 6, 0, 30, 0, 8, 0, 35, 0, 10, 0, 40, 0, 12, 0, 45, 0});
  ASSERT_GE(stored.size(), pairs.size());
  EXPECT_EQ(stored.substr(stored.size() - pairs.size()), pairs);
  const std::string head = stored.substr(0, stored.size() - pairs.size());

  // Periods of 0 and 60000 from a damaged file are brought into 1-2000.
  CStudyGMMA loaded;
  EXPECT_EQ(LoadBlock(loaded, head + Bytes({0, 0, 0x60, 0xEA, 3,  0, 30, 0, 5,  0, 35, 0,
                                            8, 0, 40,   0,    10, 0, 45, 0, 12, 0, 50, 0})),
            0u);
  EXPECT_EQ(loaded.ShortPeriods()[0], 1);
  EXPECT_EQ(loaded.LongPeriods()[0], 2000);
  // The last short-term period shows that correcting the first pair did not shift the reading of
  // the pairs after it.
  EXPECT_EQ(loaded.ShortPeriods()[5], 12);
  loaded.SetSeries(series.get());
  loaded.SetStudyData();
  for (int k = 0; k < 12; ++k) EXPECT_TRUE(loaded.GetValues(k).empty()) << "a 2000-bar line on 80 bars";

  // A cut block fails cleanly.
  CStudyGMMA cut;
  // The three bytes hold the first short-term period and half of its partner. After the throw the
  // periods must still be the defaults, so a value already read must not reach the study on its
  // own.
  EXPECT_ANY_THROW(LoadBlock(cut, head + Bytes({2, 0, 20})));
  EXPECT_EQ(cut.ShortPeriods(), CStudyGMMA::kDefaultShort);
}

TEST(StudyGMMA, LegendShowsEveryLineWithItsOwnPeriod) {
  StudyChart chart(MakeCloseSeries({10, 10, 10, 10}));
  // The longest period, 4, equals the number of bars, so each line has a value at the last bar for
  // the legend to show.
  auto& study = chart.Attach(
      std::make_unique<CStudyGMMA>(nullptr, chart.Series(), 0, P6(1, 2, 3, 1, 2, 3), P6(2, 3, 4, 2, 3, 4)));
  study.SetStudyData();
  int32_t x = 0;
  study.DrawLegend(chart.dc, 0, false, x, 0);
  // Five significant places: 10 shows three decimals.
  EXPECT_EQ(AllTexts(chart.dc),
            "GMMA|(1) 10.000  |(2) 10.000  |(3) 10.000  |(1) 10.000  |(2) 10.000  |(3) 10.000  |"
            "(2) 10.000  |(3) 10.000  |(4) 10.000  |(2) 10.000  |(3) 10.000  |(4) 10.000  |     |");
  // The legend moves x along as it draws, which is why x is set back to 0 before the second call.
  EXPECT_GT(x, 0);
  // A hidden long-term group is left out.
  study.Style(1).lineType = 5;
  // One style covers the whole long-term group, so hiding it removes six entries at once. A new
  // recording context keeps the texts of the first drawing out of the comparison.
  charttest::RecordingDC dc;
  x = 0;
  study.DrawLegend(dc, 0, false, x, 0);
  EXPECT_EQ(AllTexts(dc), "GMMA|(1) 10.000  |(2) 10.000  |(3) 10.000  |(1) 10.000  |(2) 10.000  |(3) 10.000  |     |");
}

// ---- Herrick Payoff Index ----

// The index by its definition, over the bars of a series.
std::vector<CStudyValue> Herrick(const CPriceSeries& s, double cent, double smoothing) {
  // The recursion carries the last index, interest and median. A bar without interest is passed
  // over before any of the three changes, so the next bar with interest is compared with the last
  // one that had it, not with its direct neighbour. Bar 0 only seeds the state and gives no point.
  std::vector<CStudyValue> out;
  const CPriceBar* first = s.PeekBar(0);
  double k = 0, oi0 = first->GetCumInterest(), m0 = (first->GetHigh() + first->GetLow()) / 2;
  for (int32_t t = 1; t < s.GetBarCount(); ++t) {
    const CPriceBar* b = s.PeekBar(t);
    const double oi = b->GetCumInterest();
    if (oi < 1e-6) continue;
    const double m = (b->GetHigh() + b->GetLow()) / 2;
    // The larger interest divides, and it cannot be 0 because bars below 1e-6 were skipped above.
    // Interest going from 100 to 150 gives 2 * 50 / 150, about 0.667: the factor is then about
    // 1.667 when the median rises and about 0.333 when it falls or stays.
    const double d = 2 * std::fabs(oi - oi0) / std::max(oi, oi0);
    const double f = m > m0 ? 1 + d : 1 - d;
    // The factor 0.00001 scales the old index as well as the new term. With a smoothing of 10 the
    // result is (10 * new term - 9 * old index) * 0.00001, so little of the old index is left
    // after one bar. The order of operations matters to the tight comparisons in the tests.
    k = (k + (f * (m - m0) * cent * b->GetVolume() - k) * smoothing) * 0.00001;
    out.push_back({t, k});
    oi0 = oi;
    m0 = m;
  }
  return out;
}

TEST(StudyHPI, FollowsItsRecursionAndSkipsBarsWithoutInterest) {
  auto series = Varied(60, 21);
  auto hpi = Bound<CStudyHPI>(*series, 100, 10);
  hpi->SetStudyData();
  const auto expected = Herrick(*series, 100, 10);
  ExpectLineRelative(hpi->GetValues(0), expected, 1e-12, "HPI");
  // Bar 3 of every seven has no open interest and no point.
  for (const CStudyValue& p : hpi->GetValues(0)) EXPECT_NE(p.bar % 7, 3);
  // The last of the 60 bars, bar 59, is one without interest. The state must therefore still hold
  // the index of the last point before it, ready for the next live bar.
  EXPECT_EQ(hpi->GetState().index, expected.back().value);
}

TEST(StudyHPI, HandCasesAndSeriesItDoesNotApplyTo) {
  // Median unchanged: K = (K - K * 10) * 1e-5 from K = 0 stays 0; a rise of
  // 1 with interest unchanged: G = 1 * 100 * 1000, F = 1, K = 1e6 * 1e-5.
  {
    std::vector<Row> rows = {{10, 11, 9, 10, 1000}, {10, 11, 9, 10, 1000}, {10, 12, 10, 11, 1000}};
    auto series = MakeSeries(rows);
    for (int32_t i = 0; i < 3; ++i) series->PeekBar(i)->SetCumInterest(100);
    // Interest on the bars is not enough: without the third flag the study gives no points.
    series->SetSymbolFlags(1, 0, 1);
    auto hpi = Bound<CStudyHPI>(*series, 100, 10);
    hpi->SetStudyData();
    ExpectLineNear(hpi->GetValues(0), {{1, 0.0}, {2, (0 + (100000.0 - 0) * 10) * 0.00001}}, 1e-12, "hand");
  }
  struct Case {
    const char* what;
    bool interest;
    int32_t periodType;
  };
  // The first case takes away both the flag and the interest on daily bars; the second keeps both
  // and changes only the bar period. Bars that have the flag but hold no interest are covered
  // separately below.
  const Case cases[] = {
      {"no open interest flag", false, kPeriodDaily},
      {"intraday bars", true, kPeriod5Minutes},
  };
  for (const Case& c : cases) {
    auto series = Varied(30, 4, c.interest, c.periodType);
    auto hpi = Bound<CStudyHPI>(*series, 100, 10);
    hpi->SetStudyData();
    EXPECT_TRUE(hpi->GetValues(0).empty()) << c.what;
  }
  // Bars without open interest at all.
  auto series = Varied(30, 4, true);
  for (int32_t i = 0; i < series->GetBarCount(); ++i) series->PeekBar(i)->SetCumInterest(0);
  auto hpi = Bound<CStudyHPI>(*series, 100, 10);
  hpi->SetStudyData();
  EXPECT_TRUE(hpi->GetValues(0).empty());
}

TEST(StudyHPI, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(120, 8);
  auto make = [](CPriceSeries& s) -> std::unique_ptr<CStudy> {
    // The flags are set before the study is bound. Without the interest flag both the live and the
    // recomputed line would be empty and would agree without testing anything.
    s.SetSymbolFlags(1, 1, 1);
    return Bound<CStudyHPI>(s, 100, 10);
  };
  ExpectLiveBothWays(make, *bars, 20);
  // From a single bar, only the seed values of bar 0 exist, so the first live bar has to make the
  // first point from them.
  ExpectLiveBothWays(make, *bars, 1);
  // A tick without open interest that then gets it (and the other way).
  auto flip = Varied(12, 9);
  flip->PeekBar(10)->SetCumInterest(0);
  ExpectLiveBothWays(make, *flip, 5);
}

TEST(StudyHPI, ArchiveCarriesParametersAndState) {
  auto series = Varied(40, 2);
  auto hpi = Bound<CStudyHPI>(*series, 250, 7);
  hpi->SetStudyData();
  auto copy = RoundTrip(*hpi);
  EXPECT_EQ(copy->GetOneCentMove(), 250);
  EXPECT_EQ(copy->GetSmoothing(), 7);
  // The state is compared exactly, because a loaded study must be able to step on from the very
  // numbers that were stored.
  EXPECT_EQ(copy->GetState().index, hpi->GetState().index);
  EXPECT_EQ(copy->GetState().interest, hpi->GetState().interest);
  EXPECT_EQ(copy->GetState().median, hpi->GetState().median);

  // Hand-written tail: 100, 10, then K 1.0, interest 2.0, median 0.5.
  const std::string stored = StoreBlock(*hpi);
  // The tail is 32 bytes: two parameters of four bytes each and three doubles of eight. The
  // doubles are written low byte first, so 1.0 ends in F0 3F.
  const std::string head = stored.substr(0, stored.size() - 32);
  const std::string tail = Bytes({100, 0, 0, 0, 10, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                  0,   0, 0, 0, 0,  0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
  CStudyHPI loaded;
  EXPECT_EQ(LoadBlock(loaded, head + tail), 0u);
  EXPECT_EQ(loaded.GetOneCentMove(), 100);
  EXPECT_EQ(loaded.GetSmoothing(), 10);
  EXPECT_EQ(loaded.GetState().index, 1.0);
  EXPECT_EQ(loaded.GetState().interest, 2.0);
  EXPECT_EQ(loaded.GetState().median, 0.5);
  CStudyHPI cut;
  // Twenty bytes hold both parameters, the whole index and half of the interest. Although 1.0 for
  // the index was complete in the block, the state must keep its 0 after the throw.
  EXPECT_ANY_THROW(LoadBlock(cut, head + tail.substr(0, 20)));
  EXPECT_EQ(cut.GetState().index, 0.0);
}

// ---- Force Index ----

std::vector<double> MovingAverage(const std::vector<double>& x, int n, int method) {
  // Gives the averages without bar numbers; the last one belongs to the last price, so a caller
  // finds the first bar from the difference in length. Method 2 is exponential, 1 is weighted and
  // anything else is simple. n must be at least 1 and the prices must not be empty.
  std::vector<double> out;
  if (method == 2) {
    const double b = 2.0 / (n + 1);
    double a = x[0];
    for (size_t j = 1; j < x.size(); ++j) {
      a = b * x[j] + (1 - b) * a;
      // As in the Guppy reference, an exponential average of period 1 starts at bar 1, since bar 0
      // is only the seed. The other two methods start at bar n - 1, which is bar 0 for n = 1.
      if (static_cast<int>(j) >= std::max(n - 1, 1)) out.push_back(a);
    }
    return out;
  }
  for (size_t j = static_cast<size_t>(n - 1); j < x.size(); ++j) {
    double sum = 0, weights = 0;
    for (int w = 0; w < n; ++w) {
      // The newest price weighs n and the oldest 1: for n = 4 the weights are 4, 3, 2, 1 and the
      // sum is divided by 10.
      const double weight = method == 1 ? n - w : 1;
      sum += weight * x[j - static_cast<size_t>(w)];
      weights += weight;
    }
    out.push_back(sum / weights);
  }
  return out;
}

TEST(StudyFI, ChangeOfTheAverageTimesVolume) {
  auto series = Varied(50, 13);
  const std::vector<double> closes = CloseValues(*series);
  struct Case {
    uint16_t n;
    int16_t method;
  };
  // The last case passes method 7, which is none of the known codes; the study is expected to
  // treat it as the simple average, so the reference is asked for method 0.
  for (const Case& c : {Case{13, 2}, Case{5, 0}, Case{4, 1}, Case{1, 2}, Case{6, 7}}) {
    auto fi = Bound<CStudyFI>(*series, c.n, c.method);
    fi->SetStudyData();
    const std::vector<double> avg = MovingAverage(closes, c.n, c.method == 7 ? 0 : c.method);
    std::vector<CStudyValue> expected;
    // This is the bar of the first average. For n = 5 there are 46 averages of 50 closes, so it is
    // bar 4, and the first force value, which needs two averages, falls on bar 5.
    const size_t first = closes.size() - avg.size();
    for (size_t j = 1; j < avg.size(); ++j) {
      const size_t t = first + j;
      expected.push_back({static_cast<int32_t>(t), (avg[j] - avg[j - 1]) * series->PeekBar(int32_t(t))->GetVolume()});
    }
    ExpectLineRelative(fi->GetValues(0), expected, 1e-9, "n " + std::to_string(c.n));
    if (c.n == 1 && c.method == 2) {
      // The exponential average of period 1 starts at bar 1: the first point at bar 2.
      ASSERT_FALSE(fi->GetValues(0).empty());
      EXPECT_EQ(fi->GetValues(0).front().bar, 2);
    }
  }
  // Without the volume flag: nothing.
  auto noVolume = MakeCloseSeries({1, 2, 3, 4, 5, 6});
  auto fi = Bound<CStudyFI>(*noVolume, 2, 0);
  fi->SetStudyData();
  EXPECT_TRUE(fi->GetValues(0).empty());
}

TEST(StudyFI, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(90, 17);
  for (int16_t method : {0, 1, 2}) {
    auto make = [method](CPriceSeries& s) -> std::unique_ptr<CStudy> {
      // The study gives nothing without the volume flag, so the flags must be set here for the
      // comparison to have points.
      s.SetSymbolFlags(1, 1, 1);
      return Bound<CStudyFI>(s, 13, method);
    };
    // 16 bars are past the period of 13, so the live steps extend a line that already exists. The
    // second run starts with one bar and has to pass through the first average and the first
    // point.
    ExpectLiveBothWays(make, *bars, 16);
    ExpectLiveBothWays(make, *bars, 1);
  }
}

TEST(StudyFI, ArchiveTagAndOlderBlocks) {
  auto series = Varied(10, 1);
  auto fi = Bound<CStudyFI>(*series, 21, 1);
  auto copy = RoundTrip(*fi);
  EXPECT_EQ(copy->GetPeriod(1), 21);
  EXPECT_EQ(copy->GetMethod(), 1);

  const std::string tag =
      Bytes({0x00, 0x8A, 0x8B, 0xAE, 0x03, 0x8B, 0x6D, 0x4B, 0x87, 0x0C, 0xAC, 0x65, 0x61, 0xA4, 0x04, 0xD2});
  const std::string words = Bytes({0, 0, 0, 0, 0, 0, 0, 0});
  const std::string stored = StoreBlock(*fi);
  const std::string values = Bytes({21, 0, 1, 0, 0, 0});
  ASSERT_GE(stored.size(), 30u);
  // The last 30 bytes are two zero words (8), the tag (16) and the values (6). Of the values, the
  // first two bytes are the period and the method begins at the third.
  EXPECT_EQ(stored.substr(stored.size() - 30), words + tag + values);
  const std::string head = stored.substr(0, stored.size() - 30);

  struct Case {
    std::string tail;
    uint16_t period;
    int16_t method;
  };
  const Case cases[] = {
      {words + tag + Bytes({9, 0, 0, 0, 0, 0}), 9, 0},
      // Older files end after the two words: 13 and the exponential method.
      {words, 13, 2},
      // A period of 0 is brought to 1.
      {words + tag + Bytes({0, 0, 2, 0, 0, 0}), 1, 2},
  };
  for (const Case& c : cases) {
    // A new study for each case, so the block without a tag shows the built-in values and not
    // those left by the case before.
    CStudyFI loaded;
    EXPECT_EQ(LoadBlock(loaded, head + c.tail), 0u);
    EXPECT_EQ(loaded.GetPeriod(1), c.period);
    EXPECT_EQ(loaded.GetMethod(), c.method);
  }
}

// ---- Ultimate Oscillator ----

std::vector<CStudyValue> Ultimate(const CPriceSeries& s, int n1, int n2, int n3) {
  // n1 must be the longest period: the loop starts at bar n1, and the earliest bar any window then
  // needs is bar 0, for its close.
  std::vector<CStudyValue> out;
  auto ratio = [&](int32_t end, int n) {
    double bp = 0, tr = 0;
    for (int32_t t = end - n + 1; t <= end; ++t) {
      const CPriceBar* b = s.PeekBar(t);
      const double cp = s.PeekBar(t - 1)->GetClose();
      // The previous close widens the range when the price gapped. With a low of 9, a high of 12,
      // a close of 11 and a previous close of 8, the first sum gains 11 - 8 = 3 and the second
      // gains max(3, 4, -1) = 4, a ratio of 0.75.
      bp += b->GetClose() - std::min(b->GetLow(), cp);
      tr += std::max({b->GetHigh() - b->GetLow(), b->GetHigh() - cp, cp - b->GetLow()});
    }
    return std::fabs(tr) <= 0.0001 ? 0.0 : bp / tr;
  };
  // Each window is weighted by the product of the other two periods, so the shorter one counts
  // more. For 28, 14 and 7 the weights are 98, 196 and 392, which is 1 : 2 : 4.
  const double w1 = n3 * n2, w2 = n3 * n1, w3 = n2 * n1;
  for (int32_t t = n1; t < s.GetBarCount(); ++t)
    out.push_back({t, (w1 * ratio(t, n1) + w2 * ratio(t, n2) + w3 * ratio(t, n3)) / (w1 + w2 + w3) * 100});
  return out;
}

TEST(StudyUOS, WeightedRatiosOfThreeWindows) {
  auto series = Varied(80, 31);
  struct Case {
    uint16_t a, b, c;
    int n1, n2, n3;
  };
  // The periods may be given in any order; the study is expected to hold them from longest to
  // shortest. The last case has two equal periods, which must both be kept.
  for (const Case& c : {Case{7, 14, 28, 28, 14, 7}, Case{28, 7, 14, 28, 14, 7}, Case{3, 3, 5, 5, 3, 3}}) {
    auto uos = Bound<CStudyUOS>(*series, c.a, c.b, c.c);
    EXPECT_EQ(uos->GetN1(), c.n1);
    EXPECT_EQ(uos->GetN3(), c.n3);
    uos->SetStudyData();
    ExpectLineNear(uos->GetValues(0), Ultimate(*series, c.n1, c.n2, c.n3), 1e-9, "UOS");
  }
  // N1 + 1 bars give one point at bar N1; N1 bars none.
  auto uos = Bound<CStudyUOS>(*series, 7, 14, 28);
  auto exact = CopyFirstBars(*series, 29);
  uos->SetSeries(exact.get());
  uos->SetStudyData();
  ASSERT_EQ(uos->GetValues(0).size(), 1u);
  EXPECT_EQ(uos->GetValues(0)[0].bar, 28);
  auto shorter = CopyFirstBars(*series, 28);
  // The same study is bound to a series one bar shorter, so the single point from the previous
  // computation has to disappear.
  uos->SetSeries(shorter.get());
  uos->SetStudyData();
  EXPECT_TRUE(uos->GetValues(0).empty());
  // Flat bars: no range anywhere, so 0.
  auto flat = MakeCloseSeries(std::vector<double>(40, 12.5));
  auto still = Bound<CStudyUOS>(*flat, 7, 14, 28);
  still->SetStudyData();
  // 40 bars less the longest period of 28 leave 12 points. A window without range still gives a
  // point, with the value 0, instead of dividing by 0.
  ASSERT_EQ(still->GetValues(0).size(), 12u);
  for (const CStudyValue& p : still->GetValues(0)) EXPECT_EQ(p.value, 0.0);
  // Not on a tick series.
  auto ticks = Varied(40, 3, true, kPeriodPerTick);
  auto onTicks = Bound<CStudyUOS>(*ticks, 2, 3, 4);
  onTicks->SetStudyData();
  EXPECT_TRUE(onTicks->GetValues(0).empty());
}

TEST(StudyUOS, LiveStepsEqualAFullRecompute) {
  auto bars = Varied(120, 41);
  auto make = [](CPriceSeries& s) -> std::unique_ptr<CStudy> { return Bound<CStudyUOS>(s, 7, 14, 28); };
  // 40 bars are already past the longest period, so these live steps extend a line that has
  // points.
  ExpectLiveBothWays(make, *bars, 40);
  // Through the first point, which comes with the bar after N1.
  ExpectLiveBothWays(make, *bars, 2);
}

TEST(StudyUOS, ArchiveAndReferenceLine) {
  auto series = Varied(10, 1);
  auto uos = Bound<CStudyUOS>(*series, 5, 10, 20);
  ASSERT_EQ(uos->GetHorizonLines().size(), 1u);
  EXPECT_EQ(uos->GetHorizonLines()[0].value, 50.0);
  auto copy = RoundTrip(*uos);
  // GetPeriod counts from the shortest period up, while the block below stores the longest first:
  // 20, 10, 5.
  EXPECT_EQ(copy->GetPeriod(1), 5);
  EXPECT_EQ(copy->GetPeriod(2), 10);
  EXPECT_EQ(copy->GetPeriod(3), 20);
  const std::string stored = StoreBlock(*uos);
  EXPECT_EQ(stored.substr(stored.size() - 6), Bytes({20, 0, 10, 0, 5, 0}));
  const std::string head = stored.substr(0, stored.size() - 6);
  // Out of order and out of range from a file: sorted and brought into 2-10000.
  CStudyUOS loaded;
  // The three stored values are 0, 60000 and 9. The limits turn them into 2, 10000 and 9, and
  // sorting gives 10000, 9, 2.
  EXPECT_EQ(LoadBlock(loaded, head + Bytes({0, 0, 0x60, 0xEA, 9, 0})), 0u);
  EXPECT_EQ(loaded.GetN1(), 10000);
  EXPECT_EQ(loaded.GetN2(), 9);
  EXPECT_EQ(loaded.GetN3(), 2);
}

TEST(StudyFactoryGuppyGroup, MakesEachTypeWithItsBuiltInParameters) {
  auto series = Varied(10, 1);
  for (int type : {565, 566, 567, 574}) {
    auto study = MakeStudy(type, 0, nullptr, series.get());
    ASSERT_TRUE(study) << type;
    EXPECT_EQ(study->GetType(), type);
    // The empty study, made without a series or parameters, must report the same type code as the
    // full one, so that both ways of making a study agree.
    auto empty = MakeEmptyStudy(type);
    ASSERT_TRUE(empty) << type;
    EXPECT_EQ(empty->GetType(), type);
  }
  // What a slot of GetPeriod holds depends on the study, so each line reads the slot where that
  // type keeps the built-in value being checked.
  EXPECT_EQ(MakeStudy(567, 0, nullptr, series.get())->GetPeriod(1), 13);
  EXPECT_EQ(MakeStudy(574, 0, nullptr, series.get())->GetPeriod(3), 28);
  EXPECT_EQ(MakeStudy(566, 0, nullptr, series.get())->GetPeriod(1), 100);
}
}  // namespace CV_TEST_NS
