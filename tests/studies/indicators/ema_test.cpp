// The exponential moving average, and the inner average its descendants
// compute through it.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::unique_ptr<CStudyEMA> MakeEma(CPriceSeries& series, std::array<uint16_t, 5> p, uint16_t mask) {
  return std::make_unique<CStudyEMA>(nullptr, &series, 0, p[0], p[1], p[2], p[3], p[4], mask);
}

// The average written out: seeded with the first price, each later price
// weighs 2 / (n + 1) against the average before; a point from bar n-1 (bar
// 1 for n = 1).
std::vector<CStudyValue> Reference(const std::vector<double>& prices, int n) {
  std::vector<CStudyValue> out;
  if (prices.empty()) return out;
  const double a = 2.0 / (n + 1);
  double e = prices[0];
  for (size_t i = 1; i < prices.size(); ++i) {
    e = a * prices[i] + (1 - a) * e;
    if (static_cast<int>(i) >= std::max(n - 1, 1)) out.push_back({static_cast<int32_t>(i), e});
  }
  return out;
}

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 50.0 + 8.0 * std::sin(i * 0.7) + (i * 13 % 7);
    rows.push_back({close - 1.5 + i % 3, close + 2.0 + i % 4, close - 2.5 - i % 2, close, 1000.0 + 37 * i, 0});
  }
  return rows;
}

// A study of another type that takes the inner average, as the TRIX and
// GMMA studies do.
class InnerAverageStudy : public CStudyEMA {
 public:
  InnerAverageStudy(CPriceSeries* series, uint16_t period) : CStudyEMA(nullptr, series, 0, period, 7) { m_type = 516; }
  void SetPending(uint16_t n) { m_emaPendingPeriod = n; }
};

TEST(StudyEMA, ValuesStartAtThePeriodAndFollowTheRecursion) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;  // by hand
  };
  const Case cases[] = {
      // alpha 0.5: 10, 10.5 (no point), 11.25.
      {{10, 11, 12}, 3, {{2, 11.25}}},
      // Period 1 follows the price from bar 1; bar 0 has no point.
      {{4, 7, 2}, 1, {{1, 7.0}, {2, 2.0}}},
      // alpha 2/3: 3, 3 + 2 = 5 at bar 1, 5 + (2 - 5) * 2/3 = 3 at bar 2.
      {{3, 6, 2}, 2, {{1, 5.0}, {2, 3.0}}},
      {{8, 8, 8, 8, 8}, 4, {{3, 8.0}, {4, 8.0}}},
      {{9.5}, 1, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto ema = MakeEma(*series, {c.period, 0, 0, 0, 0}, 0x0007);
    ema->SetStudyData();
    const CStudyValueArray& line = ema->GetValues(0);
    ASSERT_EQ(line.size(), c.expected.size()) << "period " << c.period;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, c.expected[i].bar);
      EXPECT_DOUBLE_EQ(line[i].value, c.expected[i].value);
    }
    EXPECT_EQ(ema->GetEmaPendingPeriod(), 0);
  }

  // Five lines over a varied series against the written-out recursion; the
  // window holds the five smoothing constants.
  auto series = MakeSeries(VariedRows(120));
  std::vector<double> closes;
  for (int32_t i = 0; i < series->GetBarCount(); ++i) closes.push_back(series->PeekBar(i)->GetClose());
  const std::array<uint16_t, 5> periods = {1, 5, 12, 26, 100};
  auto ema = MakeEma(*series, periods, kLineMaskAll);
  ema->SetPriceField(3);
  ema->SetStudyData();
  ASSERT_EQ(ema->GetWindow().size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(ema->GetWindow()[static_cast<size_t>(k)], 2.0 / (periods[static_cast<size_t>(k)] + 1));
    const std::vector<CStudyValue> expected = Reference(closes, periods[static_cast<size_t>(k)]);
    const CStudyValueArray& line = ema->GetValues(k);
    ASSERT_EQ(line.size(), expected.size()) << "line " << k;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, expected[i].bar);
      EXPECT_DOUBLE_EQ(line[i].value, expected[i].value) << "line " << k << " point " << i;
    }
  }
}

TEST(StudyEMA, ALineLongerThanTheSeriesIsPendingAndTheBarThatFitsComputesIt) {
  auto bars = MakeCloseSeries({10, 12, 14, 16, 18});
  auto four = CopyFirstBars(*bars, 4);
  auto ema = MakeEma(*four, {5, 0, 0, 0, 0}, 0x0007);
  ema->SetStudyData();
  EXPECT_TRUE(ema->GetValues(0).empty());
  EXPECT_EQ(ema->GetEmaPendingPeriod(), 5);
  // The window still holds the constants, so the fifth bar recomputes,
  // its own point included.
  ema->AddBar(*bars->PeekBar(4), 4);
  EXPECT_EQ(ema->GetEmaPendingPeriod(), 0);
  const std::vector<CStudyValue> expected = Reference({10, 12, 14, 16, 18}, 5);
  ASSERT_EQ(ema->GetValues(0).size(), 1u);
  EXPECT_EQ(ema->GetValues(0)[0].bar, 4);
  EXPECT_DOUBLE_EQ(ema->GetValues(0)[0].value, expected[0].value);

  // Periods 50 and 10 on 30 bars: the first line stops the loop.
  auto thirty = MakeCloseSeries(std::vector<double>(30, 5.0));
  auto stopped = MakeEma(*thirty, {50, 10, 0, 0, 0}, 0x003F);
  stopped->SetStudyData();
  EXPECT_TRUE(stopped->GetValues(0).empty());
  EXPECT_TRUE(stopped->GetValues(1).empty());
  EXPECT_EQ(stopped->GetEmaPendingPeriod(), 50);
  // An empty series records the first enabled period.
  auto none = MakeCloseSeries({});
  auto empty = MakeEma(*none, {0, 7, 3, 0, 0}, 0x01F8);
  empty->SetStudyData();
  EXPECT_EQ(empty->GetEmaPendingPeriod(), 7);
  EXPECT_TRUE(empty->GetValues(1).empty());
}

TEST(StudyEMA, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(90));
  struct Case {
    std::array<uint16_t, 5> periods;
    uint16_t mask;
    int32_t price;
    int32_t firstBars;
  };
  const Case cases[] = {
      {{3, 10, 20, 50, 60}, kLineMaskAll, 3, 62},  // every line computed from the start
      {{3, 10, 20, 50, 60}, kLineMaskAll, 5, 12},  // lines 3 and 4 pending
      {{1, 2, 4, 0, 0}, 0x01FF, 0, 1},             // period 1 gets its first point live
      {{8, 1, 0, 0, 0}, 0x003F, 4, 0},             // from an empty series
      {{40, 5, 9, 0, 0}, 0x01FF, 1, 3},            // the first line stops the loop
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) {
          auto study = MakeEma(s, c.periods, c.mask);
          study->SetPriceField(c.price);
          return std::unique_ptr<CStudy>(std::move(study));
        },
        *bars, LiveFrom(c.firstBars)))
        << "first bars " << c.firstBars << ", price " << c.price;
  }
}

TEST(StudyEMA, InnerAverageOfAnotherTypeTouchesLineZeroOnly) {
  auto series = MakeCloseSeries({10, 11, 12, 13});
  InnerAverageStudy study(series.get(), 3);
  study.Values(1).push_back({2, 99.0});
  study.SetPending(7);
  study.SetStudyData();
  const std::vector<CStudyValue> expected = Reference({10, 11, 12, 13}, 3);
  ASSERT_EQ(study.GetValues(0).size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(study.GetValues(0)[i].bar, expected[i].bar);
    EXPECT_DOUBLE_EQ(study.GetValues(0)[i].value, expected[i].value);
  }
  EXPECT_EQ(study.GetValues(1).size(), 1u);
  EXPECT_EQ(study.GetEmaPendingPeriod(), 7);
  ASSERT_EQ(study.GetWindow().size(), 1u);
  EXPECT_DOUBLE_EQ(study.GetWindow()[0], 0.5);

  // A period longer than the series, or 0 from a damaged file, empties
  // line 0 and leaves everything else.
  for (uint16_t period : {5, 0}) {
    InnerAverageStudy longer(series.get(), period);
    longer.Values(0).push_back({1, 1.0});
    longer.Values(1).push_back({2, 99.0});
    longer.SetStudyData();
    EXPECT_TRUE(longer.GetValues(0).empty()) << period;
    EXPECT_EQ(longer.GetValues(1).size(), 1u) << period;
    EXPECT_TRUE(longer.GetWindow().empty()) << period;
  }
}

TEST(StudyEMA, ArchiveTitleAndFactory) {
  auto series = MakeCloseSeries(std::vector<double>(120, 3.0));
  auto ema = MakeEma(*series, {9, 18, 27, 50, 100}, kLineMaskAll);
  auto copy = RoundTrip(*ema);
  EXPECT_EQ(copy->GetType(), 503);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(copy->GetPeriod(i), ema->GetPeriod(i));
  EXPECT_EQ(copy->GetLineMask(), kLineMaskAll);
  EXPECT_EQ(ema->GetTitle(), "EMA");
  EXPECT_EQ(ema->GetNameId(), 11563);
  EXPECT_EQ(ema->GetMinderTypeIndex(), 2);

  auto made = MakeStudy(503, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), 503);
  made->SetStudyData();
  // Constant prices: every line equals the constant, to the last bits the
  // weighted step may round away.
  for (int k = 0; k < 5; ++k) {
    ASSERT_FALSE(made->GetValues(k).empty()) << k;
    for (const CStudyValue& v : made->GetValues(k)) EXPECT_NEAR(v.value, 3.0, 3e-12);
  }
  EXPECT_EQ(made->GetValues(4).front().bar, 99);
  auto empty = MakeEmptyStudy(503);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetType(), 503);
}

TEST(StudyEMA, TickAndRealTimeSeriesReadTheClose) {
  for (int32_t type : {kPeriodPerChange, kPeriodPerTick}) {
    auto series = MakeSeries({{10, 16, 4, 13}, {11, 20, 2, 17}}, type);
    auto ema = MakeEma(*series, {1, 0, 0, 0, 0}, 7);
    ema->SetPriceField(5);
    ema->SetStudyData();
    EXPECT_EQ(ema->GetPriceField(), 3) << type;
    ASSERT_EQ(ema->GetValues(0).size(), 1u) << type;
    EXPECT_EQ(ema->GetValues(0)[0].value, 17.0) << type;
  }
}
}  // namespace CV_TEST_NS
