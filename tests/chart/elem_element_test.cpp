/*
 * Tests the chart element in a pane: its layout, the mapping between values and pixels, drawing,
 * hit tests, and how it drives studies and trade signals. The fixture supplies a view, a recording
 * draw target and a chart whose data range each test can set. A typical test adds series or
 * studies, sets a range, calls CalcScale and Draw, then checks the recorded calls against the plot
 * rectangle. Recording studies and signals write to a log passed in by the test, so the order of
 * calls can be compared as a list of strings. The last group drags the value axis and checks the
 * resulting range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/chart_region.h"
#include "elem_fixture.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordedCall;
using elemtest::ElementFixture;
using elemtest::RangeChart;
using elemtest::RecordingSignal;
using elemtest::RecordingStudy;

// Matches a line in either direction, so the tests do not depend on which end the chart draws
// from. Both endpoints must match exactly; a longer line that merely covers the wanted one does
// not count, and pen and colour are ignored.
bool HasSegment(const std::vector<charttest::RecordedSegment>& segments, CChartPoint a, CChartPoint b) {
  for (const auto& s : segments)
    if ((s.a == a && s.b == b) || (s.a == b && s.b == a)) return true;
  return false;
}

// ---- layout ----

struct LayoutCase {
  // Code 10 reserves a column for a left scale, 11 for a right scale and 12 for both. A side with
  // a scale costs 50 pixels on the left or 70 on the right, a side without one costs 5.
  int16_t code;
  CChartRect pane;
  // Expected plot edges and the x of the first bar. For code 12 on the pane 10..610: left is 10 +
  // 50 = 60, right is 610 - 70 = 540, and the first bar stands half a bar further in, at 60 + 4 =
  // 64.
  int32_t left, right, firstX;
};

TEST_F(ElementFixture, LayoutFollowsTheViewsSideCode) {
  view.SetBarSpacing(9.0);  // half a bar: 4 pixels
  const LayoutCase cases[] = {
      {10, {10, 20, 610, 420}, 60, 605, 64},
      {11, {10, 20, 610, 420}, 15, 540, 19},
      {12, {10, 20, 610, 420}, 60, 540, 64},
      // Narrower than both axes: the plot keeps no negative width.
      {12, {10, 20, 60, 420}, 60, 60, 64},
      {11, {10, 20, 40, 420}, 15, 15, 19},
  };
  // No series is added, so the side code is the one set on the view. One chart runs through the
  // whole table, which also shows that CalcLayout replaces the columns left by the case before.
  RangeChart& c = MakeChart(kPaneKindStudies);
  for (const LayoutCase& k : cases) {
    SCOPED_TRACE(k.code);
    view.SetViewScaleSide(k.code);
    view.SetPaneRect(0, k.pane);
    c.CalcLayout();
    EXPECT_EQ(c.GetPlotRect().left, k.left);
    EXPECT_EQ(c.GetPlotRect().right, k.right);
    EXPECT_EQ(c.GetPlotRect().bottom, k.pane.bottom);
    EXPECT_EQ(c.GetFirstBarX(), k.firstX);
    // The layout is also handed to the view: both must report the same first bar after CalcLayout.
    EXPECT_EQ(view.GetFirstBarX(), k.firstX);
    EXPECT_DOUBLE_EQ(c.GetBarSpacing(), 9.0);
  }
  // Any other code keeps the columns and takes only the new bottom.
  view.SetViewScaleSide(11);
  // Gives the chart known columns, 15 and 540, before the unknown code 13 is tried. The next pane
  // has other left and right edges, so columns that were wrongly recomputed would show, while the
  // bottom must move to 333.
  view.SetPaneRect(0, {10, 20, 610, 420});
  c.CalcLayout();
  view.SetViewScaleSide(13);
  view.SetPaneRect(0, {100, 20, 300, 333});
  c.CalcLayout();
  EXPECT_EQ(c.GetPlotRect().left, 15);
  EXPECT_EQ(c.GetPlotRect().right, 540);
  EXPECT_EQ(c.GetPlotRect().bottom, 333);
}

// ---- values and pixels ----

TEST_F(ElementFixture, ValuesRoundTripAndStayInTheSafeRange) {
  AddSeries(0);
  RangeChart& c = MakeChart(kPaneKindLine);
  c.CalcLayout();
  // The value span runs from y 12 for the maximum down to the plot bottom at 412. The bottom is
  // not an argument here; it comes from the layout, which is why CalcLayout runs first. Value 150
  // is 50 below the maximum, so 50 * 4 + 12 = 212.
  c.SetScale(1, 100, 200, 12, 0);  // 400 pixels for 100: a quarter a pixel
  EXPECT_EQ(c.ValueToY(100, 1), 412);
  EXPECT_EQ(c.ValueToY(200, 1), 12);
  EXPECT_EQ(c.ValueToY(150, 1), 212);
  for (int32_t y : {12, 100, 211, 300, 412}) {
    // Pixel to value and back must give the same pixel, including both ends of the span. A
    // rounding change in one direction alone would shift some of these by one.
    const double v = c.YToValue(y, 1);
    EXPECT_EQ(c.ValueToY(v, 1), y) << y;
  }
  EXPECT_DOUBLE_EQ(c.YToValue(212, 1), 150);
  // Far outside the scale: held, never wrapped around.
  EXPECT_EQ(c.ValueToY(1e300, 1), -kChartPixelLimit);
  EXPECT_EQ(c.ValueToY(-1e300, 1), kChartPixelLimit);
  int32_t y = 0;
  // NaN has no place on the scale, so the form with an output parameter reports failure instead of
  // clamping as it does for the huge values above.
  EXPECT_FALSE(c.ValueToY(std::nan(""), 1, y));
  // The left side has no scale: it maps nothing, and the plain form gives
  // the bottom of the value span.
  EXPECT_FALSE(c.ValueToY(150, 0, y));
  double v = 0;
  EXPECT_FALSE(c.YToValue(100, 0, v));
  EXPECT_EQ(c.ValueToY(150, 0), 412);
  // Heights by the label step's pixels.
  EXPECT_EQ(c.ValueToHeight(25, 1), 100);
}

// Snapping rounds to the nearest bar, and halfway goes to the right: 14 is 4 pixels past the bar
// at 10 and goes back, 15 is 5 pixels past and goes on to 20. At the right end 536 rounds to 540,
// which is outside the plot, so the last bar inside, 530, is used.
TEST_F(ElementFixture, SnapXToBarKeepsInsideThePlot) {
  RangeChart& c = MakeChart(kPaneKindStudies);
  view.SetBarSpacing(10.0);
  c.CalcLayout();  // code 11: plot 5..530, first bar at 10
  ASSERT_EQ(c.GetFirstBarX(), 10);
  EXPECT_EQ(c.SnapXToBar(10), 10);
  EXPECT_EQ(c.SnapXToBar(14), 10);
  EXPECT_EQ(c.SnapXToBar(15), 20);
  EXPECT_EQ(c.SnapXToBar(526), 530);
  EXPECT_EQ(c.SnapXToBar(536), 530);  // 540 lies right of the plot
}

TEST_F(ElementFixture, KindAndTopPane) {
  // The kind is a character code. '(' and '7' sit directly beside accepted kinds and must be
  // refused, which guards against a range test that is one too wide.
  struct Case {
    char kind;
    bool price, volume;
  } cases[] = {{'(', false, false}, {')', true, false}, {'*', true, false}, {'/', true, false},  {'0', false, true},
               {'1', false, true},  {'2', false, true}, {'6', false, true}, {'7', false, false}, {'8', false, false}};
  for (const Case& k : cases) {
    RangeChart& c = MakeChart(k.kind, 1);
    EXPECT_EQ(c.IsPriceChart(), k.price) << k.kind;
    EXPECT_EQ(c.IsVolumeChart(), k.volume) << k.kind;
  }
  // Pane 0 has no chart at this point, so the chart in pane 1 counts as the top one although its
  // index is not 0. Once pane 0 gets a chart below, pane 1 loses that status.
  RangeChart& lower = MakeChart('2', 2);
  EXPECT_TRUE(view.GetPaneChart(1)->IsTopPane());
  EXPECT_FALSE(lower.IsTopPane());
  MakeChart(')', 0);
  EXPECT_TRUE(chart->IsTopPane());
  EXPECT_FALSE(view.GetPaneChart(1)->IsTopPane());
  // A chart that was never given a view must answer these queries with false.
  CChart detached;
  EXPECT_FALSE(detached.IsPriceChart());
  EXPECT_FALSE(detached.IsTopPane());
}

// ---- scale ----

TEST_F(ElementFixture, CalcScaleTakesTheDataAndLetsStudiesWiden) {
  AddSeries(0);
  RangeChart& c = MakeChart(kPaneKindLine);
  std::vector<std::string> log;
  auto distribute = std::make_unique<RecordingStudy>(&c, view.GetSeries(0), kStudyTypeVolumeDistribute, &log, "vd");
  auto average = std::make_unique<RecordingStudy>(&c, view.GetSeries(0), 501, &log, "ma");
  // The data range below is 10..20. The study widens it to 30 at index 0, the maximum, and 5 at
  // index 1, the minimum, so the final scale can be told apart from the data alone.
  distribute->widen = true;
  distribute->widenTo[0] = 30;
  distribute->widenTo[1] = 5;
  // The raw pointers are taken before the studies are moved into the pane's list, which owns them
  // from then on. They stay usable here because the list is not changed again.
  RecordingStudy* vd = distribute.get();
  RecordingStudy* ma = average.get();
  view.GetPaneStudies(0).push_back(std::move(distribute));
  view.GetPaneStudies(0).push_back(std::move(average));

  c.hasRange[1] = true;
  c.lo[1] = 10;
  c.hi[1] = 20;
  // Cleared first, so that the 1 read back after CalcScale can only come from the rescale itself.
  c.SetLabelsDirty(0);
  c.CalcScale();
  EXPECT_DOUBLE_EQ(c.GetMaxValue(1), 30);
  EXPECT_DOUBLE_EQ(c.GetMinValue(1), 5);
  EXPECT_DOUBLE_EQ(c.GetScaleMax(1), 30);
  EXPECT_DOUBLE_EQ(c.GetScaleMin(1), 5);
  // The side without data is back at the reset values.
  EXPECT_EQ(c.GetMaxValue(0), kChartMaxReset);
  EXPECT_EQ(c.GetMinValue(0), kChartMinReset);
  EXPECT_EQ(c.GetLabelsDirty(), 1);
  // The distribution study is recomputed before every rescale; the other
  // only when it asks for it.
  EXPECT_EQ(vd->computed, 1);
  EXPECT_EQ(ma->computed, 0);
  // The order matters: the distribution is computed before any study is asked for its minimum and
  // maximum.
  EXPECT_EQ(log, (std::vector<std::string>{"vd:compute", "vd:minmax", "ma:minmax"}));

  // A manual scale keeps the dragged range: no data pass, no widening.
  c.SetManualScale(true);
  c.SetMaxValue(1, 50);
  c.SetMinValue(1, 40);
  // Data that would change the scale if it were read. The range must stay at the dragged 40..50
  // and rangeCalls must not grow. The log keeps just the distribution's compute, without the two
  // minmax entries.
  c.hi[1] = 99;
  log.clear();
  const int calls = c.rangeCalls;
  c.CalcScale();
  EXPECT_EQ(c.rangeCalls, calls);
  EXPECT_DOUBLE_EQ(c.GetMaxValue(1), 50);
  EXPECT_DOUBLE_EQ(c.GetMinValue(1), 40);
  EXPECT_EQ(log, (std::vector<std::string>{"vd:compute"}));
  EXPECT_EQ(vd->computed, 2);
}

// ---- frame and grid ----

struct GridSettingsGuard {
  // Must stay the first member: members are initialised in the order of declaration, and the three
  // copies below read through this reference.
  CAppSettings& s = AppSettings();
  decltype(s.m_nChartGridColor) color = s.m_nChartGridColor;
  decltype(s.m_nChartGridWidth) width = s.m_nChartGridWidth;
  decltype(s.m_nChartGridStyle) style = s.m_nChartGridStyle;
  ~GridSettingsGuard() {
    s.m_nChartGridColor = color;
    s.m_nChartGridWidth = width;
    s.m_nChartGridStyle = style;
  }
};

TEST_F(ElementFixture, GridFollowsLabelsAndAxisEntriesInOneBatch) {
  GridSettingsGuard guard;
  // Index 0 of each pair serves the background the fixture starts with, index 1 the one chosen by
  // SetBackgroundMode(0). Width 2 and style 1 should therefore give a dashed pen of width 2 first,
  // and style 0 a solid pen later.
  AppSettings().m_nChartGridColor = {3, 12};
  AppSettings().m_nChartGridWidth = {2, 1};
  AppSettings().m_nChartGridStyle = {1, 0};
  int white = 3, black = 12;
  const ChartColor whiteGrid = ColorFromIndex(white);
  const ChartColor blackGrid = ColorFromIndex(black);
  // The two passes are told apart by colour alone, so equal colours would make the checks below
  // meaningless.
  ASSERT_NE(whiteGrid, blackGrid);

  AddSeries(0, 90);
  view.SetBarPeriod(CBarPeriod(kPeriodDaily));
  view.AddSeriesToTimeAxis(0);
  view.SetVisibleRange(0, 89);
  view.SetBarSpacing(5.0);
  view.BuildAxisEntries();
  // The loop further down leaves out the last axis entry, so with fewer than three entries it
  // could check one vertical line at most.
  ASSERT_GE(view.GetAxisEntryCount(), 3);
  RangeChart& c = MakeChart(kPaneKindLine);
  c.hasRange[1] = true;
  c.lo[1] = 100;
  c.hi[1] = 190;
  view.Settings().horzGrid = 1;
  view.Settings().vertGrid = 1;
  c.CalcScale();
  c.Draw(dc);

  const CChartRect plot = c.GetPlotRect();
  const auto grid = dc.SegmentsWithColor(whiteGrid);
  ASSERT_FALSE(c.GetLabelYList().empty());
  // Counts draw calls, not lines: the horizontal and vertical grid lines must go out together in a
  // single call.
  EXPECT_EQ(dc.LineCallsWithColor(whiteGrid), 1u);
  size_t expected = 0;
  for (int32_t y : c.GetLabelYList()) {
    EXPECT_TRUE(HasSegment(grid, {plot.left, y}, {plot.right, y})) << y;
    ++expected;
  }
  for (int i = 0; i + 1 < view.GetAxisEntryCount(); ++i) {
    // The 5.0 repeats the bar spacing set above, so change both together. The offset in pixels is
    // truncated before the plot's left edge is added. Entries at or beyond the right edge get no
    // line.
    const int32_t x = plot.left + static_cast<int32_t>(view.GetAxisEntryOffset(i) * 5.0);
    if (x >= plot.right) break;
    EXPECT_TRUE(HasSegment(grid, {x, plot.top}, {x, plot.bottom})) << i;
    ++expected;
  }
  // Finding each expected line does not rule out extra ones; comparing the count does.
  EXPECT_EQ(grid.size(), expected);
  EXPECT_EQ(grid.front().pen.width, 2);
  EXPECT_EQ(grid.front().pen.style, EChartPenStyle::kDash);

  // The second background takes its own grid pen; switches off draw none.
  dc.Clear();
  view.SetBackgroundMode(0);
  view.Settings().vertGrid = 0;
  c.Draw(dc);
  EXPECT_TRUE(dc.SegmentsWithColor(whiteGrid).empty());
  EXPECT_EQ(dc.SegmentsWithColor(blackGrid).size(), c.GetLabelYList().size());
  EXPECT_EQ(dc.SegmentsWithColor(blackGrid).front().pen.style, EChartPenStyle::kSolid);
  dc.Clear();
  view.Settings().horzGrid = 0;
  c.Draw(dc);
  EXPECT_TRUE(dc.SegmentsWithColor(blackGrid).empty());
}

TEST_F(ElementFixture, FrameLinesAndEmptyPanes) {
  RangeChart& c = MakeChart(kPaneKindStudies);
  // Neither series nor studies: nothing at all.
  c.Draw(dc);
  EXPECT_TRUE(dc.calls.empty());

  // A study alone is enough for a frame with labels.
  std::vector<std::string> log;
  // The study has no series. The scale 20..80 therefore comes entirely from the range it widens
  // to.
  auto study = std::make_unique<RecordingStudy>(&c, nullptr, 520, &log, "s");
  study->widen = true;
  study->widenTo[0] = 80;
  study->widenTo[1] = 20;
  view.GetPaneStudies(0).push_back(std::move(study));
  view.SetViewScaleSide(12);
  c.CalcScale();
  c.Draw(dc);
  const CChartRect plot = c.GetPlotRect();
  EXPECT_EQ(plot.top, 12);
  const auto black = dc.SegmentsWithColor(ChartRgb(0, 0, 0));
  // Pane 0: the axis lines reach 6 pixels and the bottom line 5 below the plot.
  EXPECT_TRUE(HasSegment(black, {plot.left, plot.top}, {plot.left, plot.bottom + 6}));
  EXPECT_TRUE(HasSegment(black, {plot.right, plot.top}, {plot.right, plot.bottom + 6}));
  EXPECT_TRUE(HasSegment(black, {plot.left, plot.bottom + 5}, {plot.right, plot.bottom + 5}));
  EXPECT_FALSE(dc.Texts().empty());
  // The last recorded call must run without a clip, in contrast to the manual scale case below,
  // where the clip is still set after Draw returns.
  EXPECT_FALSE(dc.calls.back().state.clip.has_value());

  // In a lower pane the lines end at the plot bottom; a manual scale clips.
  RangeChart& lower = MakeChart(kPaneKindStudies, 1);
  view.SetPaneRect(1, {0, 412, 600, 512});
  view.GetPaneStudies(1).push_back(std::make_unique<RecordingStudy>(&lower, nullptr, 520, &log, "t"));
  lower.SetManualScale(true);
  dc.Clear();
  lower.Draw(dc);
  const CChartRect low = lower.GetPlotRect();
  const auto lines = dc.SegmentsWithColor(ChartRgb(0, 0, 0));
  EXPECT_TRUE(HasSegment(lines, {low.left, low.top}, {low.left, low.bottom}));
  EXPECT_TRUE(HasSegment(lines, {low.left, low.bottom}, {low.right, low.bottom}));
  ASSERT_TRUE(dc.State().clip.has_value());
  EXPECT_EQ(*dc.State().clip, low);
}

// Redrawing the axes clears and relabels the two scale columns without touching the plot. Side
// code 12 gives the series a scale on both sides, so there are two strips to check.
TEST_F(ElementFixture, RedrawAxesRepaintsOnlyTheStrips) {
  AddSeries(0);
  view.SetSeriesScaleSide(0, 12);
  RangeChart& c = MakeChart(kPaneKindLine);
  c.hasRange[0] = c.hasRange[1] = true;
  c.lo[0] = c.lo[1] = 100;
  c.hi[0] = c.hi[1] = 130;
  c.CalcScale();
  c.Draw(dc);
  // Marks the labels as not up to date after Draw, so RedrawAxes has to work them out again before
  // it can write them.
  c.SetLabelsDirty(0);
  dc.Clear();
  c.RedrawAxes(dc);
  const CChartRect plot = c.GetPlotRect();
  const auto fills = dc.Calls(ERecordedKind::kFillRect);
  ASSERT_EQ(fills.size(), 2u);
  // The strips run from the pane edges to the plot edges. They go 6 pixels below the plot bottom
  // because the axis lines in pane 0 reach that far.
  EXPECT_EQ(fills[0]->rect, (CChartRect{0, plot.top, plot.left, plot.bottom + 6}));
  EXPECT_EQ(fills[1]->rect, (CChartRect{plot.right, plot.top, 600, plot.bottom + 6}));
  EXPECT_EQ(fills[0]->fill, view.GetBackColor());
  // The labels were recomputed and written on both sides.
  int left = 0, right = 0;
  // Sorts the labels by where the text starts: left of the plot counts as the left scale,
  // everything else as the right.
  for (const RecordedCall* t : dc.Calls(ERecordedKind::kText)) (t->textPoint.x < plot.left ? left : right)++;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_EQ(dc.Count(ERecordedKind::kPolygon), 0u);
}

TEST_F(ElementFixture, AxisMarkerOnBothScales) {
  AddSeries(0);
  view.GetSeries(0)->SetDecimals(2);
  view.SetSeriesScaleSide(0, 12);
  RangeChart& c = MakeChart(kPaneKindLine);
  c.hasRange[0] = c.hasRange[1] = true;
  c.lo[0] = c.lo[1] = 100;
  c.hi[0] = c.hi[1] = 130;
  c.CalcScale();
  c.Draw(dc);
  dc.Clear();
  c.DrawAxisMarker(dc, 123.456, false);
  const CChartRect plot = c.GetPlotRect();
  const int32_t y0 = c.ValueToY(123.456, 0);
  const int32_t y1 = c.ValueToY(123.456, 1);
  const auto arrows = dc.Calls(ERecordedKind::kPolygon);
  ASSERT_EQ(arrows.size(), 2u);
  // Each arrow fits its 16 x 20 box beside the axis.
  const CChartPoint corners[2] = {{plot.left - 30, y0 - 10}, {plot.right + 10, y1 - 10}};
  for (int i = 0; i < 2; ++i) {
    for (const CChartPoint& p : arrows[static_cast<size_t>(i)]->points) {
      EXPECT_GE(p.x, corners[i].x);
      EXPECT_LE(p.x, corners[i].x + 16);
      EXPECT_GE(p.y, corners[i].y);
      EXPECT_LE(p.y, corners[i].y + 20);
    }
    EXPECT_FALSE(arrows[static_cast<size_t>(i)]->state.nullBrush);
  }
  const auto red = dc.SegmentsWithColor(ChartRgb(255, 0, 0));
  EXPECT_TRUE(HasSegment(red, {plot.left - 10, y0}, {plot.left, y0}));
  EXPECT_TRUE(HasSegment(red, {plot.right, y1}, {plot.right + 10, y1}));
  // Two decimals were set on the series, so 123.456 is rounded to 123.46.
  const RecordedCall* text = dc.FindText("123.46");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textPoint, (CChartPoint{plot.right + 10, y1 - 24}));
  EXPECT_EQ(text->state.textColor, ChartRgb(255, 0, 0));
  // Both strips were cleared and relabelled.
  EXPECT_EQ(dc.Count(ERecordedKind::kFillRect), 2u);

  // The highlighted arrow is another picture; the dark background writes white.
  const ChartColor normalFill = arrows[0]->state.brush;
  dc.Clear();
  view.SetBackgroundMode(0);
  c.DrawAxisMarker(dc, 123.456, true);
  ASSERT_EQ(dc.Count(ERecordedKind::kPolygon), 2u);
  EXPECT_NE(dc.Calls(ERecordedKind::kPolygon)[0]->state.brush, normalFill);
  ASSERT_NE(dc.FindText("123.46"), nullptr);
  EXPECT_EQ(dc.FindText("123.46")->state.textColor, ChartRgb(255, 255, 255));
}

TEST_F(ElementFixture, AxisMarkerSkipsASideWithoutScaleAndFormatsWithoutSeries) {
  RangeChart& c = MakeChart(kPaneKindStudies);
  std::vector<std::string> log;
  auto study = std::make_unique<RecordingStudy>(&c, nullptr, 520, &log, "s");
  study->widen = true;
  study->widenTo[0] = 2;
  study->widenTo[1] = 1;
  view.GetPaneStudies(0).push_back(std::move(study));
  view.SetViewScaleSide(12);
  c.CalcScale();
  c.Draw(dc);
  dc.Clear();
  c.DrawAxisMarker(dc, 1.5, false);
  // The study is on the right: only that side has a scale for the marker.
  ASSERT_EQ(dc.Count(ERecordedKind::kPolygon), 1u);
  EXPECT_GT(dc.Calls(ERecordedKind::kPolygon)[0]->points[0].x, c.GetPlotRect().right);
  // Without a series there is no decimal count to use, and the value is written with six decimals.
  EXPECT_NE(dc.FindText("1.500000"), nullptr);
}

// ---- geometry ----

TEST(ElementGeometry, PointOnSegment) {
  // Each case is a segment, a point and whether the point counts as on the line. The tolerance is
  // measured vertically on flat and sloped segments: at x = 1 the sloped line is at y = 0.5, so y
  // = 3 is 2.5 away and hits, while y = 4 is 3.5 away and misses. The last case lies 2 pixels past
  // the end of a sloped segment and still hits, unlike the vertical one, which ends exactly.
  struct Case {
    int32_t x0, y0, x1, y1;
    CChartPoint p;
    bool hit;
  } cases[] = {
      // Vertical: 2 pixels beside hits, 3 does not; the ends are inclusive.
      {100, 50, 100, 150, {102, 100}, true},
      {100, 50, 100, 150, {98, 100}, true},
      {100, 50, 100, 150, {103, 100}, false},
      {100, 50, 100, 150, {100, 150}, true},
      {100, 50, 100, 150, {100, 151}, false},
      // Horizontal: the vertical distance decides.
      {0, 0, 100, 0, {50, 2}, true},
      {0, 0, 100, 0, {50, 3}, false},
      // Sloped (y = x / 2): 2.5 pixels off the line still hits, 3.5 not.
      {0, 0, 100, 50, {1, 3}, true},
      {0, 0, 100, 50, {1, -2}, true},
      {0, 0, 100, 50, {1, 4}, false},
      {0, 0, 100, 50, {1, -3}, false},
      // On the line through the segment but beyond its end.
      {0, 0, 100, 50, {150, 75}, false},
      {0, 0, 100, 50, {-40, -20}, false},
      {0, 0, 100, 50, {102, 51}, true},
  };
  for (const Case& k : cases) {
    const int32_t x[2] = {k.x0, k.x1};
    const int32_t y[2] = {k.y0, k.y1};
    EXPECT_EQ(CChart::IsPointOnSegment(k.p, x, y), k.hit)
        << k.x0 << "," << k.y0 << "-" << k.x1 << "," << k.y1 << " at " << k.p.x << "," << k.p.y;
  }
}

// A segment is turned into a narrow band around the line, and the last argument decides whether
// the band is added to the region or cut out of it.
TEST(ElementGeometry, SegmentBandsUniteAndCut) {
  CChartRegion region;
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_FALSE(region.Contains({0, 0}));
  CChart::AddSegmentToRegion(0, 0, 100, 0, region, true);
  EXPECT_FALSE(region.IsEmpty());
  EXPECT_TRUE(region.Contains({50, 0}));
  EXPECT_TRUE(region.Contains({50, 2}));
  EXPECT_FALSE(region.Contains({50, 4}));
  EXPECT_FALSE(region.Contains({50, -4}));
  EXPECT_FALSE(region.Contains({110, 0}));
  // A crossing band cut out leaves a gap; the rest stays.
  CChart::AddSegmentToRegion(50, -10, 50, 10, region, false);
  EXPECT_FALSE(region.Contains({50, 0}));
  EXPECT_TRUE(region.Contains({20, 0}));
  EXPECT_TRUE(region.Contains({80, 0}));
  // Added again, the gap closes; a second band joins the first.
  CChart::AddSegmentToRegion(50, -10, 50, 10, region, true);
  EXPECT_TRUE(region.Contains({50, 0}));
  // Eight pixels above the horizontal line, so this point can only belong to the vertical band.
  EXPECT_TRUE(region.Contains({50, -8}));
  // Fewer than three corners add nothing.
  CChartRegion thin;
  const CChartPoint two[2] = {{0, 0}, {10, 10}};
  thin.Add(two, 2);
  EXPECT_TRUE(thin.IsEmpty());
}

// ---- studies ----

TEST_F(ElementFixture, StudiesDrawUpdateAndTheDistributionGoesUnderTheData) {
  AddSeries(0);
  RangeChart& c = MakeChart(kPaneKindLine);
  c.drawStudiesInDraw = true;  // an element that draws its studies itself
  std::vector<std::string> log;
  auto a = std::make_unique<RecordingStudy>(&c, view.GetSeries(0), 501, &log, "a");
  auto d = std::make_unique<RecordingStudy>(&c, view.GetSeries(0), kStudyTypeVolumeDistribute, &log, "d");
  // The name id is set as well as the type. It marks the study after which the element draws its
  // data again, so that the distribution ends up underneath.
  d->nameId = kStudyNameVolumeDistribute;
  view.GetPaneStudies(0).push_back(std::move(a));
  view.GetPaneStudies(0).push_back(std::move(d));
  view.GetPaneStudies(0).push_back(nullptr);  // empty entries are skipped
  std::vector<std::string> signalLog;
  c.AttachSignal(std::make_unique<RecordingSignal>(0, &signalLog));
  // Attaching a signal computes it and logs that, so the entry is dropped here. The single "last"
  // expected further down then covers both DrawStudies and UpdateStudiesLastBar.
  signalLog.clear();

  c.DrawStudies(dc);
  EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "d:draw"}));
  // The element drew once more after the distribution, and did not recurse.
  EXPECT_EQ(c.drawCount, 1);

  log.clear();
  c.UpdateStudiesLastBar();
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "d:update"}));
  EXPECT_EQ(signalLog, (std::vector<std::string>{"last"}));
  log.clear();
  c.DrawStudiesLastSegments(dc);
  EXPECT_EQ(log, (std::vector<std::string>{"a:segments", "d:segments"}));
}

TEST_F(ElementFixture, NewestPointsOnlyWhenEveryStudyCan) {
  AddSeries(0);
  RangeChart& c = MakeChart(kPaneKindLine);
  std::vector<std::string> log;
  // The pane's list takes ownership on the next lines; the raw pointers stay so that the test can
  // change the studies between calls.
  auto* first = new RecordingStudy(&c, view.GetSeries(0), 501, &log, "a");
  auto* second = new RecordingStudy(&c, view.GetSeries(0), 512, &log, "b");
  view.GetPaneStudies(0).emplace_back(first);
  view.GetPaneStudies(0).emplace_back(second);
  EXPECT_TRUE(c.DrawStudiesLastPoints(dc));
  EXPECT_EQ(log, (std::vector<std::string>{"a:points", "b:points"}));

  // One obstacle at a time: a negative displacement, a set flag on the second study, or a study
  // that reports it cannot draw its newest points. A positive displacement of 3 is no obstacle.
  // Each case sets all three values, so nothing carries over from the one before.
  struct Case {
    int32_t displacement;
    int flag;
    bool ok;
    bool expected;
  } cases[] = {{-2, 0, true, false}, {3, 0, true, true}, {0, 1, true, false}, {0, 0, false, false}};
  for (const Case& k : cases) {
    first->SetDisplacementForTest(k.displacement);
    second->flagParam = k.flag;
    second->lastPointsOk = k.ok;
    log.clear();
    EXPECT_EQ(c.DrawStudiesLastPoints(dc), k.expected) << k.displacement << " " << k.flag << " " << k.ok;
  }
  // A shifted study stops the pass before anything is drawn.
  first->SetDisplacementForTest(-1);
  log.clear();
  c.DrawStudiesLastPoints(dc);
  EXPECT_TRUE(log.empty());
}

TEST_F(ElementFixture, HitTestFindsTheFirstStudyOrSignal) {
  AddSeries(0);
  RangeChart& c = MakeChart(kPaneKindLine);
  std::vector<std::string> log;
  auto* a = new RecordingStudy(&c, nullptr, 501, &log, "a");
  auto* b = new RecordingStudy(&c, nullptr, 502, &log, "b");
  view.GetPaneStudies(0).emplace_back(a);
  view.GetPaneStudies(0).emplace_back(b);
  CChartHit hit;
  EXPECT_EQ(c.HitTest({10, 10}, 3, hit), kHitNothing);
  EXPECT_EQ(hit.study, nullptr);
  // Just the second study reports a hit at first, so the search must go past the first. When both
  // hit, the earlier one in the list wins.
  b->hits = true;
  EXPECT_EQ(c.HitTest({10, 10}, 3, hit), kHitStudy);
  EXPECT_EQ(hit.study, b);
  a->hits = true;
  EXPECT_EQ(c.HitTestStudies({10, 10}, 3, hit), kHitStudy);
  EXPECT_EQ(hit.study, a);

  auto* s1 = new RecordingSignal(0, &log);
  auto* s2 = new RecordingSignal(1, &log);
  c.AttachSignal(std::unique_ptr<CTradeSignal>(s1));
  c.AttachSignal(std::unique_ptr<CTradeSignal>(s2));
  // A fresh result object, so that the study found above cannot be mistaken for part of the signal
  // result.
  CChartHit signalHit;
  EXPECT_EQ(c.HitTestSignals({1, 1}, 0, 0, 0, 0, signalHit), kHitNothing);
  s2->hits = true;
  EXPECT_EQ(c.HitTestSignals({1, 1}, 0, 0, 0, 0, signalHit), kHitSignal);
  EXPECT_EQ(signalHit.signal, s2);
}

// ---- trade signals ----

TEST_F(ElementFixture, SignalsAreAttachedComputedAndOwned) {
  AddSeries(0);
  std::vector<std::string> log;
  int deleted = 0;
  auto* first = new RecordingSignal(0, &log, &deleted);
  // The first argument, 1, makes this the swing signal; the other two pass 0 and are not reported
  // as such.
  auto* swing = new RecordingSignal(1, &log, &deleted);
  auto* removed = new RecordingSignal(0, &log, &deleted);
  std::unique_ptr<CTradeSignal> removedBack;
  {
    RangeChart& c = MakeChart(kPaneKindLine);
    EXPECT_FALSE(c.HasSwingSignal());
    c.AttachSignal(std::unique_ptr<CTradeSignal>(first));
    EXPECT_EQ(first->GetSeries(), view.GetSeries(0));
    EXPECT_EQ(first->GetView(), &view);
    c.AttachSignal(std::unique_ptr<CTradeSignal>(swing));
    c.AttachSignal(std::unique_ptr<CTradeSignal>(removed));
    // A null signal is ignored: no compute is logged and the count stays at 3.
    c.AttachSignal(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"compute", "compute", "compute"}));
    EXPECT_EQ(c.GetSignalCount(), 3);
    EXPECT_TRUE(c.HasSwingSignal());
    EXPECT_EQ(c.GetSwingSignal(), swing);
    removedBack = c.RemoveSignal(removed);
    EXPECT_EQ(removedBack.get(), removed);
    EXPECT_EQ(c.GetSignalCount(), 2);
    EXPECT_EQ(deleted, 0);  // removed, not deleted

    log.clear();
    const std::string symbol = "00005";
    // With a symbol, both remaining signals are refreshed with it. The second call passes no
    // symbol, and the signals are computed afresh instead.
    c.RefreshSignals(7, nullptr, &symbol);
    c.RefreshSignals(7, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"refresh 7 00005", "refresh 7 00005", "compute", "compute"}));

    // The active flag: the swing system always, the others by their switch.
    log.clear();
    first->displayed = false;
    swing->drawState = 1;
    swing->drawColour = ChartRgb(1, 2, 3);
    int active = 0, state = 0;
    ChartColor colour = 0;
    c.DrawSignals(dc, 4, 10, 20, 30, active, state, colour, 55.0);
    // Both signals are asked to draw, even the one that is not displayed; the switch affects the
    // active flag, not the call.
    EXPECT_EQ(log, (std::vector<std::string>{"draw 4 55", "draw 4 55"}));
    EXPECT_EQ(active, 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(colour, ChartRgb(1, 2, 3));
    std::unique_ptr<CTradeSignal> swingBack = c.RemoveSignal(swing);
    // Set to 1 beforehand to prove that DrawSignals writes the flag. With the swing signal gone,
    // just the undisplayed one is left, so the result must be 0.
    active = 1;
    c.DrawSignals(dc, 4, 10, 20, 30, active, state, colour, 55.0);
    EXPECT_EQ(active, 0);
    // Handed back so that the element owns two signals when it is destroyed. The third is still
    // held by removedBack, which is why the counter reads 2 after this block and 3 after the
    // reset. The reference c must not be used once the pane's chart is replaced.
    c.AttachSignal(std::move(swingBack));
    view.SetPaneChart(0, nullptr);  // the element goes, its signals with it
  }
  EXPECT_EQ(deleted, 2);
  removedBack.reset();
  EXPECT_EQ(deleted, 3);
}

TEST_F(ElementFixture, SignalsMoveToTheNewElementOfAChartTypeChange) {
  AddSeries(0);
  AddSeries(1, 30, 200);
  std::vector<std::string> log;
  int deleted = 0;
  RangeChart& old = MakeChart(kPaneKindLine);
  auto* a = new RecordingSignal(0, &log, &deleted);
  auto* b = new RecordingSignal(1, &log, &deleted);
  old.AttachSignal(std::unique_ptr<CTradeSignal>(a));
  old.AttachSignal(std::unique_ptr<CTradeSignal>(b));
  // Carries the signals between the two elements. It has to be filled before the new chart takes
  // over pane 0, because the old element would otherwise delete them along with itself.
  CChartSignalList moved;
  old.DetachSignals(moved);
  EXPECT_EQ(old.GetSignalCount(), 0);
  ASSERT_EQ(moved.size(), 2u);

  // The new element was built on other series: the signals follow it.
  auto main = view.TakeSeries(0);
  // Attaching bound both signals to the earlier series. The GetSeries checks below pass only if
  // TakeSignals binds them to this one.
  view.SetSeries(0, charttest::MakeSeries(kPeriodDaily, {{CTimeKey(2023, 1, 3), 1, 1, 1, 1}}));
  RangeChart& fresh = MakeChart('+');
  EXPECT_EQ(deleted, 0);  // the old element owned nothing any more
  auto* stale = new RecordingSignal(0, &log, &deleted);
  fresh.AttachSignal(std::unique_ptr<CTradeSignal>(stale));
  // Replaces the element's own list instead of adding to it: the stale signal is deleted and the
  // two moved ones remain, which gives a count of 2.
  fresh.TakeSignals(moved);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(fresh.GetSignalCount(), 2);
  EXPECT_EQ(a->GetSeries(), view.GetSeries(0));
  EXPECT_EQ(b->GetSeries(), view.GetSeries(0));
  EXPECT_EQ(fresh.GetSwingSignal(), b);
  // The signal the element held and was not given back is not leaked.
  EXPECT_EQ(deleted, 1);
  view.SetPaneChart(0, nullptr);
  EXPECT_EQ(deleted, 3);
}

// ---- value-scale drag ----

struct DragFixture : ElementFixture {
  RangeChart* c = nullptr;
  void SetUp() override {
    ElementFixture::SetUp();
    AddSeries(0);  // on the right scale
    c = &MakeChart(kPaneKindLine);
    c->CalcLayout();                   // plot 5..530, bottom 412
    c->SetScale(1, -100, 100, 12, 0);  // half a unit a pixel, 100 at y 12
  }
};

TEST_F(DragFixture, StripsAndGuides) {
  ASSERT_EQ(c->GetPlotRect().right, 530);
  EXPECT_TRUE(c->HitTestAxisStrip({560, 300}));
  // The strip includes the plot's right edge and the maximum's y, 12, but not the plot bottom,
  // 412.
  EXPECT_TRUE(c->HitTestAxisStrip({530, 12}));
  EXPECT_FALSE(c->HitTestAxisStrip({560, 5}));  // above the maximum
  EXPECT_FALSE(c->HitTestAxisStrip({560, 412}));
  EXPECT_FALSE(c->HitTestAxisStrip({300, 300}));  // in the plot
  EXPECT_FALSE(c->HitTestAxisStrip({2, 300}));    // no left scale

  CChartPoint origin;
  CChartRect clip;
  EXPECT_FALSE(c->BeginAxisDrag({300, 300}, origin, &clip));
  ASSERT_TRUE(c->BeginAxisDrag({560, 300}, origin, &clip));
  EXPECT_EQ(origin, (CChartPoint{560, 300}));
  // The clip rectangle keeps one pixel away from both sides of the strip, which runs from 530 to
  // 600.
  EXPECT_EQ(clip, (CChartRect{531, 12, 599, 412}));

  // Started in the lower half: anchored at the top.
  std::vector<CChartPoint> guides;
  c->GetAxisDragGuides({570, 350}, origin, guides);
  // Three lines as pairs of points: a vertical from the anchor to the pointer's y, then a
  // horizontal across the strip at each of those heights. The vertical stands in the middle of the
  // strip, (530 + 600) / 2 = 565, whatever the pointer's x. The middle of the plot, 212, decides
  // the anchor, so 300 anchors at 12.
  EXPECT_EQ(guides, (std::vector<CChartPoint>{{565, 12}, {565, 350}, {530, 12}, {600, 12}, {530, 350}, {600, 350}}));
  // Started in the upper half: anchored at the bottom.
  c->GetAxisDragGuides({570, 150}, {560, 100}, guides);
  EXPECT_EQ(guides, (std::vector<CChartPoint>{{565, 412}, {565, 150}, {530, 412}, {600, 412}, {530, 150}, {600, 150}}));
  // The list still holds the six points from the call above; an origin outside the strips must
  // empty it.
  c->GetAxisDragGuides({570, 150}, {300, 100}, guides);
  EXPECT_TRUE(guides.empty());

  // A pane on the left scale only offers the left strip.
  view.SetSeriesScaleSide(0, 10);
  c->CalcLayout();
  c->SetScale(0, -100, 100, 12, 0);
  EXPECT_FALSE(c->HitTestAxisStrip({560, 300}));
  EXPECT_TRUE(c->HitTestAxisStrip({20, 300}));
  // On the left the plot edge itself is not part of the strip, unlike the right side, where it is.
  EXPECT_FALSE(c->HitTestAxisStrip({c->GetPlotRect().left, 300}));
}

// The new range is the old one times the origin's distance from the anchor divided by the final
// distance. In the first case 288 / 384 = 0.75, so 200 becomes 150 and the minimum is 100 - 150 =
// -50. The anchored end does not move. Past the anchor the distance counts without its sign, so
// the drag to -276 gives a ratio of 1.
TEST_F(DragFixture, DragZoomsByTheDistanceRatio) {
  struct Case {
    const char* what;
    int32_t originY, lastY;
    double min, max;
  } cases[] = {
      // Anchored at the top (y 12): the minimum moves.
      {"away from the anchor: zoom in", 300, 396, -50, 100},       // 288 / 384
      {"toward the anchor: zoom out", 300, 156, -300, 100},        // 288 / 144
      {"past the anchor: by the distance", 300, -276, -100, 100},  // 288 / 288
      // Anchored at the bottom (y 412): the maximum moves.
      {"anchored below, zoom out", 100, 256, -100, 300},  // 312 / 156
      {"anchored below, zoom in", 100, -4, -100, 50},     // 312 / 416
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A drag changes the range and switches the scale to manual, so both are reset before each
    // case.
    c->SetScale(1, -100, 100, 12, 0);
    c->SetManualScale(false);
    redraws = 0;
    c->EndAxisDrag({560, k.lastY}, {560, k.lastY}, {560, k.originY});
    EXPECT_DOUBLE_EQ(c->GetMinValue(1), k.min);
    EXPECT_DOUBLE_EQ(c->GetMaxValue(1), k.max);
    EXPECT_DOUBLE_EQ(c->GetScaleMin(1), k.min);
    EXPECT_DOUBLE_EQ(c->GetScaleMax(1), k.max);
    EXPECT_TRUE(c->IsManualScale());
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(lastRescale, 1);
  }
}

TEST_F(DragFixture, NoMoveAndLimits) {
  // Back where it started: nothing changes, nothing is redrawn.
  c->EndAxisDrag({560, 300}, {565, 300}, {560, 300});
  EXPECT_DOUBLE_EQ(c->GetMinValue(1), -100);
  EXPECT_FALSE(c->IsManualScale());
  EXPECT_EQ(redraws, 0);
  // An origin outside every strip does nothing either.
  c->EndAxisDrag({300, 390}, {300, 390}, {300, 300});
  EXPECT_FALSE(c->IsManualScale());

  // A minimum that lands on 0 is kept off zero.
  c->EndAxisDrag({560, 588}, {560, 588}, {560, 300});  // 288 / 576
  EXPECT_EQ(c->GetMinValue(1), -1e-10);
  EXPECT_EQ(c->GetScaleMin(1), -1e-10);
  // A tiny positive one is raised to 1e-10.
  c->SetScale(1, -100, 100.00000000001, 12, 0);
  c->EndAxisDrag({560, 588}, {560, 588}, {560, 300});
  EXPECT_EQ(c->GetMinValue(1), 1e-10);

  // A huge range is held to 1e15.
  c->SetScale(1, -1e14, 1e14, 12, 0);
  // One pixel from the anchor multiplies the range of 2e14 by 288, about 5.8e16, so the minimum
  // would fall far below -1e15 without the limit.
  c->EndAxisDrag({560, 13}, {560, 13}, {560, 300});  // 288 / 1
  EXPECT_EQ(c->GetMinValue(1), -1e15);
  EXPECT_EQ(c->GetScaleMin(1), -1e15);
  c->SetScale(1, -1e14, 1e14, 12, 0);
  c->EndAxisDrag({560, 411}, {560, 411}, {560, 100});  // anchored below: 312 / 1
  EXPECT_EQ(c->GetMaxValue(1), 1e15);
}

// The other side follows a drag under two conditions: the chart has an item on both sides, and the
// two ranges were equal before the drag. The three parts below fail the first condition, meet
// both, then fail the second.
TEST_F(DragFixture, BothSidesMoveTogetherWhenTheyMatched) {
  c->SetScale(0, -100, 100, 12, 0);
  c->EndAxisDrag({560, 396}, {560, 396}, {560, 300});
  EXPECT_DOUBLE_EQ(c->GetMinValue(1), -50);
  EXPECT_DOUBLE_EQ(c->GetMinValue(0), -100);  // no item on both sides

  c->bothSides = true;
  // The first drag left the right side at -50..100, so it is reset to match the left side again.
  c->SetScale(1, -100, 100, 12, 0);
  c->EndAxisDrag({560, 396}, {560, 396}, {560, 300});
  EXPECT_DOUBLE_EQ(c->GetMinValue(0), -50);
  EXPECT_DOUBLE_EQ(c->GetMaxValue(0), 100);
  EXPECT_DOUBLE_EQ(c->GetScaleMin(0), -50);

  // Different ranges before the drag: the other side stays.
  c->SetScale(0, 0, 10, 12, 0);
  c->SetScale(1, -100, 100, 12, 0);
  c->EndAxisDrag({560, 396}, {560, 396}, {560, 300});
  EXPECT_DOUBLE_EQ(c->GetMinValue(0), 0);
  EXPECT_DOUBLE_EQ(c->GetMaxValue(0), 10);
}

TEST_F(DragFixture, ManualScaleSurvivesARescale) {
  c->hasRange[1] = true;
  c->lo[1] = -100;
  c->hi[1] = 100;
  // The drag turns the manual scale on, so the CalcScale that follows must keep -50 although the
  // data says -100. Once the flag is cleared, the next CalcScale returns to the data.
  c->EndAxisDrag({560, 396}, {560, 396}, {560, 300});
  c->CalcScale();
  EXPECT_DOUBLE_EQ(c->GetMinValue(1), -50);
  c->SetManualScale(false);
  c->CalcScale();
  EXPECT_DOUBLE_EQ(c->GetMinValue(1), -100);
}

}  // namespace CV_TEST_NS
