// Ichimoku: its five lines, the live steps, the block, the legend and the
// cloud hatched between the leading spans past the last bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_ikh.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

using Periods = std::array<uint16_t, 5>;

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 50.0 + 8.0 * std::sin(i * 0.23) + (i * 37 % 11) * 0.4;
    const double spread = 0.5 + (i * 13 % 7) * 0.3;
    rows.push_back({close - 0.7 + (i % 4) * 0.4, close + spread, close - spread * 1.3, close, 100.0 + i, 0});
  }
  return rows;
}

std::unique_ptr<CStudyIKH> MakeIkh(CPriceSeries& series, const Periods& p) {
  return std::make_unique<CStudyIKH>(nullptr, &series, 0, p[0], p[1], p[2], p[3], p[4]);
}

// The five lines written out bar by bar, every look-back scanned afresh.
std::array<std::vector<CStudyValue>, 5> Reference(const std::vector<Row>& rows, const Periods& p) {
  std::array<std::vector<CStudyValue>, 5> out;
  const int n = static_cast<int>(rows.size());
  auto mid = [&](int t, int k) {
    double hi = rows[static_cast<size_t>(t)].high, lo = rows[static_cast<size_t>(t)].low;
    for (int j = t - k + 1; j <= t; ++j) {
      hi = std::max(hi, rows[static_cast<size_t>(j)].high);
      lo = std::min(lo, rows[static_cast<size_t>(j)].low);
    }
    return (hi + lo) * 0.5;
  };
  for (int t = 0; t < n; ++t) {
    const int i = t + 1;
    if (i >= p[0]) out[0].push_back({t, mid(t, p[0])});
    if (i >= p[1]) out[1].push_back({t, mid(t, p[1])});
    if (t + 1 - p[3] > 0) out[2].push_back({t + 1 - p[3], rows[static_cast<size_t>(t)].close});
    if (i >= std::max(p[0], p[1])) out[3].push_back({t + p[4] - 1, (mid(t, p[0]) + mid(t, p[1])) * 0.5});
    if (i >= p[2]) out[4].push_back({t + p[4] - 1, mid(t, p[2])});
  }
  return out;
}

void ExpectLine(const CStudyValueArray& line, const std::vector<CStudyValue>& expected, const std::string& what) {
  ASSERT_EQ(line.size(), expected.size()) << what;
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].bar, expected[i].bar) << what << " point " << i;
    EXPECT_DOUBLE_EQ(line[i].value, expected[i].value) << what << " point " << i;
  }
}

std::string Name(const Periods& p) {
  char text[64];
  std::snprintf(text, sizeof text, "%u,%u,%u,%u,%u", p[0], p[1], p[2], p[3], p[4]);
  return text;
}

TEST(StudyIKH, FourBarsByHand) {
  // Highs 5 7 6 9, lows 1 2 3 4, closes 3 5 4 8; periods 2, 3, 4, 2, 2.
  auto series = MakeSeries({{3, 5, 1, 3}, {5, 7, 2, 5}, {4, 6, 3, 4}, {8, 9, 4, 8}});
  auto ikh = MakeIkh(*series, {2, 3, 4, 2, 2});
  ikh->SetStudyData();
  ExpectLine(ikh->GetValues(0), {{1, 4.0}, {2, 4.5}, {3, 6.0}}, "Tenkan-sen");
  ExpectLine(ikh->GetValues(1), {{2, 4.0}, {3, 5.5}}, "Kijun-sen");
  ExpectLine(ikh->GetValues(2), {{1, 4.0}, {2, 8.0}}, "Chikou span");
  ExpectLine(ikh->GetValues(3), {{3, 4.25}, {4, 5.75}}, "Senkou span A");
  ExpectLine(ikh->GetValues(4), {{4, 5.0}}, "Senkou span B");
}

TEST(StudyIKH, EachLineStartsWhereItsLookBackFillsAndTheSpansLead) {
  const Periods cases[] = {
      {9, 26, 52, 26, 26}, {3, 5, 7, 2, 4},  {1, 1, 1, 1, 1},  // p4 = p5 = 1: nothing shifted but the lag rule
      {6, 4, 10, 3, 8},    {5, 5, 5, 30, 2},                   // lag longer than the series
  };
  for (int bars : {0, 1, 8, 25, 60, 120}) {
    const std::vector<Row> rows = VariedRows(bars);
    auto series = MakeSeries(rows);
    for (const Periods& p : cases) {
      auto ikh = MakeIkh(*series, p);
      ikh->SetStudyData();
      const auto expected = Reference(rows, p);
      for (int k = 0; k < 5; ++k)
        ExpectLine(ikh->GetValues(k), expected[static_cast<size_t>(k)],
                   Name(p) + " on " + std::to_string(bars) + " bars, line " + std::to_string(k));
    }
  }

  // The defaults on 100 bars: Tenkan from bar 8, Kijun from 25, Chikou from
  // bar 1 (the close of bar 26) to bar 74, span A from 50, span B from 76,
  // both ending at bar 124.
  const std::vector<Row> rows = VariedRows(100);
  auto series = MakeSeries(rows);
  auto ikh = MakeIkh(*series, {9, 26, 52, 26, 26});
  ikh->SetStudyData();
  const std::tuple<int, int32_t, int32_t> ends[] = {{0, 8, 99}, {1, 25, 99}, {2, 1, 74}, {3, 50, 124}, {4, 76, 124}};
  for (auto [line, first, last] : ends) {
    ASSERT_FALSE(ikh->GetValues(line).empty()) << line;
    EXPECT_EQ(ikh->GetValues(line).front().bar, first) << line;
    EXPECT_EQ(ikh->GetValues(line).back().bar, last) << line;
  }
  EXPECT_DOUBLE_EQ(ikh->GetValues(2).front().value, rows[26].close);
  // The windows keep the newest 52 highs and lows.
  ASSERT_EQ(ikh->GetHighWindow().size(), 52u);
  EXPECT_EQ(ikh->GetHighWindow().back(), rows[99].high);
  EXPECT_EQ(ikh->GetLowWindow().front(), rows[48].low);
}

TEST(StudyIKH, EveryComputationStartsFromEmptyLines) {
  auto longer = MakeSeries(VariedRows(80));
  auto empty = MakeSeries({});
  auto shorter = MakeSeries(VariedRows(5));
  auto ikh = MakeIkh(*longer, {9, 26, 52, 26, 26});
  ikh->SetStudyData();
  ASSERT_FALSE(ikh->GetValues(4).empty());
  // A symbol without bars shows nothing of the last one.
  ikh->SetSeries(empty.get());
  ikh->SetStudyData();
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(ikh->GetValues(k).empty()) << k;
  EXPECT_TRUE(ikh->GetHighWindow().empty());
  ikh->SetSeries(longer.get());
  ikh->SetStudyData();
  ikh->SetSeries(shorter.get());
  ikh->SetStudyData();
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(ikh->GetValues(k).empty()) << k;
  EXPECT_EQ(ikh->GetHighWindow().size(), 5u);
}

TEST(StudyIKH, PeriodsFromFilesPagesAndTextsAreKeptInsideTheirLimits) {
  // The moving-average block written by hand after a stored study block:
  // periods 500, 0, 52, parameter words 0 and 0, mask 7, periods 0 and 0.
  CStudyIKH source;
  std::string block = StoreBlock(source);
  ASSERT_GE(block.size(), 20u);
  block.resize(block.size() - 20);
  block.append(
      std::string("\xF4\x01\x00\x00\x34\x00"
                  "\x00\x00\x00\x00\x00\x00\x00\x00"
                  "\x07\x00\x00\x00\x00\x00",
                  20));
  CStudyIKH loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 400);
  EXPECT_EQ(loaded.GetPeriod(2), 1);
  EXPECT_EQ(loaded.GetPeriod(3), 52);
  EXPECT_EQ(loaded.GetPeriod(4), 1);
  EXPECT_EQ(loaded.GetPeriod(5), 1);

  // From the new-study page's variables (a default text may hold 0).
  const CStudyTypeInfo* info = FindStudyType(560);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->apply, nullptr);
  CNewStudyParamVars vars;
  vars.u16 = {0, 0, 0, 0, 0};
  auto rows = VariedRows(40);
  auto series = MakeSeries(rows);
  auto made = MakeStudy(560, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  info->apply(*made, vars);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(made->GetPeriod(i), 1) << i;

  // Whatever slipped through (a page writing 0 directly), the computation
  // uses sound periods: no point lies before bar 0.
  auto* ikh = static_cast<CStudyIKH*>(made.get());
  ikh->SetPeriod(2, 0);
  ikh->SetPeriod(5, 0);
  ikh->SetStudyData();
  const auto expected = Reference(rows, {1, 1, 1, 1, 1});
  for (int k = 0; k < 5; ++k) {
    ExpectLine(ikh->GetValues(k), expected[static_cast<size_t>(k)], "line " + std::to_string(k));
    for (const CStudyValue& v : ikh->GetValues(k)) ASSERT_GE(v.bar, 0);
  }
}

TEST(StudyIKH, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(90));
  const Periods cases[] = {{9, 26, 52, 26, 26}, {3, 5, 7, 2, 4}, {1, 1, 1, 1, 1}, {6, 4, 10, 12, 8}};
  for (const Periods& p : cases) {
    // Past the longest look-back, and from one bar, where every line is
    // started by a live bar.
    for (int32_t firstBars : {int32_t{std::max({p[0], p[1], p[2], p[3]}) + 3}, int32_t{1}}) {
      LiveCheckOptions options;
      options.firstBars = firstBars;
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [p](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeIkh(s, p).release()); }, *bars, options))
          << Name(p) << " from " << firstBars;
    }
  }
}

TEST(StudyIKH, ALiveBarAfterChangedPeriodsComputesEverything) {
  // The windows no longer fit the periods: the new bar recomputes.
  auto bars = MakeSeries(VariedRows(40));
  auto grown = CopyFirstBars(*bars, 39);
  auto ikh = MakeIkh(*grown, {3, 5, 7, 2, 4});
  ikh->SetStudyData();
  ikh->SetPeriods(4, 9, 12, 3, 6);
  ikh->AddBar(*bars->PeekBar(39), 39);
  auto fresh = MakeIkh(*bars, {4, 9, 12, 3, 6});
  fresh->SetStudyData();
  for (int k = 0; k < 5; ++k) {
    ASSERT_EQ(ikh->GetValues(k).size(), fresh->GetValues(k).size()) << k;
    EXPECT_EQ(ikh->GetValues(k).back().bar, fresh->GetValues(k).back().bar) << k;
    EXPECT_DOUBLE_EQ(ikh->GetValues(k).back().value, fresh->GetValues(k).back().value) << k;
  }
}

TEST(StudyIKH, BlockDefaultsPageAndFactory) {
  auto series = MakeSeries(VariedRows(30));
  auto ikh = MakeIkh(*series, {7, 20, 44, 15, 18});
  EXPECT_EQ(ikh->GetType(), 560);
  EXPECT_EQ(ikh->GetNameId(), 11621);
  EXPECT_EQ(ikh->GetTitle(), "Ichimoku");
  EXPECT_EQ(ikh->GetMinderTypeIndex(), 55);
  auto copy = RoundTrip(*ikh);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(copy->GetPeriod(i), ikh->GetPeriod(i)) << i;
  EXPECT_EQ(copy->GetType(), 560);

  CStdIKHParaData page;
  ikh->FillDefaultParams(page);
  EXPECT_EQ(std::vector<uint32_t>({page.m_tenkan, page.m_kijun, page.m_chikou, page.m_senkou, page.m_shift}),
            std::vector<uint32_t>({9, 26, 52, 26, 26}));
  auto data = ikh->CreateParamData();
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->GetPageClassName(), "CStdIKHParaPage");
  auto* bound = dynamic_cast<CStdIKHParaData*>(data.get());
  ASSERT_NE(bound, nullptr);
  // The page writes the study's periods directly.
  *bound->m_pShift = 11;
  EXPECT_EQ(ikh->GetPeriod(5), 11);

  auto made = MakeStudy(560, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::vector<int>(
                {made->GetPeriod(1), made->GetPeriod(2), made->GetPeriod(3), made->GetPeriod(4), made->GetPeriod(5)}),
            std::vector<int>({9, 26, 52, 26, 26}));
  auto empty = MakeEmptyStudy(560);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetNameId(), 11621);
}

TEST(StudyIKH, LegendShowsEachLineWithSixPlaces) {
  struct Case {
    double price;
    const char* value;  // by hand: six places less the integer digits
  };
  const Case cases[] = {{10.0, "10.00000"}, {1.0, "1.000000"}, {123.5, "123.500"}, {0.25, "0.250000"}};
  for (const Case& c : cases) {
    auto chart = StudyChart(MakeCloseSeries(std::vector<double>(30, c.price)));
    auto& ikh = chart.Attach(MakeIkh(*chart.Series(), {9, 26, 52, 26, 26}));
    ikh.SetStudyData();
    int32_t x = 0;
    ikh.DrawLegend(chart.dc, 0, false, x, 5);
    const std::string v = c.value;
    // Span B has no point on 30 bars: 0.
    const std::vector<std::string> expected = {
        "Ichimoku", "(9) " + v + "  ", "(26) " + v + "  ", "(52) " + v + "  ", "(26) " + v + "  ", "(26) 0.000000  ",
        "     "};
    EXPECT_EQ(chart.dc.Texts(), expected) << c.price;
  }

  // The leading spans show the point their period before the newest; a
  // hidden line is left out; with the position flag, the value there.
  const std::vector<Row> rows = VariedRows(70);
  auto chart = StudyChart(MakeSeries(rows));
  auto& ikh = chart.Attach(MakeIkh(*chart.Series(), {3, 5, 7, 2, 4}));
  ikh.SetStudyData();
  ikh.Style(1).lineType = 5;
  const auto ref = Reference(rows, {3, 5, 7, 2, 4});
  auto text = [](int period, double value) {
    int digits = 0;
    for (double a = std::fabs(value); a > 1.0 && digits < 6; a /= 10.0) ++digits;
    char out[64];
    std::snprintf(out, sizeof out, "(%d) %.*f  ", period, 6 - digits, value);
    return std::string(out);
  };
  int32_t x = 0;
  ikh.DrawLegend(chart.dc, 0, false, x, 5);
  // Line k shows period k + 1; the spans step back by periods 4 and 5.
  EXPECT_EQ(chart.dc.Texts(),
            std::vector<std::string>({"Ichimoku", text(3, ref[0].back().value), text(7, ref[2].back().value),
                                      text(2, ref[3][ref[3].size() - 2 - 1].value),
                                      text(4, ref[4][ref[4].size() - 4 - 1].value), "     "}));
  EXPECT_GT(x, 0);
  chart.dc.calls.clear();
  x = 0;
  ikh.DrawLegend(chart.dc, 30, true, x, 5);
  EXPECT_EQ(chart.dc.Texts()[1], text(3, ref[0][28].value));
}

TEST(StudyIKH, SpansReachIntoTheRightMarginAndTheCloudIsHatched) {
  LinearMap map;
  map.pixelsPerUnit = 10.0;
  map.plot = {0, 0, 2000, 800};
  map.zeroY = 800;
  const std::vector<Row> rows = VariedRows(60);
  auto chart = StudyChart(MakeSeries(rows), map);
  const Periods p = {3, 5, 9, 12, 6};
  auto& ikh = chart.Attach(MakeIkh(*chart.Series(), p));
  ikh.SetStudyData();
  // The view widens its empty margin for the study by period 4.
  chart.view.UpdateScaleSide(0, 0);
  ASSERT_GE(chart.view.GetRightMargin(), p[3]);
  ikh.Draw(chart.dc);

  // The spans' lines run to bar 60 + 6 - 2 = 64, past the newest bar 59.
  int32_t rightmost = INT32_MIN;
  for (const auto* call : chart.dc.Calls(charttest::ERecordedKind::kPolyline))
    for (const CChartPoint& pt : call->points) rightmost = std::max(rightmost, pt.x);
  for (const auto* call : chart.dc.Calls(charttest::ERecordedKind::kSegments))
    for (const CChartPoint& pt : call->points) rightmost = std::max(rightmost, pt.x);
  for (const auto* call : chart.dc.Calls(charttest::ERecordedKind::kLine))
    for (const CChartPoint& pt : call->points) rightmost = std::max(rightmost, pt.x);
  EXPECT_EQ(rightmost, chart.X(64));
  EXPECT_GT(rightmost, chart.X(59));

  // Every bar both spans cover but the last: single pixels every second
  // row from two below the upper span down to the lower one, in span B's
  // colour where span A is above it.
  const auto ref = Reference(rows, p);
  const ChartColor colourA = ikh.GetLineColor(3);
  const ChartColor colourB = ikh.GetLineColor(4);
  std::set<std::tuple<int32_t, int32_t, ChartColor>> expected;
  for (const CStudyValue& a : ref[3]) {
    const auto b = std::find_if(ref[4].begin(), ref[4].end(), [&](const CStudyValue& v) { return v.bar == a.bar; });
    if (b == ref[4].end() || a.bar == ref[4].back().bar) continue;
    const int32_t ya = chart.Y(a.value), yb = chart.Y(b->value);
    for (int32_t y = std::min(ya, yb) + 2; y <= std::max(ya, yb); y += 2)
      expected.insert({chart.X(a.bar), y, a.value > b->value ? colourB : colourA});
  }
  ASSERT_FALSE(expected.empty());
  std::set<std::tuple<int32_t, int32_t, ChartColor>> drawn;
  for (const auto* call : chart.dc.Calls(charttest::ERecordedKind::kFillRect)) {
    EXPECT_EQ(call->rect.Width(), 1);
    EXPECT_EQ(call->rect.Height(), 1);
    drawn.insert({call->rect.left, call->rect.top, call->fill});
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(chart.dc.Count(charttest::ERecordedKind::kFillRect), expected.size());
}

TEST(StudyIKH, EqualSpansLeaveNoPixelAndTicksDrawNothing) {
  auto flat = StudyChart(MakeCloseSeries(std::vector<double>(40, 20.0)));
  auto& ikh = flat.Attach(MakeIkh(*flat.Series(), {3, 5, 9, 4, 6}));
  ikh.SetStudyData();
  ikh.Draw(flat.dc);
  EXPECT_GT(flat.dc.Count(charttest::ERecordedKind::kPolyline) + flat.dc.Count(charttest::ERecordedKind::kSegments) +
                flat.dc.Count(charttest::ERecordedKind::kLine),
            0u);
  EXPECT_EQ(flat.dc.Count(charttest::ERecordedKind::kFillRect), 0u);

  // A tick series: the lines are computed, but neither drawn nor scaled.
  std::vector<Row> rows = VariedRows(40);
  auto ticks = StudyChart(MakeSeries(rows, kPeriodPerTick));
  auto& onTicks = ticks.Attach(MakeIkh(*ticks.Series(), {3, 5, 9, 4, 6}));
  onTicks.SetStudyData();
  EXPECT_FALSE(onTicks.GetValues(4).empty());
  onTicks.Draw(ticks.dc);
  EXPECT_TRUE(ticks.dc.calls.empty());
  const double before = ticks.chart->GetMaxValue(1);
  onTicks.CalcMinMax();
  EXPECT_EQ(ticks.chart->GetMaxValue(1), before);
}
}  // namespace CV_TEST_NS
