// The Fibonacci tool: creation of each kind with the view's mouse, its
// geometry and labels, the price magnet, dragging, the scale it widens,
// re-anchoring and the record as hand-written bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "chart/chart_format.h"
#include "charttools/fibonacci.h"
#include "platform/archive.h"
#include "platform/format.h"
#include "support/hex.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordingDC;

// Drives the Fibonacci tool through the view's mouse handlers, directly, and through its stored
// record, and checks the result in recorded drawing calls, hit tests and prices. Mouse tests turn
// bars and prices into pixels, create a tool in pane 0's list and read it back through Fibo().
// Expected prices come from V(), which asks the view for the value of a pixel row, and expected
// lines come from LevelRows(), which reads the last drawing. Tests that look at one tool's calls
// clear the recorder first, since the helpers see whatever it holds. The record tests assemble
// bytes from shared pieces and patch them by offset.
struct FiboFixture : toolstest::ToolFixture {
  CChartToolList& Tools() { return view.GetDrawingTools().fibonacci[0]; }
  // A wrong index or a tool of another class throws here, so a test stops instead of reading a bad
  // reference.
  CFibonacci& Fibo(size_t i) { return dynamic_cast<CFibonacci&>(*Tools().at(i)); }
  void MakeFibo(int kind, CChartPoint a, CChartPoint b) { Make(kind, a, b, kToolFamilyFibonacci); }
  // The projection: two legs, the second one a press and drag from b to c.
  void MakeProjection(CChartPoint a, CChartPoint b, CChartPoint c) {
    MakeFibo(2, a, b);
    // No kind is passed for the second drag: it carries on the projection begun by the first,
    // which is not complete until this leg is made.
    Drag(b, c);
  }
  // The value under a pixel row: where a point placed there lands.
  double V(int32_t y) const {
    // A price such as 140 is rounded to a pixel row on its way to the mouse, and the row's own
    // value need not be exactly 140. Comparing with V(Y(140)) takes that rounding into account.
    double value = 0;
    view.YToValue(y, 0, value);
    return value;
  }
  // The y of every horizontal line the last drawing made, top to bottom.
  std::vector<int32_t> LevelRows() const {
    // The set sorts the rows and merges lines that share one, so expected lists must be sorted and
    // free of duplicates too.
    std::set<int32_t> rows;
    for (const auto& s : dc.HorizontalSegments()) rows.insert(s.a.y);
    return {rows.begin(), rows.end()};
  }
};

using testsupport::Hex;

TEST_F(FiboFixture, EachKindIsPlacedFromTheMouseWithItsBarsAndHandles) {
  struct Case {
    int kind;
    size_t handles;
  };
  for (const Case& c : std::vector<Case>{{1, 2}, {2, 3}, {3, 0}, {4, 2}, {5, 2}, {6, 2}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    Tools().clear();
    if (c.kind == 2)
      MakeProjection({X(10), Y(140)}, {X(20), Y(100)}, {X(25), Y(120)});
    else
      MakeFibo(c.kind, {X(10), Y(140)}, {X(20), Y(100)});
    ASSERT_EQ(Tools().size(), 1u);
    CFibonacci& f = Fibo(0);
    EXPECT_EQ(f.GetKind(), c.kind);
    EXPECT_EQ(view.GetDrawingTools().armedFamily, 0) << "one tool per arming";
    // The press is on bar 10 and the release on bar 20. A time zone has a single anchor and takes
    // it from the release.
    EXPECT_EQ(f.Bar(0), c.kind == 3 ? 20 : 10) << "time zones start at the release";
    EXPECT_EQ(f.Key(0), view.GetBarTime(f.Bar(0)));
    if (c.kind != 3) {
      EXPECT_EQ(f.Bar(1), 20);
      // 140 is far above bar 10 and 100 far below bar 20, so the price magnet leaves both points
      // at the pointer's value.
      EXPECT_DOUBLE_EQ(f.Price(0), V(Y(140)));
      EXPECT_DOUBLE_EQ(f.Price(1), V(Y(100)));
    }
    if (c.kind == 2) {
      EXPECT_EQ(f.Bar(2), 25);
      EXPECT_DOUBLE_EQ(f.Price(2), V(Y(120)));
      EXPECT_EQ(f.GetStep(), 2);
    }
    Draw();
    ASSERT_TRUE(f.Draw(dc, true));
    for (int h = 0; h < 3; ++h) {
      // Kinds without a third point are tried at bar 25.
      const bool none = c.kind == 3 || (h == 2 && c.kind != 2);
      // Time zones have no handles and are tried at bars 15, 20 and 25; the other kinds without a
      // third point are tried at bar 25 for handle 2. All of these must give -1.
      const CChartPoint p = none ? CChartPoint{X(15 + 5 * h), Y(120)} : f.P(h);
      // The pointer is 2 pixels right of the point and 3 above it, so a handle must answer to more
      // than its exact pixel.
      EXPECT_EQ(f.HitTestHandles({p.x + 2, p.y - 3}), h < static_cast<int>(c.handles) ? h : -1) << "handle " << h;
    }
  }
}

TEST_F(FiboFixture, AClickWithoutMoveCreatesNothingButATimeZone) {
  for (int kind = 1; kind <= 6; ++kind) {
    Tools().clear();
    ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyFibonacci, kind));
    Click({X(12), Y(120)});
    // A time zone needs one point, which a click supplies. The other kinds need a second point
    // away from the first.
    EXPECT_EQ(Tools().size(), kind == 3 ? 1u : 0u) << kind;
  }
}

// A retracement from bar 10 at 140 to bar 20 at 100: 0% at the right-hand
// point, 100% at the left-hand one, each level at its fraction between.
TEST_F(FiboFixture, RetracementAndLatitudeLevelsAndLabels) {
  MakeFibo(1, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_EQ(Tools().size(), 1u);
  CFibonacci& f = Fibo(0);
  const auto& prices = f.GetLevelPrices();
  const double levels[] = {0, 0.236, 0.382, 0.5, 0.618, 1.0, 1.618, 2.618, 4.236};
  const double low = V(Y(100));
  const double high = V(Y(140));
  // With points at 140 and 100, 61.8% is about 100 + 40 x 0.618 = 124.72. The extremes are taken
  // from the pixel rows, so the expected values shift with them.
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(prices[i], low + (high - low) * levels[i], 1e-9) << i;
  dc.Clear();
  ASSERT_TRUE(f.Draw(dc, false));
  const int32_t a = f.P(0).y;
  const int32_t b = f.P(1).y;
  std::vector<int32_t> expected;
  for (double level : levels) {
    // Rows are worked out in pixels, and the cast cuts towards zero, that is, towards point 2.
    // With a - b = -200, level 0.382 gives -76.4 and so a row 76 pixels above b.
    const int32_t y = b + static_cast<int32_t>((a - b) * level);
    // Only the top edge needs a test: no level is below 0, so the lines run from b upwards.
    if (y >= view.GetPanePlotRect(0).top) expected.push_back(y);
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_EQ(LevelRows(), expected) << "lines above the plot are left out";
  // Percent labels are padded on the left to six characters, so the leading blanks are part of the
  // text searched for.
  EXPECT_NE(dc.FindText(" 61.8%"), nullptr);
  EXPECT_NE(dc.FindText(FormatFixedC(prices[4], view.GetLegendDecimals(0) + 1)), nullptr)
      << "the 61.8% price with one decimal more than the series";
  EXPECT_NE(dc.FindText("  0.0%"), nullptr);
  // Extending right runs the lines to the plot's right edge.
  for (const auto& s : dc.HorizontalSegments()) EXPECT_EQ(s.b.x, view.GetPaneChart(0)->GetPlotRect().right);
  // The 50% line answers 1 pixel off and no longer 4 pixels off.
  const int32_t half = b + (a - b) / 2;
  EXPECT_TRUE(f.HitTestRegion({X(15), half + 1}));
  EXPECT_FALSE(f.HitTestRegion({X(15), half + 4}));

  // The latitude projection has lines at 0%, 100% and 200% only.
  Tools().clear();
  // The points are only ten apart so that the 200% line, near 120, stays inside the plot.
  MakeFibo(6, {X(10), Y(110)}, {X(20), Y(100)});
  ASSERT_EQ(Tools().size(), 1u);
  dc.Clear();
  ASSERT_TRUE(Fibo(0).Draw(dc, false));
  const int32_t a6 = Fibo(0).P(0).y;
  const int32_t b6 = Fibo(0).P(1).y;
  // Top to bottom: 200% lies as far above point 1 as point 1 lies above point 2.
  EXPECT_EQ(LevelRows(), (std::vector<int32_t>{b6 + (a6 - b6) * 2, a6, b6}));
}

TEST_F(FiboFixture, PointsSnapToTheBarWithinFivePixels) {
  // Closes start at 100 and rise by 1 a bar, and the high is 1 above the close, so bar 20 has its
  // high at 121.
  const double high = 100 + 20 + 1;  // bar 20
  // Five pixels is still within reach and six is not, which pins the limit as inclusive.
  for (auto [offset, snaps] : {std::pair{3, true}, std::pair{5, true}, std::pair{6, false}}) {
    SCOPED_TRACE(offset);
    Tools().clear();
    // Rows count downwards, so subtracting the offset puts the pointer above the high.
    const CChartPoint near{X(20), Y(high) - offset};
    MakeFibo(1, {X(10), Y(95)}, near);
    ASSERT_EQ(Tools().size(), 1u);
    double pointer = 0;
    view.YToValue(near.y, 0, pointer);
    EXPECT_DOUBLE_EQ(Fibo(0).Price(1), snaps ? high : pointer);
    EXPECT_DOUBLE_EQ(Fibo(0).GetLevelPrices()[0], Fibo(0).Price(1)) << "0% at the right-hand point";
  }
}

TEST_F(FiboFixture, TimeZonesFollowTheFibonacciNumbers) {
  // Each offset is a Fibonacci number less one: 1, 2, 3, 5, 8, 13, 21 and 34 give 0 to 33. The
  // next would be 54, beyond the 34 passed in.
  EXPECT_EQ(CFibonacci::ZoneOffsets(34), (std::vector<int32_t>{0, 1, 2, 4, 7, 12, 20, 33}));
  ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyFibonacci, 3));
  Click({X(3), Y(120)});
  ASSERT_EQ(Tools().size(), 1u);
  dc.Clear();
  ASSERT_TRUE(Fibo(0).Draw(dc, true));
  std::vector<int32_t> xs;
  for (const auto& s : dc.Segments())
    if (s.a.x == s.b.x) xs.push_back(s.a.x);
  std::vector<int32_t> expected;
  // The offsets added to bar 3, from 3 + 0 to 3 + 33 = 36. The labels show the Fibonacci numbers
  // themselves, so the line at bar 10, offset 7, is marked 8.
  for (int32_t bar : {3, 4, 5, 7, 10, 15, 23, 36}) expected.push_back(X(bar));
  EXPECT_EQ(xs, expected);
  for (const char* label : {"1", "2", "3", "5", "8", "13", "21", "34"}) EXPECT_NE(dc.FindText(label), nullptr) << label;
  EXPECT_EQ(dc.Count(ERecordedKind::kInvertRect), 1u) << "one mark on the first zone line";
  // Bar 10 is the fifth zone line. The hit is at the height of 120 because a zone line has no
  // price of its own.
  EXPECT_TRUE(Fibo(0).HitTestRegion({X(10), Y(120)}));
}

TEST_F(FiboFixture, ArcsShowHalfCirclesAndSkipRingsFarBeyondThePlot) {
  // Point 2 above point 1: the lower halves, towards point 1.
  MakeFibo(4, {X(10), Y(100)}, {X(20), Y(130)});
  ASSERT_EQ(Tools().size(), 1u);
  CFibonacci& f = Fibo(0);
  dc.Clear();
  ASSERT_TRUE(f.Draw(dc, false));
  const auto ellipses = dc.Calls(ERecordedKind::kEllipse);
  ASSERT_EQ(ellipses.size(), 3u);
  const CChartPoint c = f.P(1);
  // The distance is cut to whole pixels before it is multiplied, and the radius is cut again. A
  // distance of 250.7 becomes 250, and at 0.382 the radius is 95, from 95.5. Leaving out either
  // step can move a ring by a pixel.
  const double d = std::trunc(std::hypot(c.x - f.P(0).x, c.y - f.P(0).y));
  const double levels[] = {0.382, 0.5, 0.618};
  for (size_t i = 0; i < 3; ++i) {
    const int32_t r = static_cast<int32_t>(d * levels[i]);
    // The recorded call holds the whole ellipse around point 2. The half circle comes from the
    // clip alone.
    EXPECT_EQ(ellipses[i]->rect, (CChartRect{c.x - r, c.y - r, c.x + r, c.y + r}));
    ASSERT_TRUE(ellipses[i]->state.clip.has_value());
    EXPECT_EQ(ellipses[i]->state.clip->top, c.y) << "cut at point 2's level";
  }
  // The hit test has to leave out the clipped half by itself, so the 50% ring is tried at its
  // bottom and at its top.
  const int32_t r = static_cast<int32_t>(d * 0.5);
  EXPECT_TRUE(f.HitTestRegion({c.x, c.y + r}));
  EXPECT_FALSE(f.HitTestRegion({c.x, c.y - r})) << "the upper half is not there";

  // Rings of five times a long distance lie far outside the plot.
  Tools().clear();
  MakeFibo(4, {X(2), Y(92)}, {X(35), Y(148)});
  ASSERT_EQ(Tools().size(), 1u);
  // A level of 5.0 is accepted but its ring is not drawn, which leaves two ellipses. The 5.5 tried
  // afterwards is refused as a level.
  const double far[] = {0.382, 0.5, 5.0};
  ASSERT_TRUE(Fibo(0).SetLevels(far, 3));
  dc.Clear();
  ASSERT_TRUE(Fibo(0).Draw(dc, false));
  EXPECT_EQ(dc.Count(ERecordedKind::kEllipse), 2u);
  const double bad[] = {0.382, 0.5, 5.5};
  EXPECT_FALSE(Fibo(0).SetLevels(bad, 3));
}

TEST_F(FiboFixture, FanLinesRunFromTheLeftPointAndEqualXDrawsNothing) {
  // The drag goes from right to left on purpose: the lines must start at the point further left,
  // not at the one pressed first.
  MakeFibo(5, {X(20), Y(100)}, {X(10), Y(140)});
  ASSERT_EQ(Tools().size(), 1u);
  CFibonacci& f = Fibo(0);
  dc.Clear();
  ASSERT_TRUE(f.Draw(dc, false));
  const auto segments = dc.Segments();
  ASSERT_EQ(segments.size(), 3u);
  const int32_t right = view.GetPanePlotRect(0).right;
  for (const auto& s : segments) {
    EXPECT_EQ(s.a, (CChartPoint{X(10), Y(140)}));
    EXPECT_EQ(s.b.x, right);
  }
  // The 50% line passes half way down at the right-hand point's column.
  const int32_t half = Y(140) + (Y(100) - Y(140)) / 2;
  const double slope = static_cast<double>(half - Y(140)) / (X(20) - X(10));
  // The line is carried on from the right-hand point's column to the plot's edge as y = slope x
  // right + offset, and the end is cut to a whole pixel. Index 1 is the 50% line.
  EXPECT_EQ(segments[1].b.y, static_cast<int32_t>(slope * right + (Y(140) - slope * X(10))));

  Tools().clear();
  ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyFibonacci, 5));
  view.OnLButtonDown(0, {X(12), Y(100)});
  // The pointer moves straight up, which is enough to create the tool, unlike a click. With no
  // width between the points there is no slope, so nothing may be drawn.
  view.OnMouseMove(0, {X(12), Y(130)});
  view.OnLButtonUp(0, {X(12), Y(130)});
  ASSERT_EQ(Tools().size(), 1u);
  dc.Clear();
  Fibo(0).Draw(dc, false);
  EXPECT_TRUE(dc.Segments().empty());
}

TEST_F(FiboFixture, ProjectionLevelsStartAtTheThirdPoint) {
  MakeProjection({X(10), Y(100)}, {X(20), Y(120)}, {X(25), Y(110)});
  ASSERT_EQ(Tools().size(), 1u);
  CFibonacci& f = Fibo(0);
  // With extension off a line ends one first-leg width after it starts, which makes its right end
  // testable.
  f.SetExtendRight(false);
  dc.Clear();
  ASSERT_TRUE(f.Draw(dc, false));
  // Base 110 plus the first leg's rise of 20 at each level, from bar 25
  // for the first leg's width.
  for (double level : {0.0, 0.5, 1.0}) {
    int32_t y = 0;
    // Here a level is worked out as a price and then turned into a row: about 110, 120 and 130 for
    // 0%, 50% and 100%.
    view.ValueToY(0, f.Price(2) + (f.Price(1) - f.Price(0)) * level, y);
    const auto rows = LevelRows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), y), rows.end()) << level;
  }
  for (const auto& s : dc.HorizontalSegments()) {
    EXPECT_EQ(s.a.x, X(25));
    EXPECT_EQ(s.b.x, X(25) + X(20) - X(10));
  }
  EXPECT_NE(dc.FindText("423.6%"), nullptr) << "labels of every line";
}

TEST_F(FiboFixture, DraggingTheBodyAndAHandle) {
  MakeFibo(4, {X(10), Y(100)}, {X(20), Y(130)});
  ASSERT_EQ(Tools().size(), 1u);
  CFibonacci& f = Fibo(0);
  Draw();
  // The bottom of the 50% ring, worked out from the points as they are at the call. It is called
  // again after the handle drag, because moving point 2 changes both centre and radius.
  auto ringBottom = [&f] {
    const double d = std::trunc(std::hypot(f.P(1).x - f.P(0).x, f.P(1).y - f.P(0).y));
    return CChartPoint{f.P(1).x, f.P(1).y + static_cast<int32_t>(d * 0.5)};
  };
  // Selected by a click on a ring, its handle 1 is dragged to bar 25.
  Click(ringBottom());
  ASSERT_EQ(view.GetSelectedObject(), &f);
  Draw();
  Drag(f.P(1), {X(25), Y(135)});
  EXPECT_EQ(f.Bar(0), 10);
  // Dragging handle 1 moves point 2 alone; bar 10 of point 1 stays.
  EXPECT_EQ(f.Bar(1), 25);
  EXPECT_DOUBLE_EQ(f.Price(1), V(Y(135)));
  Draw();
  // The body: the 50% ring's bottom, moved five bars on.
  const double price1 = f.Price(1);
  const CChartPoint bottom = ringBottom();
  // Moves by the width of five bars with no change of row, so both bars go up by 5, from 10 and 25
  // to 15 and 30, and the prices stay exactly the same.
  Drag(bottom, {bottom.x + X(30) - X(25), bottom.y});
  EXPECT_EQ(f.Bar(0), 15);
  EXPECT_EQ(f.Bar(1), 30);
  EXPECT_DOUBLE_EQ(f.Price(1), price1);

  // A retracement dragged only sideways keeps its place.
  Tools().clear();
  MakeFibo(1, {X(10), Y(140)}, {X(20), Y(100)});
  CFibonacci& g = Fibo(0);
  Draw();
  // Halfway between the two points lies the 50% line, which is what the click selects.
  Click({X(15), (g.P(0).y + g.P(1).y) / 2});
  ASSERT_EQ(view.GetSelectedObject(), &g);
  Draw();
  // Same row, other column: the retracement ignores the move and stays at bar 20. Once the row
  // changes as well, as in the drag to 110, the new bar is taken along with the price.
  Drag(g.P(1), {X(28), g.P(1).y});
  EXPECT_EQ(g.Bar(1), 20);
  Draw();
  Drag(g.P(1), {X(28), Y(110)});
  EXPECT_EQ(g.Bar(1), 28);
  EXPECT_DOUBLE_EQ(g.Price(1), V(Y(110)));
}

TEST_F(FiboFixture, AdjustCoordinateWidensTheScaleToTheOuterLevels) {
  // Set before the tool is made, which then reports that it adjusts the scale.
  AppSettings().m_bExtension = 1;
  MakeFibo(1, {X(10), Y(110)}, {X(20), Y(100)});
  ASSERT_EQ(Tools().size(), 1u);
  EXPECT_TRUE(Fibo(0).GetAdjustCoordinate());
  Draw();
  // 423.6% of the ten between 100 and 110 lies at 142.36, inside 90-150;
  // 0% at 100: nothing to widen.
  EXPECT_DOUBLE_EQ(view.GetPaneChart(0)->GetMaxValue(0), 150);
  Tools().clear();
  MakeFibo(1, {X(10), Y(120)}, {X(20), Y(100)});
  Draw();
  // About 100 + 20 x 4.236 = 184.72 lies above the plot.
  const double top = Fibo(0).Price(1) + (Fibo(0).Price(0) - Fibo(0).Price(1)) * 4.236;
  EXPECT_GT(top, 150);
  EXPECT_DOUBLE_EQ(view.GetPaneChart(0)->GetMaxValue(0), top);
  // Both maxima of the pane must grow together. The minimum stays at 90, as the lowest level, near
  // 100, is already in view.
  EXPECT_DOUBLE_EQ(view.GetPaneChart(0)->GetMaxValue(1), top);
  EXPECT_DOUBLE_EQ(view.GetPaneChart(0)->GetMinValue(0), 90);
}

TEST_F(FiboFixture, AToolHidesWhenAReloadNoLongerReachesItsTimeAndShowsWhenOneDoes) {
  MakeFibo(1, {X(10), Y(140)}, {X(20), Y(100)});
  // The projection makes sure that the third point's time is looked up again too: it must be back
  // on bar 22 at the end.
  MakeProjection({X(12), Y(100)}, {X(18), Y(120)}, {X(22), Y(110)});
  ASSERT_EQ(Tools().size(), 2u);
  const CTimeKey first = Fibo(0).Key(0);
  Load(toolstest::Bars(40, 15));
  view.ReanchorObjects();
  EXPECT_TRUE(Fibo(0).IsHidden());
  EXPECT_TRUE(Fibo(1).IsHidden());
  // A hidden tool is passed over by hit testing, although the pointer is where the retracement's
  // lines ran.
  EXPECT_EQ(view.HitTestTools({X(15), Y(120)}, nullptr), 0);

  Load(toolstest::Bars(45, 0));
  view.ReanchorObjects();
  EXPECT_FALSE(Fibo(0).IsHidden());
  EXPECT_EQ(view.GetBarTime(Fibo(0).Bar(0)), first);
  EXPECT_EQ(Fibo(1).Bar(2), 22);
}

TEST_F(FiboFixture, TheTipNamesTheKindWithItsTimesAndPrices) {
  MakeFibo(1, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyFibonacci, 3));
  Click({X(3), Y(120)});
  ASSERT_EQ(Tools().size(), 2u);
  // Builds the time text with the view's own period, so the expected tip follows the bar type.
  // Prices in the tip have four decimals whatever the series shows.
  auto time = [this](int32_t bar) { return FormatBarTime(view.GetBarTime(bar), view.GetBarPeriod().GetType(), false); };
  EXPECT_EQ(Fibo(0).GetDescription(), "Fibonacci Retracements(" + time(10) + ", " + FormatFixedC(Fibo(0).Price(0), 4) +
                                          "- " + time(20) + ", " + FormatFixedC(Fibo(0).Price(1), 4) + ")");
  EXPECT_EQ(Fibo(1).GetDescription(), "Fibonacci Time Zones(" + time(3) + ")");
}

// ---- the record ----

// Kind 1, bars 10 and 20 (2023-03-11 and 2023-03-21), placed on bars 0 to
// 39, prices 140 and 100, width 2, colour 5, pane 0, levels 0, 0.25, 0.5,
// 0.75, 1, 1.5, 2, 2.5, 4, style 2; level prices 100 + 40 x level; extend off.
const char* const kHead =
    "0A000000 14000000"
    " E7070000 03000000 0B000000 00000000 00000000 00000000"
    " E7070000 03000000 15000000 00000000 00000000 00000000"
    " 00000000 27000000 0000000000806140 0000000000005940";
// Record puts kind and width in front of this piece, at offsets 80 and 84. Colour is then at 88,
// pane at 92, the nine levels at 94 to 165 and the style at 166, ending at 170.
const char* const kLevelsAndStyle =
    " 05000000 0000"
    " 0000000000000000 000000000000D03F 000000000000E03F 000000000000E83F 000000000000F03F"
    " 000000000000F83F 0000000000000040 0000000000000440 0000000000001040"
    " 02000000";
// A fixed block of 16 bytes, then the nine level prices from offset 186. Level 0.25 gives 100 + 40
// x 0.25 = 110, and level 4 gives 260.
const char* const kPrices =
    " F33B0EA8E5F94742B79E586C557F4A81"
    " 0000000000005940 0000000000805B40 0000000000005E40 0000000000406040 0000000000806140"
    " 0000000000006440 0000000000806640 0000000000006940 0000000000407040";
// Another fixed block of 16 bytes, followed by the 4-byte flag.
const char* const kExtendOff = " 16AC6AB3EA48CD408F91A3ABFA6224C7 00000000";
// Bar 25 (2023-03-26) at 120.
const char* const kThird = " 19000000 E7070000 03000000 1A000000 00000000 00000000 00000000 0000000000005E40";

// Joins the pieces in stored order. A cut record ends after the style, at 170 bytes, without the
// prices, the third point or the flag. For kind 2 the third point goes between the prices and the
// flag, which makes 278 + 36 = 314 bytes.
std::string Record(int kind, bool cut = false) {
  std::string text = std::string(kHead) + (kind == 2 ? " 02000000 02000000" : " 01000000 02000000") + kLevelsAndStyle;
  if (cut) return Hex(text.c_str());
  text += kPrices;
  if (kind == 2) text += kThird;
  text += kExtendOff;
  return Hex(text.c_str());
}

TEST_F(FiboFixture, RecordsReadFromHandWrittenBytesAndWrittenBackAlike) {
  const std::string plain = Record(1);
  ASSERT_EQ(plain.size(), 278u);
  CFibonacci f(&view);
  CArchive in(plain);
  ASSERT_TRUE(f.Load(in));
  // Nothing may be left over, since records can follow one another in the same archive.
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(f.GetKind(), 1);
  EXPECT_EQ(f.Bar(1), 20);
  EXPECT_EQ(f.Key(0), CTimeKey(2023, 3, 11, 0, 0, 0));
  EXPECT_DOUBLE_EQ(f.Price(0), 140);
  EXPECT_EQ(f.GetWidth(), 2);
  EXPECT_EQ(f.GetColorIndex(), 5);
  EXPECT_EQ(f.GetStyle(), 2);
  EXPECT_EQ(f.GetPlacedRight(), 39);
  EXPECT_DOUBLE_EQ(f.GetLevels()[8], 4);
  EXPECT_DOUBLE_EQ(f.GetLevelPrices()[8], 260);
  EXPECT_FALSE(f.GetExtendRight());
  CArchive out;
  f.Store(out);
  EXPECT_EQ(out.GetBuffer(), plain);

  // A projection is 36 bytes longer: its third point follows the prices.
  const std::string projection = Record(2) + Record(1);
  ASSERT_EQ(projection.size(), 314u + 278u);
  CArchive pin(projection);
  CFibonacci p(&view);
  ASSERT_TRUE(p.Load(pin));
  EXPECT_EQ(p.GetKind(), 2);
  EXPECT_EQ(p.Bar(2), 25);
  EXPECT_EQ(p.Key(2), CTimeKey(2023, 3, 26, 0, 0, 0));
  EXPECT_DOUBLE_EQ(p.Price(2), 120);
  // A loaded projection counts as complete, with the same step as one finished with the mouse.
  EXPECT_EQ(p.GetStep(), 2);
  CFibonacci next(&view);
  ASSERT_TRUE(next.Load(pin)) << "the next record is read from its own start";
  EXPECT_EQ(next.GetKind(), 1);
  CArchive pout;
  p.Store(pout);
  EXPECT_EQ(pout.GetBuffer(), Record(2));
  EXPECT_EQ(p.GetClipboardFormat(), "FiboLine");
}

TEST_F(FiboFixture, ARecordCutAfterTheStyleLoadsWithPricesLeftToTheDrawing) {
  const std::string cut = Record(1, true);
  ASSERT_EQ(cut.size(), 170u);
  CFibonacci f(&view);
  CArchive in(cut);
  ASSERT_TRUE(f.Load(in));
  // NaN marks a level price that is not known yet. The extend flag is absent as well, and the tool
  // then extends right.
  EXPECT_TRUE(std::isnan(f.GetLevelPrices()[3]));
  EXPECT_TRUE(f.GetExtendRight());
  f.SetChartIndex(0);
  dc.Clear();
  ASSERT_TRUE(f.Draw(dc, false));
  double level3 = 0;
  // The 75% row is found in pixels first and then turned into a price, so the result is the value
  // of that row, close to 130 but not necessarily equal to it.
  view.YToValue(Y(100) + static_cast<int32_t>((Y(140) - Y(100)) * 0.75), 0, level3);
  EXPECT_DOUBLE_EQ(f.GetLevelPrices()[3], level3) << "computed from the pixels at the first drawing";
}

TEST_F(FiboFixture, DamagedRecordsAreRefusedAndLeaveTheToolAlone) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Overwrites as many bytes as it inserts, so a patched record keeps its 278 bytes and can only
  // be refused for the value.
  auto patched = [](size_t at, const char* hex) {
    std::string bytes = Record(1);
    const std::string with = Hex(hex);
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  // Offset 120 falls among the levels, and 270 within the third point, which starts at 258. The
  // patches hit the kind at 80, the pane at 92, the first price at 64, the second level at 102 and
  // the first level price at 186.
  const std::vector<Case> cases = {
      {"cut inside the levels", Record(1).substr(0, 120)},
      {"a projection cut in its third point", Record(2).substr(0, 270)},
      {"kind 7", patched(80, "07000000")},
      {"pane 6", patched(92, "0600")},
      {"a price that is not a number", patched(64, "000000000000F87F")},
      {"a level of 6", patched(94 + 8, "0000000000001840")},
      {"an infinite level price", patched(186, "000000000000F07F")},
  };
  for (const Case& c : cases) {
    CFibonacci f(&view);
    CArchive in(c.bytes);
    EXPECT_FALSE(f.Load(in)) << c.what;
    // The bars are the first fields in the record, yet bar 0 must still be unset after a refusal.
    // Load therefore may not hand over fields before the whole record has passed.
    EXPECT_EQ(f.Bar(0), CFibonacci::kNoBar) << c.what;
  }
}

TEST_F(FiboFixture, APasteLandsWithPointOneOnThePointerAndKeepsItsShape) {
  MakeProjection({X(10), Y(100)}, {X(20), Y(120)}, {X(25), Y(110)});
  ASSERT_EQ(Tools().size(), 1u);
  CArchive out;
  Fibo(0).Store(out);
  CFibonacci pasted(&view);
  CArchive in(out.GetBuffer());
  ASSERT_TRUE(pasted.Load(in));
  // The pointer is on bar 5 and point 1 was on bar 10, so each bar moves by -5: 10, 20 and 25
  // become 5, 15 and 20.
  ASSERT_TRUE(pasted.PasteAt({X(5), Y(130)}));
  EXPECT_EQ(pasted.Bar(0), 5);
  EXPECT_EQ(pasted.Bar(1), 15);
  EXPECT_EQ(pasted.Bar(2), 20);
  EXPECT_DOUBLE_EQ(pasted.Price(0), V(Y(130)));
  // The legs keep their heights to a pixel.
  const double pixel = V(Y(100)) - V(Y(100) + 1);
  EXPECT_NEAR(pasted.Price(1) - pasted.Price(0), Fibo(0).Price(1) - Fibo(0).Price(0), 1.5 * pixel);
  EXPECT_NEAR(pasted.Price(2) - pasted.Price(0), Fibo(0).Price(2) - Fibo(0).Price(0), 1.5 * pixel);
}

}  // namespace CV_TEST_NS
