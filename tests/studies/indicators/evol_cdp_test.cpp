// Pivot Point System and Center Rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_cdp.h"
#include "studies/indicators/study_cr.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double mid = 30.0 + 5.0 * std::sin(i * 0.29) + (i % 5) * 0.6;
    const double half = i % 7 == 3 ? 0.0 : 0.3 + (i * 11 % 6) * 0.25;
    const double close = mid + half * (((i * 23) % 7) - 3) / 3.0;
    rows.push_back({mid, mid + half, mid - half, close, 100.0 + i});
  }
  return rows;
}

// Live bars fed whole, and fed as a tick that then changes to the whole
// bar; both must leave the lines a full computation gives.

// ---- Pivot Point System ----

TEST(StudyCDP, LevelsOfABar) {
  struct Case {
    Row row;
    double ah, nh, cdp, nl, al;
  };
  const Case cases[] = {
      // P = (10 + 8 + 12) / 3 = 10; range 4.
      {{9, 12, 8, 10}, 14, 12, 10, 8, 6},
      // P = 11; range 3.
      {{9, 12, 9, 12}, 14, 13, 11, 10, 8},
      // High = low = close: every level is the close.
      {{5, 5, 5, 5}, 5, 5, 5, 5, 5},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries({c.row});
    CStudyCDP cdp(nullptr, series.get(), 0);
    cdp.SetStudyData();
    const double want[] = {c.ah, c.nh, c.cdp, c.nl, c.al};
    for (int a = 0; a < 5; ++a)
      ExpectLineRelative(cdp.GetValues(a), {{0, want[a]}}, 1e-9, "level " + std::to_string(a));
    for (int a = 5; a < 10; ++a) EXPECT_TRUE(cdp.GetValues(a).empty());
  }
}

TEST(StudyCDP, AveragesNeedMoreThanThreeBars) {
  auto rows = VariedRows(6);
  for (int count : {1, 3, 4, 6}) {
    auto series = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + count));
    CStudyCDP cdp(nullptr, series.get(), 0);
    cdp.SetStudyData();
    for (int a = 0; a < 5; ++a) {
      const CStudyValueArray& level = cdp.GetValues(a);
      ASSERT_EQ(level.size(), static_cast<size_t>(count));
      std::vector<CStudyValue> expected;
      if (count > 3)
        for (int j = 2; j < count; ++j)
          expected.push_back({j, (level[j - 2].value + level[j - 1].value + level[j].value) / 3});
      ExpectLineRelative(cdp.GetValues(a + 5), expected, 1e-9,
                         std::to_string(count) + " bars, average " + std::to_string(a));
    }
    // AH - CDP = CDP - AL = H - L at every bar.
    for (int i = 0; i < count; ++i) {
      const double range = rows[i].high - rows[i].low;
      EXPECT_NEAR(cdp.GetValues(0)[i].value - cdp.GetValues(2)[i].value, range, 1e-12);
      EXPECT_NEAR(cdp.GetValues(2)[i].value - cdp.GetValues(4)[i].value, range, 1e-12);
    }
  }
}

TEST(StudyCDP, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(40));
  for (int32_t first : {0, 1, 3, 4, 8}) {
    EXPECT_TRUE(
        ExpectLiveBothWays([](CPriceSeries& s) { return std::make_unique<CStudyCDP>(nullptr, &s, 0); }, *bars, first))
        << "first bars " << first;
  }
}

TEST(StudyCDP, StylesLegendAndPage) {
  StudyChart chart(MakeSeries({{9, 11, 9, 10}, {9, 12, 8, 10}}));
  auto& cdp = chart.Attach(std::make_unique<CStudyCDP>(nullptr, nullptr, 0));
  EXPECT_EQ(cdp.GetLineCount(), 10);
  EXPECT_EQ(cdp.GetTitle(), "PPS");
  ASSERT_EQ(cdp.GetHorizonLines().size(), 1u);
  for (int line = 0; line < 10; ++line) EXPECT_EQ(cdp.GetLineType(line), line < 5 ? 0 : 5) << line;
  cdp.SetStudyData();

  // Newest bar: P = 10, range 4. The average lines are hidden, so only the
  // levels show; 10 counts one digit (10 / 10 is not above 1).
  int32_t x = 5;
  cdp.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> want = {"PPS AH  14.0000  ", "NH  12.0000  ", "CDP  10.00000  ",
                                         "NL  8.00000  ",     "AL  6.00000  ", "     "};
  EXPECT_EQ(chart.dc.Texts(), want);
  int32_t width = 0;
  for (size_t i = 0; i + 1 < want.size(); ++i) width += static_cast<int32_t>(want[i].size()) * chart.dc.charWidth;
  EXPECT_EQ(x, 5 + width);
  const auto texts = chart.dc.Calls(charttest::ERecordedKind::kText);
  for (int line = 0; line < 5; ++line) EXPECT_EQ(texts[line]->state.textColor, cdp.GetLineColor(line)) << line;
  EXPECT_EQ(chart.dc.unbalancedRestores, 0);
  EXPECT_EQ(chart.dc.maxSaveDepth, 1);

  // At a bar, and with an average line shown: bar 0 has P = 10, range 2.
  chart.dc.calls.clear();
  cdp.Style(5).lineType = 0;
  x = 0;
  cdp.DrawLegend(chart.dc, 0, true, x, 0);
  const std::vector<std::string> texts0 = chart.dc.Texts();
  ASSERT_EQ(texts0.size(), 7u);
  EXPECT_EQ(texts0[0], "PPS AH  12.0000  ");
  EXPECT_EQ(texts0[5], "AH AVG  0.000000  ");

  EXPECT_EQ(CStudyCDP::LegendPrecision(1234.5), 2);
  EXPECT_EQ(CStudyCDP::LegendPrecision(-0.5), 6);
  EXPECT_EQ(CStudyCDP::LegendPrecision(1e9), 0);
  // Values that are not numbers end the digit count at once.
  EXPECT_EQ(CStudyCDP::LegendPrecision(std::numeric_limits<double>::infinity()), 6);
  EXPECT_EQ(CStudyCDP::LegendPrecision(std::numeric_limits<double>::quiet_NaN()), 6);

  // The page edits the displacement; its Defaults put 0.
  cdp.SetDisplacement(3, 0.0);
  auto page = cdp.CreateParamData();
  auto* shift = dynamic_cast<CStdCDPParaData*>(page.get());
  ASSERT_NE(shift, nullptr);
  EXPECT_EQ(shift->m_shift, 3);
  cdp.FillDefaultParams(*shift);
  EXPECT_EQ(shift->m_shift, 0);
  CStdVOLParaData other;
  cdp.FillDefaultParams(other);
  EXPECT_EQ(cdp.GetDisplacement(), 0);
}

TEST(StudyCDP, AverageStylesSection) {
  CStudyCDP cdp;
  cdp.Style(7).color = 4;
  cdp.Style(7).lineType = 2;
  auto copy = RoundTrip(cdp);
  EXPECT_EQ(copy->GetStyle(7).color, 4);
  EXPECT_EQ(copy->GetStyle(7).lineType, 2);

  CStudyCDP blank;
  // The tag and five records of 14 bytes follow the study block.
  std::string base = StoreBlock(blank);
  base.resize(base.size() - 16 - 5 * 14);
  std::string tagged = base;
  AppendBytes(tagged, {0x5F, 0xA5, 0xCC, 0xB3, 0x2E, 0xF9, 0x3D, 0x44, 0x9C, 0x3D, 0xC9, 0x69, 0x7D, 0xC4, 0xA7, 0xAF});
  for (int line = 5; line < 10; ++line) {
    // line type, width, colour (u16), second colour, bar flags (i32).
    AppendBytes(tagged, {line - 5, 0, 2, 0, line + 1, 0, 9, 0, 0, 0, 3, 0, 0, 0});
  }
  CStudyCDP a;
  EXPECT_EQ(LoadBlock(a, tagged), 0u);
  for (int line = 5; line < 10; ++line) {
    EXPECT_EQ(a.GetLineType(line), line - 5);
    EXPECT_EQ(a.GetLineWidth(line), 2);
    EXPECT_EQ(a.GetLineColorIndex(line), line + 1);
    EXPECT_EQ(a.GetStyle(line).color2, 9);
    EXPECT_EQ(a.GetStyle(line).barFlags, 3u);
  }
  EXPECT_EQ(StoreBlock(a), tagged);

  // Written without the section: the average lines stay hidden.
  CStudyCDP b;
  EXPECT_EQ(LoadBlock(b, base), 0u);
  for (int line = 5; line < 10; ++line) EXPECT_EQ(b.GetLineType(line), 5);
  // A section cut short fails and leaves the styles.
  CStudyCDP c;
  EXPECT_THROW(LoadBlock(c, tagged.substr(0, tagged.size() - 3)), CArchiveException);
  for (int line = 5; line < 10; ++line) EXPECT_EQ(c.GetLineType(line), 5);
}

// ---- Center Rate ----

// The two sums over k = 1..n of the n + 1 bars ending at bar i, added up
// afresh for every bar; a lower sum at or below 1e-7 repeats the previous
// value.
std::vector<CStudyValue> CenterRate(const std::vector<Row>& rows, int n) {
  std::vector<CStudyValue> out;
  double previous = 0.0;
  for (int i = n + 1; i < static_cast<int>(rows.size()); ++i) {
    double up = 0.0, down = 0.0;
    for (int k = 1; k <= n; ++k) {
      const Row& before = rows[static_cast<size_t>(i - n + k - 1)];
      const Row& bar = rows[static_cast<size_t>(i - n + k)];
      const double mid = (before.high + before.low) / 2;
      if (bar.high > mid) up += bar.high - mid;
      if (mid > bar.low) down += mid - bar.low;
    }
    previous = down > 1e-7 ? up / down * 100 : previous;
    out.push_back({i, previous});
  }
  return out;
}

TEST(StudyCR, WorkedExamples) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  const std::vector<Row> four = {{9, 10, 8, 9}, {10, 12, 9, 11}, {10, 11, 10, 10}, {12, 13, 10, 12}};
  const Case cases[] = {
      // Midpoints 9, 10.5, 10.5; bar 2 adds 0.5 and 0.5, bar 3 2.5 and 0.5.
      {"period 2", four, 2, {{3, 300.0}}},
      {"n + 1 bars", std::vector<Row>(four.begin(), four.begin() + 3), 2, {}},
      {"period 1", four, 1, {{2, 100.0}, {3, 500.0}}},
      {"the same high and low", {{5, 6, 4, 5}, {5, 6, 4, 5}, {5, 6, 4, 5}, {5, 6, 4, 5}}, 2, {{3, 100.0}}},
      {"one price throughout", {{5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 5, 5}}, 1, {{2, 0.0}, {3, 0.0}}},
      // Bar 3 has no low under the previous midpoint: the value repeats.
      {"no low below the midpoint",
       {{9, 10, 8, 9}, {10, 12, 9, 11}, {10, 11, 10, 10}, {12, 13, 12, 12}},
       1,
       {{2, 100.0}, {3, 100.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    CStudyCR cr(nullptr, series.get(), 0, c.period);
    cr.SetStudyData();
    ExpectLineRelative(cr.GetValues(0), c.expected, 1e-9, c.what);
  }
  auto rows = VariedRows(80);
  auto series = MakeSeries(rows);
  for (uint16_t n : {1, 3, 14}) {
    CStudyCR cr(nullptr, series.get(), 0, n);
    cr.SetStudyData();
    ExpectLineRelative(cr.GetValues(0), CenterRate(rows, n), 1e-9, "varied series, period " + std::to_string(n));
  }
}

TEST(StudyCR, ALiveBarWithoutALowerSumRepeatsThePreviousValueAsAFullComputationDoes) {
  auto all = MakeSeries({{9, 10, 8, 9}, {10, 12, 9, 11}, {10, 11, 10, 10}, {12, 13, 12, 12}});
  auto series = CopyFirstBars(*all, 3);
  CStudyCR cr(nullptr, series.get(), 0, 1);
  cr.SetStudyData();
  cr.AddBar(*all->PeekBar(3), 3);
  ExpectLineRelative(cr.GetValues(0), {{2, 100.0}, {3, 100.0}}, 1e-9, "live bar");
}

TEST(StudyCR, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(70));
  std::vector<Row> flat(30, Row{5, 5, 5, 5, 10});
  for (size_t i = 10; i < 14; ++i) flat[i] = {5, 6, 4, 5, 10};
  auto steps = MakeSeries(flat);
  for (uint16_t n : {1, 3, 14})
    for (int32_t first : {0, 1, static_cast<int32_t>(n), n + 1, n + 2, n + 5}) {
      auto make = [n](CPriceSeries& s) { return std::make_unique<CStudyCR>(nullptr, &s, 0, n); };
      EXPECT_TRUE(ExpectLiveBothWays(make, *bars, first)) << "period " << n << ", first bars " << first;
      EXPECT_TRUE(ExpectLiveBothWays(make, *steps, first)) << "flat, period " << n << ", first " << first;
    }
}

TEST(StudyCR, TitleDefaultsAndBlock) {
  CStudyCR cr(nullptr, nullptr, 0, 20);
  EXPECT_EQ(cr.GetTitle(), "CR(20)");
  EXPECT_EQ(cr.GetType(), 543);
  EXPECT_EQ(cr.GetLineCount(), 1);
  EXPECT_EQ(cr.GetDefaultPeriod(), 14);
  EXPECT_EQ(cr.GetMinderTypeIndex(), 44);
  auto copy = RoundTrip(cr);
  EXPECT_EQ(copy->GetPeriod(1), 20);
  EXPECT_EQ(copy->GetDefaultPeriod(), 14);
  cr.SetPeriod(1, 0);
  EXPECT_EQ(RoundTrip(cr)->GetPeriod(1), 1);
}
}  // namespace CV_TEST_NS
