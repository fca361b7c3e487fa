// The average true range studies (ATR, 4ATR) and Super Trend, which runs
// the same recursion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_don.h"
#include "studies/indicators/study_env.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_imi.h"
#include "studies/indicators/study_st.h"
#include "studies/indicators/study_wap.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars with gaps up and down, flat stretches and bars whose high equals
// their low, so every branch of the true range is taken.
std::unique_ptr<CPriceSeries> VariedBars(int count) {
  std::vector<Row> rows;
  double close = 50.0;
  for (int i = 0; i < count; ++i) {
    const double open = i % 9 == 4 ? close + 3.0 : i % 11 == 7 ? close - 4.0 : close;
    const double move = ((i * 37) % 13 - 6) * 0.35;
    const double next = std::fmax(5.0, open + move);
    const bool flat = i % 17 == 5;
    const double high = flat ? next : std::fmax(open, next) + (i % 5) * 0.25;
    const double low = flat ? next : std::fmin(open, next) - (i % 3) * 0.4;
    rows.push_back({flat ? next : open, high, low, next, 100.0 + i, 0});
    close = next;
  }
  return MakeSeries(rows);
}

// The true range straight from its definition.
double ReferenceTrueRange(const CPriceSeries& s, int i) {
  const CPriceBar& b = *s.PeekBar(i);
  if (i == 0) return b.GetHigh() - b.GetLow();
  const double cp = s.PeekBar(i - 1)->GetClose();
  return std::max({b.GetHigh() - b.GetLow(), std::fabs(cp - b.GetHigh()), std::fabs(cp - b.GetLow())});
}

// The average true range bar by bar: index i holds the average of bar i
// from bar n-1 on (NaN before).
std::vector<double> ReferenceAverages(const CPriceSeries& s, int n) {
  std::vector<double> out(static_cast<size_t>(s.GetBarCount()), std::nan(""));
  if (s.GetBarCount() < n) return out;
  double sum = 0.0;
  for (int i = 0; i < n - 1; ++i) sum += ReferenceTrueRange(s, i);
  double atr = sum / n;
  out[static_cast<size_t>(n - 1)] = atr;
  for (int i = n; i < s.GetBarCount(); ++i) {
    atr = ((n - 1) * atr + ReferenceTrueRange(s, i)) / n;
    out[static_cast<size_t>(i)] = atr;
  }
  return out;
}

// Five bars whose true ranges are 2, 2, 2, 3.5 (a gap down: the previous
// close minus the low) and 0 (high = low = previous close).
std::unique_ptr<CPriceSeries> WorkedBars() {
  return MakeSeries({{9, 10, 8, 9}, {10, 11, 9, 10}, {11, 12, 11, 11.5}, {9, 9, 8, 8.5}, {8.5, 8.5, 8.5, 8.5}});
}

TEST(StudyATR, SeedLeavesOutTheLastRangeAndTheFirstPointIsAtBarN) {
  const double seed3 = (2.0 + 2.0) / 3;
  const double at3 = (2 * seed3 + 3.5) / 3;
  const double at4 = (2 * at3 + 0.0) / 3;
  struct Case {
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {3, {{3, at3}, {4, at4}}},
      // An empty sum seeds period 1: the value is each bar's true range.
      {1, {{1, 2.0}, {2, 2.0}, {3, 3.5}, {4, 0.0}}},
      // Exactly n bars: the seed is formed at bar n-1 but carries no point.
      {5, {}},
      {6, {}},
      // A period no page gives (a damaged file): nothing, and no division by 0.
      {0, {}},
  };
  auto series = WorkedBars();
  for (const Case& c : cases) {
    auto atr = Bound<CStudyATR>(*series, c.period);
    atr->SetStudyData();
    ExpectLineNear(atr->GetValues(0), c.expected, 1e-12, "ATR");
  }
}

TEST(StudyATR, MatchesTheDefinitionOverALongSeries) {
  auto series = VariedBars(300);
  for (int n : {2, 14, 50}) {
    auto atr = Bound<CStudyATR>(*series, static_cast<uint16_t>(n));
    atr->SetStudyData();
    const std::vector<double> ref = ReferenceAverages(*series, n);
    const CStudyValueArray& line = atr->GetValues(0);
    ASSERT_EQ(line.size(), static_cast<size_t>(300 - n)) << n;
    for (const CStudyValue& p : line) EXPECT_NEAR(p.value, ref[static_cast<size_t>(p.bar)], 1e-9) << n;
    EXPECT_EQ(line.front().bar, n);
  }
}

TEST(StudyATR, LinesAreEmptiedByEveryComputation) {
  auto longer = VariedBars(40);
  auto shorter = VariedBars(10);
  auto atr = Bound<CStudyATR>(*longer, 14);
  atr->SetStudyData();
  ASSERT_FALSE(atr->GetValues(0).empty());
  atr->SetSeries(shorter.get());
  atr->SetStudyData();
  EXPECT_TRUE(atr->GetValues(0).empty());
}

TEST(StudyATR, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(60);
  // From well past the period, and from short starts where the line is
  // still empty (the first points then come from live bars).
  for (int32_t first : {1, 13, 14, 15, 20}) {
    LiveCheckOptions options;
    options.firstBars = first;
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyATR>(s, 14)); }, *bars, options))
        << "ATR from " << first << " bars";
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyATR4>(s, 14)); }, *bars, options))
        << "4ATR from " << first << " bars";
  }
  EXPECT_TRUE(ExpectLiveEqualsRecompute([](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyATR>(s, 1)); },
                                        *bars, LiveFrom(3, false)));
}

TEST(StudyATR, ATickOnTheOnlyPointFollowsTheNewestBar) {
  // Three bars and period 2: one point, at bar 2. The newest bar then
  // changes; the point must be what a full computation gives.
  auto series = MakeSeries({{9, 10, 8, 9}, {10, 11, 9, 10}, {10, 10.5, 9.5, 10}});
  auto atr = Bound<CStudyATR>(*series, 2);
  atr->SetStudyData();
  ASSERT_EQ(atr->GetValues(0).size(), 1u);
  CPriceBar& newest = *series->GetLastBar();
  newest.SetHigh(14);
  newest.SetClose(13);
  atr->UpdateLastBar();
  // Seed (2 / 2) = 1, then (1 * 1 + TR) / 2 with TR = 14 - 9.5 = 4.5.
  EXPECT_DOUBLE_EQ(atr->GetValues(0).back().value, (1.0 + 4.5) / 2);
}

TEST(StudyATR, BandsAreFourRangesAroundTheClose) {
  auto series = WorkedBars();
  auto atr4 = Bound<CStudyATR4>(*series, 3);
  atr4->SetStudyData();
  const double seed = (2.0 + 2.0) / 3;
  const double at3 = (2 * seed + 3.5) / 3;
  const double at4 = (2 * at3 + 0.0) / 3;
  ExpectLineNear(atr4->GetValues(0), {{3, 8.5 + 4 * at3}, {4, 8.5 + 4 * at4}}, 1e-12, "upper");
  ExpectLineNear(atr4->GetValues(1), {{3, 8.5 - 4 * at3}, {4, 8.5 - 4 * at4}}, 1e-12, "lower");

  // No range at all: both lines on the close from bar n on.
  auto flat = MakeCloseSeries({7, 7, 7, 7, 7, 7});
  auto still = Bound<CStudyATR4>(*flat, 4);
  still->SetStudyData();
  ExpectLineNear(still->GetValues(0), {{4, 7.0}, {5, 7.0}}, 1e-12, "flat upper");
  ExpectLineNear(still->GetValues(1), {{4, 7.0}, {5, 7.0}}, 1e-12, "flat lower");
}

TEST(StudyATR, TitlesNamesAndDefaults) {
  auto series = WorkedBars();
  auto atr = Bound<CStudyATR>(*series, 14);
  auto atr4 = Bound<CStudyATR4>(*series, 21);
  EXPECT_EQ(atr->GetTitle(), "ATR(14)");
  EXPECT_EQ(atr4->GetTitle(), "4ATR(21)");
  atr->BuildLineNames();
  atr4->BuildLineNames();
  EXPECT_EQ(atr->GetLineName(0), "ATR");
  EXPECT_EQ(atr4->GetLineName(0), "ATR4T");
  EXPECT_EQ(atr4->GetLineName(1), "ATR4B");
  EXPECT_EQ(atr->GetMinderTypeIndex(), 22);
  EXPECT_EQ(atr4->GetMinderTypeIndex(), 77);
  // The Defaults button puts back 14.
  CStdParaData page(atr4.get(), atr4->GetNameId(), false);
  page.m_period = 3;
  atr4->FillDefaultParams(page);
  EXPECT_EQ(page.m_period, 14);
}

TEST(StudyATR, ArchiveKeepsThePeriod) {
  auto series = WorkedBars();
  auto atr = Bound<CStudyATR>(*series, 17);
  auto atr4 = Bound<CStudyATR4>(*series, 9);
  EXPECT_EQ(RoundTrip(*atr)->GetPeriod(1), 17);
  auto copy4 = RoundTrip(*atr4);
  EXPECT_EQ(copy4->GetPeriod(1), 9);
  EXPECT_EQ(copy4->GetType(), 585);
}

TEST(StudyATR, FourRangeLegendShowsBothBands) {
  StudyChart chart(MakeCloseSeries({10, 10, 10, 10, 12.5}));
  auto& atr4 = chart.Attach(std::make_unique<CStudyATR4>(nullptr, nullptr, 0, 3));
  atr4.SetStudyData();
  // The newest bar's true range is 2.5, the average (2 * 0 + 2.5) / 3.
  const double average = 2.5 / 3;
  ASSERT_DOUBLE_EQ(atr4.GetValues(0).back().value, 12.5 + 4 * average);
  int32_t x = 0;
  atr4.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  // 15.8333... has two integer digits: four decimals, a blank for the sign.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "ATR4T(3)   15.8333  ");
  EXPECT_EQ(texts[1], "     ");
  EXPECT_EQ(texts[2], "ATR4B(3)   9.16667  ");
  EXPECT_EQ(chart.dc.FindText(texts[0])->state.textColor, atr4.GetLineColor(0));
  EXPECT_EQ(chart.dc.FindText(texts[2])->state.textColor, atr4.GetLineColor(1));
  EXPECT_GT(x, 0);
}

// ---- Super Trend ----

TEST(StudyST, StopFollowsTheTrendAndSwitchesSides) {
  // Period 1 and multiplier 1: the average true range is each bar's true
  // range. Bar 1 only prepares the bands; from bar 2 the stop is the lower
  // band while the trend is up and the upper band while it is down, never
  // moving against the trend.
  auto series = MakeSeries({
      {9, 10, 8, 9},         // bar 0
      {9, 11, 9, 10},        // TR 2, bands 12 / 8
      {10, 12, 10, 11},      // TR 2, bands 13 / 9, up: 9
      {11, 13, 11, 12},      // TR 2, bands 14 / 10, up: 10
      {12, 11, 9, 9.5},      // TR 3, bands 13 / 7, closes under 10: down, 13
      {9.5, 10, 9, 9.5},     // TR 1, bands 10.5 / 8.5, down: 10.5
      {9.5, 11, 10, 10.2},   // TR 1.5, bands 12 / 9, the upper band held at 10.5
      {10.2, 12, 11, 11.8},  // TR 1.8, bands 13.3 / 9.7, above 10.5: up, 9.7
  });
  auto st = Bound<CStudyST>(*series, 1, 1);
  st->SetStudyData();
  ExpectLineNear(st->GetValues(0), {{2, 9}, {3, 10}, {4, 13}, {5, 10.5}, {6, 10.5}, {7, 9.7}}, 1e-12, "ST");
  // The hidden line keeps the average true range from bar n on.
  const CStudyValueArray& average = st->GetValues(CStudyST::kAverageLine);
  ASSERT_EQ(average.size(), 7u);
  EXPECT_EQ(average.front().bar, 1);
  EXPECT_NEAR(average.back().value, 1.8, 1e-12);
}

TEST(StudyST, FirstPointIsAtBarNPlusOne) {
  auto bars = VariedBars(30);
  const int n = 10;
  for (int32_t count : {n, n + 1, n + 2, n + 5}) {
    auto series = CopyFirstBars(*bars, count);
    auto st = Bound<CStudyST>(*series, n, 3);
    st->SetStudyData();
    const CStudyValueArray& line = st->GetValues(0);
    ASSERT_EQ(line.size(), static_cast<size_t>(std::max(0, count - n - 1))) << count;
    if (!line.empty()) {
      EXPECT_EQ(line.front().bar, n + 1);
    }
  }
}

TEST(StudyST, RisingPricesNeverLowerTheStop) {
  std::vector<Row> rows;
  for (int i = 0; i < 80; ++i) {
    const double base = 100 + i * 1.5 + (i % 4) * 0.7;
    rows.push_back({base, base + 2 + (i % 3), base - 1 - (i % 5) * 0.5, base + 1, 0, 0});
  }
  auto series = MakeSeries(rows);
  auto st = Bound<CStudyST>(*series, 10, 3);
  st->SetStudyData();
  const CStudyValueArray& line = st->GetValues(0);
  ASSERT_GT(line.size(), 50u);
  for (size_t i = 1; i < line.size(); ++i) EXPECT_GE(line[i].value, line[i - 1].value) << "point " << i;
}

TEST(StudyST, ClosesBetweenTheBandsKeepTheStartingTrend) {
  // The close stays inside a wide channel: the stop is the lower band.
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({50, 51, 49, 50 + (i % 2) * 0.5, 0, 0});
  auto series = MakeSeries(rows);
  auto st = Bound<CStudyST>(*series, 5, 3);
  st->SetStudyData();
  const CStudyValueArray& line = st->GetValues(0);
  const CStudyValueArray& average = st->GetValues(CStudyST::kAverageLine);
  ASSERT_FALSE(line.empty());
  for (const CStudyValue& p : line) {
    const int k = p.bar - 5;
    const double lower = 50 - 3 * average[static_cast<size_t>(k)].value;
    EXPECT_LE(p.value, 50.0) << p.bar;
    EXPECT_GE(p.value, lower - 1e-12) << p.bar;
  }
}

TEST(StudyST, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(90);
  for (int32_t first : {1, 10, 11, 12, 25}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyST>(s, 10, 3)); }, *bars, LiveFrom(first)))
        << "from " << first << " bars";
  }
  EXPECT_TRUE(ExpectLiveEqualsRecompute(
      [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyST>(s, 2, 1)); }, *bars, LiveFrom(4, false)));
}

TEST(StudyST, ParametersArchiveAndTitle) {
  auto series = WorkedBars();
  auto st = Bound<CStudyST>(*series, 12, 4);
  EXPECT_EQ(st->GetTitle(), "ST(12,4)");
  st->BuildLineNames();
  EXPECT_EQ(st->GetLineName(0), "ST");
  EXPECT_EQ(st->GetPeriod(1), 12);
  EXPECT_EQ(st->GetPeriod(2), 4);
  auto copy = RoundTrip(*st);
  EXPECT_EQ(copy->GetPeriod(1), 12);
  EXPECT_EQ(copy->GetPeriod(2), 4);
  EXPECT_EQ(copy->GetType(), 591);
  EXPECT_EQ(st->GetMinderTypeIndex(), -1);
  CStudyST empty;
  EXPECT_EQ(empty.GetPeriod(2), 3);
  // The Defaults button: period 10, multiplier 3.
  auto page = st->CreateParamData();
  auto* generic = dynamic_cast<CStdParaData*>(page.get());
  ASSERT_NE(generic, nullptr);
  EXPECT_NE(generic->m_pSecond, nullptr);
  st->FillDefaultParams(*generic);
  EXPECT_EQ(generic->m_period, 10);
  EXPECT_EQ(generic->m_second, 3);
}

TEST(StudyATR, FactoryMakesTheTypesWithTheirBuiltInParameters) {
  auto series = VariedBars(40);
  struct Case {
    int type;
    uint16_t period;
  };
  for (const Case& c : {Case{523, 14}, Case{585, 14}, Case{591, 10}}) {
    auto study = MakeStudy(c.type, 0, nullptr, series.get(), true);
    ASSERT_NE(study, nullptr) << c.type;
    EXPECT_EQ(study->GetType(), c.type);
    EXPECT_EQ(study->GetPeriod(1), c.period) << c.type;
    auto empty = MakeEmptyStudy(c.type);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), c.type);
  }
  EXPECT_EQ(MakeStudy(591, 0, nullptr, series.get())->GetPeriod(2), 3);
}

TEST(StudyATR, EveryFullComputationEmptiesTheLinesOfTheGroup) {
  // Computed over one symbol, then over a series where nothing can be
  // computed: nothing of the first may stay.
  auto longer = VariedBars(60);
  longer->SetSymbolFlags(1, 0, 0);
  auto shorter = VariedBars(3);  // too short, and no volume attribute
  struct Case {
    const char* name;
    std::unique_ptr<CStudy> study;
  };
  Case cases[] = {
      {"ATR", std::make_unique<CStudyATR>(nullptr, nullptr, 0, 14)},
      {"4ATR", std::make_unique<CStudyATR4>(nullptr, nullptr, 0, 14)},
      {"ST", std::make_unique<CStudyST>(nullptr, nullptr, 0, 10, 3)},
      {"IMI", std::make_unique<CStudyIMI>(nullptr, nullptr, 0, 7)},
      {"ENV", std::make_unique<CStudyENV>(nullptr, nullptr, 0, 25, 3.0, 0, 3)},
      {"WAP", std::make_unique<CStudyWAP>(nullptr, nullptr, 0, 3, 30, 0)},
      {"DON", std::make_unique<CStudyDON>(nullptr, nullptr, 0, 10)},
  };
  for (Case& c : cases) {
    c.study->SetPriceField(1);
    c.study->SetSeries(longer.get());
    c.study->SetStudyData();
    ASSERT_FALSE(c.study->GetValues(0).empty()) << c.name;
    c.study->SetSeries(shorter.get());
    c.study->SetStudyData();
    for (int line = 0; line < kStudyMaxLines; ++line)
      EXPECT_TRUE(c.study->GetValues(line).empty()) << c.name << " line " << line;
  }
}
}  // namespace CV_TEST_NS
