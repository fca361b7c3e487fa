// The Intraday Momentum Index and the Envelopes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_env.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_imi.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that rise, fall and stay flat (close = open) in runs, some runs
// longer than the windows used, so windows without movement occur.
std::unique_ptr<CPriceSeries> MixedBars(int count) {
  std::vector<Row> rows;
  double open = 40.0;
  for (int i = 0; i < count; ++i) {
    // Each phase lasts six bars, so bars 18-23, 42-47 and so on are flat. Windows of 2 or 3 bars
    // fit wholly inside such a run and have no movement to divide by.
    const int phase = (i / 6) % 4;
    // The remainder runs from 0 to 10, so a move lies between -2.25 and 2.25. Bar 1, for example,
    // gives 29 % 11 = 7 and a rise of 0.9.
    const double move = phase == 3 ? 0.0 : ((i * 29) % 11 - 5) * 0.45;
    // The floor of 2 keeps prices positive however long the falls last: the low, half a point
    // under the body, never drops below 1.5.
    const double close = std::fmax(2.0, open + move);
    rows.push_back({open, std::fmax(open, close) + 0.5, std::fmin(open, close) - 0.5, close, 500.0 + i, 0});
    // Every seventh bar is followed by a gap of 0.8, so open and previous close differ there. An
    // index measured from the previous close instead of the bar's own open would not match.
    open = close + (i % 7 == 3 ? 0.8 : 0.0);
  }
  return MakeSeries(rows);
}

// The index straight from its definition: window by window.
std::vector<CStudyValue> ReferenceIMI(const CPriceSeries& s, int n) {
  std::vector<CStudyValue> out;
  // The first full window ends at bar n-1. A series shorter than n never enters the loop and gives
  // an empty result.
  for (int end = n - 1; end < s.GetBarCount(); ++end) {
    double up = 0.0;
    double down = 0.0;
    for (int j = end - n + 1; j <= end; ++j) {
      const CPriceBar& b = *s.PeekBar(j);
      if (b.GetClose() > b.GetOpen())
        up += b.GetClose() - b.GetOpen();
      else
        down += b.GetOpen() - b.GetClose();
    }
    // A window without movement adds no point, which also avoids 0 / 0. The result can therefore
    // have gaps, and a point has to be matched by its bar, not by its index.
    if (up + down > 0.0001) out.push_back({end, 100 * up / (up + down)});
  }
  return out;
}

// The three averages straight from their definitions at every bar from
// n-1 on: the window's mean, its weighted mean, and the exponential
// average seeded with bar 0's price.
std::vector<double> ReferenceAverage(const std::vector<double>& p, int n, int method) {
  std::vector<double> out;
  double ema = p[0];
  for (size_t i = 0; i < p.size(); ++i) {
    // This step comes before the skip below because the exponential average must take in the early
    // bars even though they get no output. With n = 3 the factor is 0.5, and prices 1, 2, 3 give
    // 1, 1.5 and 2.25.
    if (i > 0) ema = ema + (p[i] - ema) * (2.0 / (n + 1));
    if (static_cast<int>(i) < n - 1) continue;
    double sum = 0.0;
    double weighted = 0.0;
    for (int k = 0; k < n; ++k) {
      // k = 0 is the oldest bar of the window, so the weights rise from 1 there to n at the newest
      // bar.
      sum += p[i - static_cast<size_t>(n - 1 - k)];
      weighted += (k + 1) * p[i - static_cast<size_t>(n - 1 - k)];
    }
    // The weights 1 to n add up to n(n+1)/2, which is 6 for n = 3. The long-series test passes the
    // same method number to CStudyENV, so the codes here must stay in step with that class.
    out.push_back(method == 0 ? sum / n : method == 1 ? weighted / (n * (n + 1) / 2.0) : ema);
  }
  return out;
}

// ---- Intraday Momentum Index ----

TEST(StudyIMI, ShareOfUpwardMovementPerWindow) {
  struct Case {
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  // In the first case bar 1 weighs 2 up against 1 down, bar 2 has only the fall of 1, bar 3 sees
  // two flat bars, and bar 4 has only the rise of 3. In the second the rises are 1 and 2 and the
  // fall is 0.5, hence 3 / 3.5.
  const Case cases[] = {
      // Up 2, down 1, two flat bars, up 3: the flat window (bars 2-3) has no
      // point and the later bar keeps its own position.
      {{{10, 12, 9, 12}, {12, 13, 10, 11}, {11, 12, 10, 11}, {11, 12, 10, 11}, {11, 15, 10, 14}},
       2,
       {{1, 100.0 * 2 / 3}, {2, 0.0}, {4, 100.0}}},
      // n bars: one point, at bar n-1.
      {{{1, 3, 1, 2}, {2, 3, 1, 1.5}, {1.5, 4, 1, 3.5}}, 3, {{2, 100.0 * 3 / 3.5}}},
      // Every bar closing above its open gives 100, below it 0.
      {{{1, 3, 1, 2}, {2, 4, 2, 3}, {3, 5, 3, 4}}, 2, {{1, 100.0}, {2, 100.0}}},
      {{{4, 4, 2, 3}, {3, 3, 1, 2}, {2, 2, 0.5, 1}}, 2, {{1, 0.0}, {2, 0.0}}},
      // Shorter than the period, or no period (a damaged file): nothing.
      {{{1, 3, 1, 2}, {2, 3, 1, 1.5}}, 3, {}},
      {{{1, 3, 1, 2}, {2, 3, 1, 1.5}}, 0, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto imi = Bound<CStudyIMI>(*series, c.period);
    imi->SetStudyData();
    ExpectLineNear(imi->GetValues(0), c.expected, 1e-12, "period " + std::to_string(c.period));
  }
}

TEST(StudyIMI, MatchesTheWindowByWindowDefinition) {
  auto series = MixedBars(400);
  // 2 fits inside a flat run, so points are missing there. 30 is longer than the whole 24-bar
  // cycle of phases, so each window mixes rising, falling and flat bars.
  for (int n : {2, 7, 30}) {
    auto imi = Bound<CStudyIMI>(*series, static_cast<uint16_t>(n));
    imi->SetStudyData();
    const std::vector<CStudyValue> ref = ReferenceIMI(*series, n);
    const CStudyValueArray& line = imi->GetValues(0);
    // Equal sizes show that the same number of windows was left out, and the loop below relies on
    // them when it indexes both lines.
    ASSERT_EQ(line.size(), ref.size()) << n;
    for (size_t i = 0; i < ref.size(); ++i) {
      EXPECT_EQ(line[i].bar, ref[i].bar) << n;
      EXPECT_NEAR(line[i].value, ref[i].value, 1e-9) << n;
    }
  }
}

TEST(StudyIMI, BarPositionsPastSixteenBits) {
  // A tick series easily holds more than 65535 bars.
  std::vector<Row> rows;
  // Closes alternate between 10.5 and 9.75 against an open of 10, so no bar is flat and every
  // window gives a point.
  for (int i = 0; i < 70000; ++i) rows.push_back({10, 11, 9, i % 2 ? 10.5 : 9.75, 1, 0});
  auto series = MakeSeries(rows, kPeriodPerTick);
  auto imi = Bound<CStudyIMI>(*series, 7);
  imi->SetStudyData();
  const CStudyValueArray& line = imi->GetValues(0);
  ASSERT_EQ(line.size(), 70000u - 6);
  EXPECT_EQ(line.back().bar, 69999);
  // With no window left out, the point of bar b sits at index b - 6. Kept in 16 bits, position
  // 65536 would wrap to 0.
  EXPECT_EQ(line[65536 - 6].bar, 65536);
  // A live bar past them gets its own position too.
  imi->AddBar(*series->PeekBar(0), 70000);
  EXPECT_EQ(imi->GetValues(0).back().bar, 70000);
}

TEST(StudyIMI, LiveStepsEqualAFullRecompute) {
  auto bars = MixedBars(80);
  // Starts of 1 and 6 bars are short of the period, so the first point has to come from a live
  // step. 7 bars hold exactly one window.
  for (int32_t first : {1, 6, 7, 9, 30}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyIMI>(s, 7)); }, *bars, LiveFrom(first)))
        << "from " << first << " bars";
  }
  // Period 3 fits inside the flat runs, so the live steps also pass through windows that have no
  // point.
  EXPECT_TRUE(ExpectLiveEqualsRecompute([](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyIMI>(s, 3)); },
                                        *bars, LiveFrom(2, false)));
}

TEST(StudyIMI, ATickGivesOrTakesTheNewestPoint) {
  // Period 2 over bars flat at their close: no point until a bar moves.
  auto series = MakeSeries({{5, 6, 4, 5}, {5, 6, 4, 5}, {5, 6, 4, 5}});
  auto imi = Bound<CStudyIMI>(*series, 2);
  imi->SetStudyData();
  EXPECT_TRUE(imi->GetValues(0).empty());
  // The study reads the bar from the series, so the close must change before UpdateLastBar is
  // called. Bar 2 now rises by 1 with no fall in its window, which gives 100.
  series->GetLastBar()->SetClose(6);
  imi->UpdateLastBar();
  ExpectLineNear(imi->GetValues(0), {{2, 100.0}}, 1e-12, "after the rise");
  // The close is back at the open, so the point just added must be taken away again, not kept with
  // its old value.
  series->GetLastBar()->SetClose(5);
  imi->UpdateLastBar();
  EXPECT_TRUE(imi->GetValues(0).empty());
}

TEST(StudyIMI, ArchiveParametersAndPage) {
  auto series = MixedBars(10);
  auto imi = Bound<CStudyIMI>(*series, 12);
  EXPECT_EQ(RoundTrip(*imi)->GetPeriod(1), 12);
  // The block is the study block, then the period as a 16-bit word.
  std::string block = StoreBlock(*imi);
  ASSERT_GE(block.size(), 2u);
  // The explicit length is needed because the second byte is zero and would otherwise end the
  // string. The low byte comes first: 0C 00 is 12, and 15 00 below is 21.
  EXPECT_EQ(block.substr(block.size() - 2), std::string("\x0C\x00", 2));
  block.replace(block.size() - 2, 2, std::string("\x15\x00", 2));
  CStudyIMI loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 21);
  // A block cut short fails as damage instead of reading past its end.
  EXPECT_THROW(LoadBlock(loaded, block.substr(0, block.size() - 1)), CArchiveException);

  EXPECT_EQ(imi->GetTitle(), "IMI");
  auto page = imi->CreateParamData();
  auto* vhf = dynamic_cast<CStdVHFParaData*>(page.get());
  ASSERT_NE(vhf, nullptr);
  EXPECT_FALSE(vhf->HasPrice());
  // The study itself holds 12, so the 7 expected below can't be its current period copied to the
  // page.
  imi->FillDefaultParams(*vhf);
  EXPECT_EQ(vhf->m_period, 7u);
}

// ---- Envelopes ----

TEST(StudyENV, BandsAroundEachAverage) {
  const std::vector<double> closes = {1, 2, 3, 4, 5};
  // Period 3: the mean, the weighted mean (weights 1, 2, 3) and the
  // exponential average (alpha 0.5, seeded with bar 0's price 1).
  struct Case {
    int32_t method;
    std::vector<double> averages;  // bars 2, 3, 4
  };
  // Weighted, bar 2 is (1*1 + 2*2 + 3*3) / 6 = 14 / 6. Exponential, the average runs 1, 1.5, 2.25,
  // 3.125, 4.0625, and its first two values carry no point.
  const Case cases[] = {
      {CStudyENV::kSimple, {2.0, 3.0, 4.0}},
      {CStudyENV::kWeighted, {14.0 / 6, 20.0 / 6, 26.0 / 6}},
      {CStudyENV::kExponential, {2.25, 3.125, 4.0625}},
  };
  auto series = MakeCloseSeries(closes);
  for (const Case& c : cases) {
    auto env = Bound<CStudyENV>(*series, 3, 10.0, c.method, 3);
    env->SetStudyData();
    std::vector<CStudyValue> upper, lower;
    for (size_t i = 0; i < c.averages.size(); ++i) {
      // Index 0 belongs to bar 2, the first bar with a full window of 3. Ten percent either way
      // gives the factors 1.1 and 0.9.
      upper.push_back({static_cast<int32_t>(i + 2), c.averages[i] * 1.1});
      lower.push_back({static_cast<int32_t>(i + 2), c.averages[i] * 0.9});
    }
    ExpectLineNear(env->GetValues(0), upper, 1e-12, "upper, method " + std::to_string(c.method));
    ExpectLineNear(env->GetValues(1), lower, 1e-12, "lower, method " + std::to_string(c.method));
  }
}

TEST(StudyENV, ZeroPercentAndPeriodOneFollowTheAverageAndThePrice) {
  auto series = MakeSeries({{1, 9, 0.5, 4}, {2, 8, 1, 6}, {3, 9, 2, 5}});
  // At 0% both bands fall on the average itself: closes 4, 6, 5 give (4 + 6) / 2 = 5 and (6 + 5) /
  // 2 = 5.5.
  auto flat = Bound<CStudyENV>(*series, 2, 0.0, CStudyENV::kSimple, 3);
  flat->SetStudyData();
  ExpectLineNear(flat->GetValues(0), {{1, 5.0}, {2, 5.5}}, 1e-12, "upper at 0%");
  ExpectLineNear(flat->GetValues(1), {{1, 5.0}, {2, 5.5}}, 1e-12, "lower at 0%");
  // Period 1 on the median price (high + low) / 2.
  auto one = Bound<CStudyENV>(*series, 1, 0.0, CStudyENV::kSimple, 4);
  one->SetStudyData();
  ExpectLineNear(one->GetValues(0), {{0, 4.75}, {1, 4.5}, {2, 5.5}}, 1e-12, "period 1");
}

TEST(StudyENV, MatchesTheDefinitionsOverALongSeries) {
  auto series = MixedBars(500);
  for (int32_t price : {0, 3, 5}) {
    std::vector<double> prices;
    for (int i = 0; i < series->GetBarCount(); ++i) prices.push_back(StudyPrice(*series->PeekBar(i), price));
    for (int32_t method : {0, 1, 2}) {
      auto env = Bound<CStudyENV>(*series, 20, 2.5, method, price);
      env->SetStudyData();
      const std::vector<double> ref = ReferenceAverage(prices, 20, method);
      const CStudyValueArray& upper = env->GetValues(0);
      // Both sides start at bar 19, the first with 20 prices, so 500 bars give 481 values and
      // equal indexes mean equal bars.
      ASSERT_EQ(upper.size(), ref.size());
      for (size_t i = 0; i < ref.size(); ++i)
        ASSERT_NEAR(upper[i].value, ref[i] * (1 + 2.5 * 0.01), 1e-9) << "method " << method << " price " << price;
    }
  }
}

TEST(StudyENV, TickSeriesAndDamagedPeriodsGiveNothing) {
  // Four bars would be enough for period 2, so the empty line is due to the series type alone. The
  // Intraday Momentum Index, in contrast, does compute on tick series.
  for (int32_t type : {kPeriodPerChange, kPeriodPerTick}) {
    auto ticks = MakeCloseSeries({1, 2, 3, 4}, type);
    auto env = Bound<CStudyENV>(*ticks, 2, 3.0, CStudyENV::kSimple, 3);
    env->SetStudyData();
    EXPECT_TRUE(env->GetValues(0).empty());
    // The live path must refuse such a series as well, not only the full computation.
    env->AddBar(*ticks->PeekBar(0), 4);
    EXPECT_TRUE(env->GetValues(0).empty());
  }
  auto series = MakeCloseSeries({1, 2, 3, 4});
  // With period 0 the weighted divisor n(n+1)/2 would be 0, so nothing may be computed here or in
  // the live steps that follow.
  auto none = Bound<CStudyENV>(*series, 0, 3.0, CStudyENV::kWeighted, 3);
  none->SetStudyData();
  EXPECT_TRUE(none->GetValues(0).empty());
  none->AddBar(*series->PeekBar(0), 4);
  none->UpdateLastBar();
  EXPECT_TRUE(none->GetValues(0).empty());
}

TEST(StudyENV, LiveStepsEqualAFullRecompute) {
  auto bars = MixedBars(70);
  for (int32_t method : {0, 1, 2}) {
    // Around period 10, 9 bars are one short of the first point and 10 give exactly one. The
    // exponential average is seeded at bar 0, so a start without points must still lead to the
    // same values later.
    for (int32_t first : {1, 9, 10, 25}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [method](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<CStudyENV>(s, 10, 4.0, method, 5)); }, *bars,
          LiveFrom(first)))
          << "method " << method << " from " << first << " bars";
    }
  }
}

TEST(StudyENV, ArchiveBlockEndsWithPercentageAndPrice) {
  auto series = MixedBars(10);
  auto env = Bound<CStudyENV>(*series, 25, 3.5, CStudyENV::kWeighted, 2);
  auto copy = RoundTrip(*env);
  EXPECT_EQ(copy->GetPeriod(1), 25);
  EXPECT_EQ(copy->GetMethod(), CStudyENV::kWeighted);
  EXPECT_EQ(copy->GetPercent(), 3.5);
  EXPECT_EQ(copy->GetPriceField(), 2);
  EXPECT_EQ(copy->GetPeriod2(2), 2);

  // After the moving-average block: 2.5 as a double, then price field 1.
  std::string block = StoreBlock(*env);
  // The double is stored low byte first: 2.5 is 0x4004000000000000, so 04 40 come last. The price
  // field follows as four bytes, again low byte first.
  const unsigned char tail[] = {0, 0, 0, 0, 0, 0, 0x04, 0x40, 1, 0, 0, 0};
  ASSERT_GE(block.size(), sizeof tail);
  // The replacement is as long as what it overwrites, so the block keeps its length and the period
  // in front of it stays 25.
  block.replace(block.size() - sizeof tail, sizeof tail, reinterpret_cast<const char*>(tail), sizeof tail);
  CStudyENV loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPercent(), 2.5);
  EXPECT_EQ(loaded.GetPriceField(), 1);
  EXPECT_EQ(loaded.GetPeriod(1), 25);
}

TEST(StudyENV, TitleAndLegend) {
  StudyChart chart(MakeCloseSeries({100, 100, 100, 100}));
  auto& env = chart.Attach(std::make_unique<CStudyENV>(nullptr, nullptr, 0, 2, 10.0, CStudyENV::kExponential, 3));
  EXPECT_EQ(env.GetTitle(), "Envelops(EXPONENTIAL, 2, 10.0)");
  // The title follows the method at once, before anything is recomputed. The lines are computed
  // only afterwards, so the legend shows the simple average's bands.
  env.SetMethod(CStudyENV::kSimple);
  EXPECT_EQ(env.GetTitle(), "Envelops(SIMPLE, 2, 10.0)");
  env.SetStudyData();
  env.BuildLineNames();
  EXPECT_EQ(env.GetLineName(0), "Upper Band");
  EXPECT_EQ(env.GetLineName(1), "Lower Band");
  int32_t x = 0;
  env.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  // 110 exceeds 1, 10 and 100: three digits, two decimals. 90 exceeds two.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Envelops(SIMPLE, 2, 10.0)  110.00  ");
  EXPECT_EQ(texts[1], "  90.000  ");
  EXPECT_EQ(texts[2], "     ");
  EXPECT_GT(x, 0);
}

TEST(StudyENV, FactoryAndPage) {
  auto series = MixedBars(40);
  auto env = MakeStudy(583, 0, nullptr, series.get(), true);
  ASSERT_NE(env, nullptr);
  // The cast is unchecked and rests on type number 583 standing for the Envelopes.
  auto& e = static_cast<CStudyENV&>(*env);
  EXPECT_EQ(e.GetPeriod(1), 25);
  EXPECT_EQ(e.GetPercent(), 3.0);
  EXPECT_EQ(e.GetMethod(), CStudyENV::kSimple);
  EXPECT_EQ(e.GetPriceField(), 3);
  auto page = e.CreateParamData();
  auto* boll = dynamic_cast<CStdBOLLParaData*>(page.get());
  ASSERT_NE(boll, nullptr);
  EXPECT_TRUE(boll->IsEnvelope());
  // Its Defaults button changes nothing.
  boll->m_period = 77;
  e.FillDefaultParams(*boll);
  EXPECT_EQ(boll->m_period, 77u);

  auto imi = MakeStudy(573, 0, nullptr, series.get(), true);
  ASSERT_NE(imi, nullptr);
  EXPECT_EQ(imi->GetPeriod(1), 7);
  EXPECT_NE(MakeEmptyStudy(573), nullptr);
  EXPECT_NE(MakeEmptyStudy(583), nullptr);
}
}  // namespace CV_TEST_NS
