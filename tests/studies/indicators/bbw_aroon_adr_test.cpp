// The Aroon study and the Average Daily Range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_adr.h"
#include "studies/indicators/study_aroon.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars with highs and lows that repeat now and then (ties), from a walk.
std::vector<Row> VariedRows(int count, uint32_t seed = 21) {
  // Open equals close in these rows. Rounding highs and lows to whole numbers is what makes
  // neighbouring bars share extremes: a close of 40 with a spread of 0.5 gives high 41 and low 40,
  // as std::round takes halves away from zero.
  std::vector<Row> rows;
  const std::vector<double> closes = WalkCloses(count, {seed, 40.0, 13, 9, 7, 1.0, 3.0, 1.0});
  for (size_t i = 0; i < closes.size(); ++i) {
    const double c = closes[i];
    const double spread = 0.5 + static_cast<double>(i % 4) * 0.5;
    rows.push_back({c, std::round(c + spread), std::round(c - spread), c, 100, 0});
  }
  return rows;
}

// Aroon of each window straight from its definition: the scan from the
// newest bar keeps the first of equal extremes it meets.
void ReferenceAroon(const std::vector<Row>& rows, int n, std::vector<CStudyValue>& up, std::vector<CStudyValue>& down) {
  // The first full window ends at bar n - 1, so t - k stays at 0 or above, and fewer than n rows
  // append nothing.
  for (int t = n - 1; t < static_cast<int>(rows.size()); ++t) {
    // Both are distances back from bar t, where 0 is the newest bar.
    int a = 0, z = 0;
    for (int k = 1; k < n; ++k) {
      // The strict comparison decides ties: an older bar with an equal high doesn't replace a
      // newer one. Highs 9, 7, 9, 6 with n = 4 stop at a = 1, which gives 100 * 3 / 4 = 75.
      if (rows[static_cast<size_t>(t - k)].high > rows[static_cast<size_t>(t - a)].high) a = k;
      if (rows[static_cast<size_t>(t - k)].low < rows[static_cast<size_t>(t - z)].low) z = k;
    }
    // The distance is at most n - 1, so values run from 100 / n up to 100 and don't reach 0.
    up.push_back({t, 100.0 * (n - a) / n});
    down.push_back({t, 100.0 * (n - z) / n});
  }
}

// The bands from the mean range of the n bars before each bar, summed
// afresh.
void ReferenceADR(const std::vector<Row>& rows, int n, std::vector<CStudyValue>& upper,
                  std::vector<CStudyValue>& lower) {
  // Bar t needs n bars before it and its own range stays out of the mean, so the first band is on
  // bar n, one bar later than a window that includes bar t.
  for (int t = n; t < static_cast<int>(rows.size()); ++t) {
    double d = 0.0;
    for (int k = t - n; k < t; ++k) d += rows[static_cast<size_t>(k)].high - rows[static_cast<size_t>(k)].low;
    d /= n;
    const Row& r = rows[static_cast<size_t>(t)];
    // The bands lie d / 2 above and below the middle of bar t. With high 6, low 5 and d = 3 they
    // are (11 + 3) / 2 = 7 and (11 - 3) / 2 = 4.
    upper.push_back({t, (r.high + r.low + d) / 2});
    lower.push_back({t, (r.high + r.low - d) / 2});
  }
}

// Gives the live checks a way to build a new study of type T on whatever series they pass in. The
// period is captured by value, so the callable stays valid after Maker returns.
template <class T>
StudyMaker Maker(uint16_t n) {
  return [n](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<T>(s, n)); };
}

// ---- Aroon ----

TEST(StudyAO, HowRecentTheExtremesOfEachWindowAre) {
  struct Case {
    std::string what;
    std::vector<Row> rows;
    uint16_t n;
    std::vector<CStudyValue> up, down;  // empty with `reference` set
    bool reference;
  };
  // Period 1 has its empty result written by hand, because ReferenceAroon would give 100 on each
  // bar there while the study gives no points.
  const Case cases[] = {
      {"a walk with ties", VariedRows(80), 14, {}, {}, true},
      {"period 2 over a walk", VariedRows(30, 5), 2, {}, {}, true},
      // Windows are taken by blocks of their length: several lengths, the
      // longest taken so included, last blocks whole and cut short.
      {"period 4 over a walk", VariedRows(60, 7), 4, {}, {}, true},
      {"period 5 over a walk", VariedRows(60, 8), 5, {}, {}, true},
      {"period 7 over a walk", VariedRows(60, 9), 7, {}, {}, true},
      {"period 64 over a walk", VariedRows(400, 10), 64, {}, {}, true},
      // Steadily rising: the newest high is the highest, the oldest low the
      // lowest.
      {"rising",
       {{1, 2, 1, 2}, {2, 3, 2, 3}, {3, 4, 3, 4}, {4, 5, 4, 5}},
       3,
       {{2, 100}, {3, 100}},
       {{2, 100.0 / 3}, {3, 100.0 / 3}},
       false},
      // The highest high twice (bars 0 and 2): the newer one counts.
      // Low 3 at bar 1, two places back.
      {"equal highs", {{5, 9, 4, 5}, {5, 7, 3, 5}, {5, 9, 4, 5}, {5, 6, 5, 5}}, 4, {{3, 75}}, {{3, 50}}, false},
      {"n bars: one point", {{1, 3, 1, 2}, {2, 4, 0, 3}}, 2, {{1, 100}}, {{1, 100}}, false},
      {"shorter than n", {{1, 3, 1, 2}, {2, 4, 0, 3}}, 3, {}, {}, false},
      {"period 1 has no points", {{1, 3, 1, 2}, {2, 4, 0, 3}}, 1, {}, {}, false},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto ao = Bound<CStudyAO>(*series, c.n);
    ao->SetStudyData();
    // The cases are const and ReferenceAroon appends, so it fills copies that must start empty.
    std::vector<CStudyValue> up = c.up, down = c.down;
    if (c.reference) ReferenceAroon(c.rows, c.n, up, down);
    ExpectLineNear(ao->GetValues(0), up, 1e-12, c.what + " up");
    ExpectLineNear(ao->GetValues(1), down, 1e-12, c.what + " down");
    // Two bars leave two possible distances, 0 and 1, hence exactly 100 or 50.
    if (c.n == 2) {
      for (const CStudyValue& p : ao->GetValues(0)) EXPECT_TRUE(p.value == 50 || p.value == 100) << p.value;
    }
  }
}

TEST(StudyAO, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(90));
  // The starting lengths lie around the period of 14: with 13 bars no window is full yet, with 14
  // the first point exists.
  for (int32_t first : {1, 13, 14, 30}) EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyAO>(14), *bars, first)) << first;
  // Period 2 is the shortest that gives points.
  EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyAO>(2), *bars, 1));
}

TEST(StudyAO, TitleArchiveLegendAndPage) {
  // A study with no series bound has no title to build, but already holds its default periods.
  CStudyAO loose;
  EXPECT_EQ(loose.GetTitle(), "N/A");
  EXPECT_EQ(loose.GetPeriod(1), 25);
  EXPECT_EQ(loose.GetPeriod(2), 9);

  auto series = MakeSeries(VariedRows(20));
  auto ao = Bound<CStudyAO>(*series, 12);
  EXPECT_EQ(RoundTrip(*ao)->GetPeriod(1), 12);
  // The block is the study block, then the period as a 16-bit word.
  std::string block = StoreBlock(*ao);
  // Stops the test here on a shorter block, since size() - 2 would wrap around in the lines below.
  ASSERT_GE(block.size(), 2u);
  EXPECT_EQ(block.substr(block.size() - 2), Bytes({12, 0}));
  // The low byte comes first, so these bytes read as 0x03E8 = 1000. The value needs both bytes:
  // reading just the first would give 232.
  block.replace(block.size() - 2, 2, Bytes({0xE8, 0x03}));
  CStudyAO loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 1000);
  // Without its last byte the block ends inside the period word, and loading must throw instead of
  // accepting half a value.
  EXPECT_THROW(LoadBlock(loaded, block.substr(0, block.size() - 1)), CArchiveException);
  // Periods no page gives compute nothing.
  for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{1001}}) {
    auto bad = Bound<CStudyAO>(*series, n);
    ExpectStoredStudyComputesNothing(*bad, *series, "period " + std::to_string(n));
  }

  // Rising bars, n = 3: Up 100 (four decimals), Down 33.3333.
  StudyChart chart(MakeSeries({{1, 2, 1, 2}, {2, 3, 2, 3}, {3, 4, 3, 4}, {4, 5, 4, 5}}));
  auto& shown = chart.Attach(Bound<CStudyAO>(*chart.Series(), 3));
  EXPECT_EQ(shown.GetTitle(), "AO(3)");
  // The last window is bars 1 to 3 with lows 2, 3 and 4. Its lowest low is two bars back, so Down
  // is 100 * (3 - 2) / 3.
  shown.SetStudyData();
  int32_t x = 0;
  shown.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(AllTexts(chart.dc), "AO(3)  100.0000  |  33.3333  |     |");
  // With the cursor on a bar without points: 0 for both lines.
  chart.dc.calls.clear();
  // With n = 3 the first point is on bar 2, so bars 0 and 1 have none. The legend then prints
  // zeros and keeps its layout.
  shown.DrawLegend(chart.dc, 0, true, x, 0);
  EXPECT_EQ(AllTexts(chart.dc), "AO(3)  0.000000  |  0.000000  |     |");

  auto page = ao->CreateParamData();
  auto* bolb = dynamic_cast<CStdBOLBParaData*>(page.get());
  // The cast gives null for a page of another type, so the test must stop before using it.
  ASSERT_NE(bolb, nullptr);
  EXPECT_FALSE(bolb->HasFactor());
  ao->FillDefaultParams(*bolb);
  // The study runs with period 12, so 25 shows that the defaults are filled in, not the current
  // setting.
  EXPECT_EQ(bolb->m_period, 25u);
  auto made = MakeStudy(594, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 25);
}

// ---- Average Daily Range ----

TEST(StudyADR, BandsOfHalfTheMeanRangeOfTheBarsBefore) {
  struct Case {
    std::string what;
    std::vector<Row> rows;
    uint16_t n;
    std::vector<CStudyValue> upper, lower;
    bool reference;
  };
  // Period 0 has its empty lists written by hand, since ReferenceADR would divide by it. In the
  // high = low case the mean range is 0, so bar 1 gives (3 + 3 + 0) / 2 = 3 for both bands.
  const Case cases[] = {
      {"a walk", VariedRows(70), 5, {}, {}, true},
      {"period 1", VariedRows(20, 8), 1, {}, {}, true},
      {"n bars: none", {{1, 3, 1, 2}, {2, 4, 0, 3}}, 2, {}, {}, false},
      // Ranges 2 and 4 before bar 2 (high 6, low 5): D = 3.
      {"n + 1 bars", {{1, 3, 1, 2}, {2, 4, 0, 3}, {5, 6, 5, 5}}, 2, {{2, 7}}, {{2, 4}}, false},
      {"high = low: both bands on the price",
       {{2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}},
       1,
       {{1, 3}, {2, 4}},
       {{1, 3}, {2, 4}},
       false},
      {"period 0", {{1, 3, 1, 2}, {2, 4, 0, 3}}, 0, {}, {}, false},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto adr = Bound<CStudyADR>(*series, c.n);
    adr->SetStudyData();
    std::vector<CStudyValue> upper = c.upper, lower = c.lower;
    if (c.reference) ReferenceADR(c.rows, c.n, upper, lower);
    ExpectLineRelative(adr->GetValues(0), upper, 1e-12, c.what + " upper");
    ExpectLineRelative(adr->GetValues(1), lower, 1e-12, c.what + " lower");
  }
}

TEST(StudyADR, TickSeriesHaveNoBands) {
  // Twenty bars are plenty for period 3, so empty lines come from the series type and not from its
  // length.
  auto series = MakeSeries(VariedRows(20), kPeriodPerTick);
  auto adr = Bound<CStudyADR>(*series, 3);
  adr->SetStudyData();
  // The live calls are tried as well, because they could add points even when the full computation
  // adds none.
  adr->AddBar(*series->PeekBar(2), 20);
  adr->UpdateLastBar();
  EXPECT_TRUE(adr->GetValues(0).empty());
  EXPECT_TRUE(adr->GetValues(1).empty());
}

TEST(StudyADR, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(90));
  // Period 5 puts its first band on bar 5, the sixth bar: starts of 4 and 5 bars have no band yet,
  // a start of 6 has one.
  for (int32_t first : {1, 4, 5, 6, 30}) EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyADR>(5), *bars, first)) << first;
  EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyADR>(1), *bars, 1));
}

TEST(StudyADR, TitleArchiveAndPage) {
  CStudyADR loose;
  EXPECT_EQ(loose.GetTitle(), "N/A");
  EXPECT_EQ(loose.GetPeriod(1), 5);
  auto series = MakeSeries(VariedRows(20));
  StudyChart chart(MakeSeries(VariedRows(20)));
  auto& shown = chart.Attach(Bound<CStudyADR>(*chart.Series(), 7));
  EXPECT_EQ(shown.GetTitle(), "ADR(7)");
  auto copy = RoundTrip(shown);
  EXPECT_EQ(copy->GetPeriod(1), 7);
  std::string block = StoreBlock(shown);
  // The period closes the block as a 16-bit word, low byte first, as in the Aroon block.
  EXPECT_EQ(block.substr(block.size() - 2), Bytes({7, 0}));
  auto bad = Bound<CStudyADR>(*series, 1001);
  ExpectStoredStudyComputesNothing(*bad, *series, "period 1001");

  auto page = shown.CreateParamData();
  auto* bolb = dynamic_cast<CStdBOLBParaData*>(page.get());
  ASSERT_NE(bolb, nullptr);
  shown.FillDefaultParams(*bolb);
  // The default of 5 is expected although this study was built with 7.
  EXPECT_EQ(bolb->m_period, 5u);
  auto made = MakeStudy(596, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  // A study made by the factory from its number starts with the same default period as one built
  // without arguments.
  EXPECT_EQ(made->GetPeriod(1), 5);
}
}  // namespace CV_TEST_NS
