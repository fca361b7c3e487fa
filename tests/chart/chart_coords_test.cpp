/*
 * Checks how the chart view turns bar positions, times and values into pixels and back, reads bar
 * fields, and groups the time axis under labels. The fixture puts a TestElement in pane 0 and ties
 * series 0 to that pane; Load then fills the series, the time axis and the visible range. Tests
 * set the element's first x, scales and column table directly, so expected pixels can be worked
 * out by hand. Axis grouping is also compared with a plain walk over the positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "chart/chart_axis_groups.h"
#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using charttest::BarSpec;
using charttest::FixedCalendar;
using charttest::MakeSeries;

CTimeKey T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

// An element with fixed layout: two value scales and a column/brick table.
class TestElement : public CChart {
 public:
  int32_t firstX = 0;
  CChartValueScale scales[2];
  std::vector<int32_t> bars;  // bar index of each column or brick
  int32_t GetFirstBarX() const override { return firstX; }
  bool ValueToY(double value, int side, int32_t& y) const override { return scales[side].ValueToY(value, y); }
  bool YToValue(int32_t y, int side, double& value) const override { return scales[side].YToValue(y, value); }
  bool ValueToHeight(double d, int side, int32_t& h) const override { return scales[side].ValueToHeight(d, h); }
  // An index outside the table gives -1, which the view must treat as no bar.
  int32_t GetColumnBar(int32_t i) const override {
    return i >= 0 && i < static_cast<int32_t>(bars.size()) ? bars[static_cast<size_t>(i)] : -1;
  }
  int32_t GetBrickBar(int32_t i) const override { return GetColumnBar(i); }
};

// Bar i closes at 10 + i, so bar 2 has open 11.5, close 12, high 13 and low 11. The close comes
// second among the prices of a BarSpec.
std::vector<BarSpec> DailyBars(const CTimeKey& first, int count) {
  std::vector<BarSpec> bars;
  CTimeKey day = first;
  for (int i = 0; i < count; ++i) {
    const double c = 10.0 + i;
    bars.push_back({day, c - 0.5, c, c + 1, c - 1, 0, 100.0 * (i + 1), 0, 1000.0 * (i + 1)});
    day.AddDay();
  }
  return bars;
}

struct CoordsTest : ::testing::Test {
  CCorvantiViewChart view;
  FixedCalendar calendar;
  // Borrowed: SetUp moves the element into pane 0 of the view, which owns it from then on.
  TestElement* element = nullptr;
  void SetUp() override {
    view.SetCalendar(&calendar);
    auto chart = std::make_unique<TestElement>();
    element = chart.get();
    view.SetPaneChart(0, std::move(chart));
    view.SetPaneKind(0, kPaneKindLine);
    view.AddPaneSeries(0, 0);
  }
  // The series must be in place before its times are added to the axis. The visible range includes
  // both ends, so it stops at one less than the bar count.
  void Load(int32_t type, const std::vector<BarSpec>& bars) {
    view.SetBarPeriod(CBarPeriod(type));
    view.SetSeries(0, MakeSeries(type, bars));
    view.AddSeriesToTimeAxis(0);
    view.SetVisibleRange(0, static_cast<int32_t>(bars.size()) - 1);
  }
};

TEST_F(CoordsTest, PositionsToPixelsAndBack) {
  Load(kPeriodDaily, DailyBars(T(2023, 3, 1), 10));
  ASSERT_TRUE(view.SetBarSpacing(7.0));
  element->firstX = 73;
  int32_t x = 0;
  EXPECT_TRUE(view.BarToX(0, 0, x));
  EXPECT_EQ(x, 73);
  view.SetVisibleRange(1, 9);
  view.BarToX(0, 3, x);
  // Position 1 is now the first visible one and sits at 73, so position 3 is two spacings further:
  // 73 + 2 * 7 = 87.
  EXPECT_EQ(x, 87);
  // A pane without an element uses the view's first bar x.
  view.SetFirstBarX(20);
  view.BarToX(2, 3, x);
  EXPECT_EQ(x, 34);
  // Far away positions are held to the safe pixel range.
  view.BarToX(0, std::numeric_limits<int32_t>::max(), x);
  EXPECT_EQ(x, kChartPixelLimit);
  EXPECT_FALSE(view.SetBarSpacing(0));
  EXPECT_FALSE(view.SetBarSpacing(std::nan("")));
  EXPECT_DOUBLE_EQ(view.GetBarSpacing(), 7.0);

  view.SetVisibleRange(0, 9);
  view.SetBarSpacing(4.0);
  view.SetFirstBarX(50);
  int32_t p = -1;
  // XToBar measures from the view's first x, here 50, and rounds to the nearest bar: 51 is a
  // quarter of a spacing away and stays on 0, while 52 is half a spacing away and goes to 1.
  EXPECT_TRUE(view.XToBar(51, p));
  EXPECT_EQ(p, 0);
  EXPECT_TRUE(view.XToBar(52, p));
  EXPECT_EQ(p, 1);
  EXPECT_TRUE(view.XToBar(-100000, p));
  EXPECT_EQ(p, 0);
  // The position is still written when the answer is false: 48 pixels are 12 spacings, three past
  // the last bar at 9, and GetBarTime can give that position a time.
  EXPECT_FALSE(view.XToBar(50 + 4 * 12, p));  // in the right margin
  EXPECT_EQ(p, 12);
  EXPECT_GT(view.GetBarTime(p), view.GetTimeAxis().back());
}

TEST_F(CoordsTest, ValuesMapOnThePaneSideAndClamp) {
  Load(kPeriodDaily, DailyBars(T(2023, 3, 1), 3));
  // One unit is one pixel and the top belongs to the higher value: 150 gives 110 - 50 = 60, and y
  // 35 gives 200 - 25 = 175.
  element->scales[1].Set(100, 200, 10, 110);
  int32_t y = 0;
  // Series 0 is on the right scale by default (side 1).
  ASSERT_TRUE(view.ValueToY(0, 150, y));
  EXPECT_EQ(y, 60);
  double v = 0;
  ASSERT_TRUE(view.YToValue(35, 0, v));
  EXPECT_DOUBLE_EQ(v, 175);
  int32_t h = 0;
  ASSERT_TRUE(view.ValueToHeight(0, 10, h));
  EXPECT_EQ(h, 10);
  // Far outside the range: held to the safe pixel range, not wrapped.
  ASSERT_TRUE(view.ValueToY(0, 1e300, y));
  // Pixels grow downwards, so a huge value ends at the negative limit.
  EXPECT_EQ(y, -kChartPixelLimit);
  ASSERT_TRUE(view.ValueToY(0, -1e300, y));
  EXPECT_EQ(y, kChartPixelLimit);
  EXPECT_FALSE(view.ValueToY(0, std::nan(""), y));
  // The left scale has no range yet: nothing maps.
  view.SetSeriesScaleSide(0, 10);
  EXPECT_FALSE(view.ValueToY(0, 150, y));
  // Both sides choose the left one.
  element->scales[0].Set(0, 10, 0, 100);
  view.SetSeriesScaleSide(0, 12);
  ASSERT_TRUE(view.ValueToY(0, 5, y));
  EXPECT_EQ(y, 50);
  // A flat or unusable range maps nothing.
  element->scales[0].Set(5, 5, 0, 100);
  EXPECT_FALSE(view.ValueToY(0, 5, y));
  // Both ends are finite, but their difference overflows to infinity.
  element->scales[0].Set(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0, 100);
  EXPECT_FALSE(view.ValueToY(0, 5, y));
}

TEST_F(CoordsTest, PaneScaleSideBySeriesStudiesOrNothing) {
  int16_t side = -1;
  view.SetSeriesScaleSide(0, 10);
  EXPECT_TRUE(view.GetPaneScaleSide(0, side));
  EXPECT_EQ(side, 0);
  EXPECT_FALSE(view.GetPaneScaleSide(1, side));  // empty pane
  view.SetPaneKind(2, kPaneKindStudies);
  EXPECT_FALSE(view.GetPaneScaleSide(2, side));  // no studies
  testsupport::ChartHostFake hosts(view);
  // Pane 2 still holds no study; the host's answer alone decides its side.
  hosts.firstStudyScaleSide = [](int pane) { return pane == 2 ? 11 : -1; };
  EXPECT_TRUE(view.GetPaneScaleSide(2, side));
  EXPECT_EQ(side, 1);
  view.SetPaneKind(3, kPaneKindVolume);
  EXPECT_FALSE(view.GetPaneScaleSide(3, side));  // no series in its list
  int32_t y = 0;
  EXPECT_FALSE(view.ValueToY(2, 1, y));  // a side but no element
}

TEST_F(CoordsTest, BarSearchExactAndNearest) {
  std::vector<BarSpec> bars = DailyBars(T(2023, 3, 1), 10);
  bars.erase(bars.begin() + 4);  // 5 March is missing
  Load(kPeriodDaily, bars);
  EXPECT_EQ(view.FindBar(0, T(2023, 3, 1)), 0);
  EXPECT_EQ(view.FindBar(0, T(2023, 3, 10)), 8);
  EXPECT_EQ(view.FindBar(0, T(2023, 3, 6)), 4);
  EXPECT_EQ(view.FindBar(0, T(2023, 3, 5)), -1);
  // The missing day is equally far from 4 and 6 March, so either neighbour is accepted.
  const int32_t near = view.FindNearestBar(0, T(2023, 3, 5));
  EXPECT_TRUE(near == 3 || near == 4) << near;
  // No nearest bar is offered for times before the first bar or after the last.
  EXPECT_EQ(view.FindNearestBar(0, T(2023, 2, 28)), -1);
  EXPECT_EQ(view.FindNearestBar(0, T(2023, 3, 11)), -1);
  EXPECT_EQ(view.FindBar(1, T(2023, 3, 1)), -1);
  view.SetSeries(1, MakeSeries(kPeriodDaily, {}));
  EXPECT_EQ(view.FindNearestBar(1, T(2023, 3, 1)), -1);
}

TEST_F(CoordsTest, BarFieldsAtPositions) {
  std::vector<BarSpec> bars = DailyBars(T(2023, 3, 1), 4);
  bars[1].close = 0;  // a previous close of 0 has no change ratio
  Load(kPeriodDaily, bars);
  view.GetSeries(0)->PeekBar(3)->SetCumInterest(77);
  struct Case {
    int code;
    int32_t position;
    double value;
  } cases[] = {
      {kChartFieldOpen, 0, 9.5},      {kChartFieldClose, 0, 10},
      {kChartFieldHigh, 2, 13},       {kChartFieldLow, 2, 11},
      {kChartFieldChange, 0, 0},      {kChartFieldChange, 3, 1},
      {kChartFieldChange, 1, -10},    {kChartFieldChangeRatio, 3, 1.0 / 12},
      {kChartFieldChangeRatio, 2, 0}, {kChartFieldChangeRatio, 0, 0},
      {kChartFieldVolume, 1, 200},    {kChartFieldTurnover, 3, 4000},
      {kChartFieldInterest, 3, 77},   {999, 1, 0},
      {kChartFieldClose, 4, 0},       {kChartFieldClose, -1, 0},
  };
  // With closes 10, 0, 12 and 13 the change at 3 is 13 - 12 = 1 and its ratio 1 / 12, while the
  // ratio at 2 would divide by 0 and reads 0. The first bar has no predecessor, so its change is
  // 0. Unknown field codes and positions outside the bars read 0 too.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(view.GetBarValue(0, c.code, c.position), c.value) << c.code << " at " << c.position;
  }
  // A point-and-figure price pane translates columns into bars.
  view.SetPaneKind(0, '-');
  element->bars = {2, 3};
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 0), 12);  // column 0 -> bar 2
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 1), 13);  // column 1 -> bar 3
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 5), 0);   // no such column
  view.SetPaneKind(0, '.');
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 1), 13);  // brick 1 -> bar 3
}

TEST_F(CoordsTest, TimesPastTheNewestBarFollowTheSessions) {
  std::vector<BarSpec> bars;
  for (int m = 57; m < 60; ++m) bars.push_back({T(2023, 3, 17, 11, m, 0), 1, 1, 1, 1});  // a Friday
  Load(kPeriod1Minute, bars);
  calendar.sessions = true;
  EXPECT_EQ(view.GetBarTime(-5), T(2023, 3, 17, 11, 57, 0));
  EXPECT_EQ(view.GetBarTime(2), T(2023, 3, 17, 11, 59, 0));
  EXPECT_EQ(view.GetBarTime(3), T(2023, 3, 17, 12, 0, 0));
  // A minute belongs to the session it ends: 12:00 still counts and 13:00 does not, so 13:01
  // follows 12:00.
  EXPECT_EQ(view.GetBarTime(4), T(2023, 3, 17, 13, 1, 0));  // over the lunch break
  // 12:00 .. 16:00 hold 181 counted minutes; the next falls on Monday.
  EXPECT_EQ(view.GetBarTime(3 + 181), T(2023, 3, 20, 9, 31, 0));
  // A position far away answers at once, without walking forever.
  const CTimeKey far = view.GetBarTime(std::numeric_limits<int32_t>::max());
  EXPECT_GT(far, T(2023, 3, 20, 9, 31, 0));
  CCorvantiViewChart empty;
  EXPECT_EQ(empty.GetBarTime(3), CTimeKey());
}

TEST_F(CoordsTest, DailyAxisGroupsByMonth) {
  Load(kPeriodDaily, DailyBars(T(2023, 3, 28), 37));  // 28 March .. 3 May
  view.BuildAxisEntries();
  ASSERT_EQ(view.GetAxisEntryCount(), 3);
  const auto& e = view.GetAxisEntries();
  EXPECT_EQ(e[0].count, 4);
  EXPECT_EQ(e[1].start, 4);
  EXPECT_EQ(e[1].count, 30);
  EXPECT_EQ(e[2].count, 3);
  // The offset is where a group ends, its start plus its count: 4 + 30 = 34.
  EXPECT_EQ(view.GetAxisEntryOffset(1), 34);
  std::string a, b;
  view.GetAxisLabelText(0, a, b);
  EXPECT_EQ(a, "3");
  EXPECT_EQ(b, "2023");
  view.GetAxisLabelText(1, a, b);
  EXPECT_EQ(a, "4");
  EXPECT_EQ(b, "");
  view.GetAxisLabelText(2, a, b);
  EXPECT_EQ(a, "5");
  view.GetAxisLabelText(3, a, b);
  EXPECT_EQ(a, "");
}

TEST_F(CoordsTest, ManyGroupsAreThinnedToAtMostTen) {
  std::vector<BarSpec> ticks;
  for (int i = 0; i < 350; ++i) ticks.push_back({T(2023, 3, 14, 10, i / 60, i % 60), 1, 1, 1, 1});
  Load(kPeriodPerTick, ticks);
  view.BuildAxisEntries();  // 35 groups of ten, every fourth kept
  // The step is 35 / 10 rounded up, that is 4, which keeps groups 0, 4 and so on to 32. Each kept
  // label takes over the bars of the dropped ones behind it, 40 in all, and the last runs from 320
  // to 349.
  ASSERT_EQ(view.GetAxisEntryCount(), 9);
  EXPECT_EQ(view.GetAxisEntries()[1].start, 40);
  EXPECT_EQ(view.GetAxisEntries()[0].count, 40);
  EXPECT_EQ(view.GetAxisEntries()[8].count, 30);
  EXPECT_EQ(view.GetAxisEntryOffset(8), 350);
}

TEST_F(CoordsTest, OneMinuteAxisBreaksAtQuarterHours) {
  std::vector<BarSpec> minutes;
  for (int m = 7; m < 31; ++m) minutes.push_back({T(2023, 3, 14, 9, m, 0), 1, 1, 1, 1});
  Load(kPeriod1Minute, minutes);
  EXPECT_EQ(view.GetAxisEntryOffset(0), 8);  // built on demand: 09:07 .. 09:14
  ASSERT_EQ(view.GetAxisEntryCount(), 3);
  EXPECT_EQ(view.GetAxisEntries()[1].time, T(2023, 3, 14, 9, 15, 0));
  std::string a, b;
  view.GetAxisLabelText(0, a, b);
  EXPECT_EQ(a, "9:07 ");
  EXPECT_EQ(b, "14/3");
  view.GetAxisLabelText(1, a, b);
  EXPECT_EQ(a, "9:15 ");
  EXPECT_EQ(b, "");
}

// The groups of positions first..last as one walk over them finds them:
// start and length of each merged label.
std::vector<std::pair<int32_t, int32_t>> WalkedGroups(const CCorvantiViewChart& view, EChartAxisRule rule,
                                                      int32_t first, int32_t last) {
  // A position reaches its time through the position map and then the time axis; an index outside
  // the axis reads as the default time.
  const auto timeOf = [&](int32_t p) {
    const int32_t index = view.GetPositionMap()[static_cast<size_t>(p)];
    return index >= 0 && index < static_cast<int32_t>(view.GetTimeAxis().size())
               ? view.GetTimeAxis()[static_cast<size_t>(index)]
               : CTimeKey();
  };
  std::vector<int32_t> starts;
  // The first visible position starts a group whatever its time is, and testing it first keeps p -
  // 1 from being read below the range. Tens are counted from the first visible position, not from
  // the start of the data.
  for (int32_t p = first; p <= last; ++p) {
    const bool start =
        p == first || (rule == EChartAxisRule::kTens ? (p - first) % 10 == 0
                                                     : CChartAxisGroups::StartsGroup(rule, timeOf(p), timeOf(p - 1)));
    if (start) starts.push_back(p);
  }
  // Rounded up so that at most ten labels stay: 10 starts give step 1, 11 give 2 and 35 give 4.
  const size_t step = starts.size() < 10 ? 1 : (starts.size() + 9) / 10;
  std::vector<std::pair<int32_t, int32_t>> groups;
  // A kept group reaches to the next kept start, or to the end of the range for the last one, so
  // the groups cover all positions without gaps.
  for (size_t g = 0; g < starts.size(); g += step)
    groups.emplace_back(starts[g], (g + step < starts.size() ? starts[g + step] : last + 1) - starts[g]);
  return groups;
}

// Rebuilds the entries first and returns them in the form of WalkedGroups, so the two lists
// compare directly.
std::vector<std::pair<int32_t, int32_t>> BuiltGroups(CCorvantiViewChart& view) {
  view.BuildAxisEntries();
  std::vector<std::pair<int32_t, int32_t>> groups;
  for (const CChartAxisEntry& e : view.GetAxisEntries()) groups.emplace_back(e.start, e.count);
  return groups;
}

// Bars every `minutes` minutes from 9:00 on a day, some minutes left out.
std::vector<BarSpec> SparseBars(int count, int minutes, int seed) {
  std::vector<BarSpec> bars;
  CTimeKey t = T(2021, 12, 30, 9, 0, 0);
  for (int i = 0; i < count; ++i) {
    bars.push_back({t, 1, 1, 1, 1});
    // Since % and / bind alike from the left, the extra factor is 0, 0 or 1: every third gap is
    // doubled, and the seed shifts which one. With one-minute steps and seed 0 the bars fall at
    // 9:00, 9:01, 9:02, 9:04.
    t.AddSeconds(60 * minutes * (1 + (i * 7 + seed) % 3 / 2));
  }
  return bars;
}

TEST_F(CoordsTest, AxisGroupsOfAnyRangeMatchAWalkOverItsBars) {
  struct Case {
    int32_t type;
    EChartAxisRule rule;
    int minutes;
  };
  const Case cases[] = {{kPeriodDaily, EChartAxisRule::kMonth, 1440},
                        {kPeriod5Minutes, EChartAxisRule::kHour, 5},
                        {kPeriod1Minute, EChartAxisRule::kQuarterHour, 1},
                        {kPeriodPerTick, EChartAxisRule::kTens, 1}};
  for (const Case& c : cases) {
    Load(c.type, SparseBars(3000, c.minutes, 0));
    const int32_t n = 3000;
    for (auto [first, last] : {std::pair{0, n - 1},
                               {0, 0},
                               {17, 17},
                               {1, 2},
                               {14, 16},
                               {5, 400},
                               {1234, n - 1},
                               {n - 3, n - 1},
                               {999, 2500}}) {
      view.SetVisibleRange(first, last);
      EXPECT_EQ(BuiltGroups(view), WalkedGroups(view, c.rule, first, last)) << c.type << " " << first << ".." << last;
    }
    // The same number of bars at other times, the axis rebuilt in place:
    // the groups follow the new times.
    view.ClearTimeAxis();
    view.SetSeries(0, MakeSeries(c.type, SparseBars(3000, c.minutes, 1)));
    view.AddSeriesToTimeAxis(0);
    view.SetVisibleRange(100, 2900);
    EXPECT_EQ(BuiltGroups(view), WalkedGroups(view, c.rule, 100, 2900)) << c.type;
    // A position map rewritten to the same length (every position a bar
    // further on) is noted afresh as well.
    view.FreePositionMap();
    // The visible positions 100 to 2900 now stand for bars 137 to 2937, so the positions held to
    // the last bar stay out of sight.
    for (int32_t i = 0; i < n; ++i) view.AddPosition(std::min(i + 37, n - 1));
    EXPECT_EQ(BuiltGroups(view), WalkedGroups(view, c.rule, 100, 2900)) << c.type;
  }
}

TEST(ChartValueScale, RefusesUnusableScales) {
  CChartValueScale scale;
  int32_t y = 0;
  double v = 0;
  EXPECT_FALSE(scale.ValueToY(1, y));
  EXPECT_FALSE(scale.YToValue(1, v));
  scale.Set(0, 1, 50, 50);  // no height
  EXPECT_FALSE(scale.IsValid());
  scale.Set(0, std::numeric_limits<double>::infinity(), 0, 100);
  EXPECT_FALSE(scale.IsValid());
  scale.Set(0, 100, 0, 100);
  // The higher value is at the top, so 25 lies 75 pixels down.
  ASSERT_TRUE(scale.ValueToY(25, y));
  EXPECT_EQ(y, 75);
  int32_t h = 0;
  ASSERT_TRUE(scale.ValueToHeight(1e308, h));
  EXPECT_EQ(h, kChartPixelLimit);
}

}  // namespace CV_TEST_NS
