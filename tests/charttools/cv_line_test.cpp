// The Raff regression channel and the Gann tools: the fit against a
// least-squares reference, the records as hand-written bytes, the Gann
// geometry and its limits, and placing both with the view's mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "charttools/cv_line.h"
#include "platform/archive.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

using charttest::RecordingDC;
using toolstest::Hex;

using toolstest::Hex;

// Drives the Raff channel and the Gann tools over a view whose drawing is recorded, so results can
// be read back as bars, prices, points and clip states. Some tests build a tool directly and set
// its anchors; others go through the mouse and pick the tool out of the list that Tools() returns
// for pane 0. The two byte strings feed the round trip and the damaged-record cases, which patch
// them by offset. A tool has to be placed, by Place or by drawing the view, before its placed
// figure or pixel points are asked for.
struct CVFixture : toolstest::ToolFixture {
  CChartToolList& Tools() { return view.GetDrawingTools().cvLines[0]; }
};

// kind 4, pane 0, bars 10 and 30, intercept 100.5, slope 0.25, style 2,
// width 1, colour 5, 2023-03-11 and 2023-03-31, distance 1.5, extend on.
const char* const kRaffRecord =
    "04000000 0000 0A000000 1E000000 0000000000205940 000000000000D03F 02000000 01000000 05000000"
    " E7070000 03000000 0B000000 00000000 00000000 00000000"
    " E7070000 03000000 1F000000 00000000 00000000 00000000"
    " 000000000000F83F 01000000";
// kind 3 (grid), pane 1, bars 5 and 9, prices 110 and 112, style 0,
// width 2, colour 23, 2023-03-06 and 2023-03-10, box 4.
const char* const kGannRecord =
    "03000000 0100 05000000 09000000 0000000000805B40 0000000000005C40 00000000 02000000 17000000"
    " E7070000 03000000 06000000 00000000 00000000 00000000"
    " E7070000 03000000 0A000000 00000000 00000000 00000000"
    " 04000000";

TEST_F(CVFixture, RecordsReadFromHandWrittenBytesAndWrittenBackAlike) {
  const std::string raff = Hex(kRaffRecord);
  // Kind 4 bytes, pane 2, two bars 8, intercept and slope 16, style, width and colour 12, two
  // times of 24 each, distance 8, extend flag 4. The offsets patched in other tests count from
  // this layout.
  ASSERT_EQ(raff.size(), 102u);
  CRaffLine line(&view);
  CArchive in(raff);
  ASSERT_TRUE(line.Load(in));
  EXPECT_EQ(line.Bar(0), 10);
  EXPECT_EQ(line.Bar(1), 30);
  EXPECT_DOUBLE_EQ(line.GetIntercept(), 100.5);
  EXPECT_DOUBLE_EQ(line.GetSlope(), 0.25);
  EXPECT_DOUBLE_EQ(line.GetDistance(), 1.5);
  EXPECT_TRUE(line.GetExtendRight());
  EXPECT_EQ(line.GetColorIndex(), 5);
  EXPECT_EQ(line.Key(1), CTimeKey(2023, 3, 31, 0, 0, 0));
  CArchive out;
  line.Store(out);
  // Comparing the whole buffer also covers fields not checked one by one above, such as style and
  // width.
  EXPECT_EQ(out.GetBuffer(), raff);

  const std::string gann = Hex(kGannRecord);
  // The first 90 bytes are laid out as in the Raff record; a 4-byte box then takes the place of
  // the distance and the flag.
  ASSERT_EQ(gann.size(), 94u);
  CGannLine grid(&view, 3);
  CArchive gin(gann);
  ASSERT_TRUE(grid.Load(gin));
  EXPECT_EQ(grid.GetChartIndex(), 1);
  EXPECT_EQ(grid.GetBox(), 4);
  EXPECT_DOUBLE_EQ(grid.Price(1), 112);
  CArchive gout;
  grid.Store(gout);
  EXPECT_EQ(gout.GetBuffer(), gann);
}

TEST_F(CVFixture, DamagedRecordsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string nan = Hex(kRaffRecord);
  // Offset 14 is the intercept, right after kind, pane and the two bars (4 + 2 + 8).
  nan.replace(14, 8, Hex("000000000000F87F"));
  std::string pane = Hex(kRaffRecord);
  pane.replace(4, 2, Hex("0700"));
  // The cut record lacks just the last byte of the extend flag. The NaN and pane cases keep their
  // full length, so only the value can be the reason for refusing them. The Gann record differs in
  // kind and is 8 bytes shorter.
  const std::vector<Case> cases = {
      {"cut short", Hex(kRaffRecord).substr(0, 101)},
      {"a price that is not a number", nan},
      {"pane 7", pane},
      {"a Gann record", Hex(kGannRecord)},
  };
  for (const Case& c : cases) {
    CRaffLine line(&view);
    CArchive in(c.bytes);
    EXPECT_FALSE(line.Load(in)) << c.what;
  }
}

// Over 320 bars the fit matches a least-squares line computed apart in
// long double from centred sums.
TEST_F(CVFixture, TheRaffFitMatchesALeastSquaresReference) {
  std::vector<charttest::BarSpec> specs;
  CTimeKey day(2020, 1, 1, 0, 0, 0);
  for (int i = 0; i < 330; ++i) {
    // The wave and the seven-bar sawtooth keep the closes off a straight line, so a wrong sum
    // shows up in the slope, the intercept or the distance.
    const double c = 50 + 0.07 * i + 3 * std::sin(i * 0.37) + (i % 7) * 0.11;
    specs.push_back({day, c, c, c + 0.5 + (i % 3) * 0.2, c - 0.4 - (i % 5) * 0.1, 0, 1000, 0, 0});
    day.AddDay();
  }
  Load(charttest::MakeSeries(kPeriodDaily, specs));
  CRaffLine line(&view);
  line.SetAnchors(310, 4, 0, 0);  // right to left over 307 bars
  ASSERT_TRUE(line.Fit());
  const int n = 307;
  long double mx = 0, my = 0;
  // x counts from 1 at the left anchor: i = 1 reads specs[4] and i = 307 reads specs[310]. The
  // intercept is thus the line's value one bar to the left of the channel, and a fit counting from
  // 0 would miss it by one slope.
  for (int i = 1; i <= n; ++i) {
    mx += i;
    my += specs[static_cast<size_t>(3 + i)].close;
  }
  mx /= n;
  my /= n;
  long double sxy = 0, sxx = 0;
  for (int i = 1; i <= n; ++i) {
    sxy += (i - mx) * (specs[static_cast<size_t>(3 + i)].close - my);
    sxx += (i - mx) * (i - mx);
  }
  const long double slope = sxy / sxx;
  const long double intercept = my - slope * mx;
  EXPECT_NEAR(line.GetSlope(), static_cast<double>(slope), 1e-12);
  EXPECT_NEAR(line.GetIntercept(), static_cast<double>(intercept), 1e-9);
  long double distance = 0;
  for (int i = 1; i <= n; ++i) {
    const auto& bar = specs[static_cast<size_t>(3 + i)];
    const long double fitted = intercept + slope * i;
    // The distance is the largest gap between the fitted line and a high or a low on either side,
    // not a gap to the closes.
    distance = std::max({distance, std::fabs(bar.high - fitted), std::fabs(bar.low - fitted)});
  }
  EXPECT_NEAR(line.GetDistance(), static_cast<double>(distance), 1e-9);

  // Past the last bar the sums stop there: the same line.
  CRaffLine beyond(&view);
  // The series ends at bar 329, so an anchor at 400 must give the same slope as one at 329.
  beyond.SetAnchors(4, 400, 0, 0);
  CRaffLine toLast(&view);
  toLast.SetAnchors(4, 329, 0, 0);
  ASSERT_TRUE(beyond.Fit());
  ASSERT_TRUE(toLast.Fit());
  EXPECT_DOUBLE_EQ(beyond.GetSlope(), toLast.GetSlope());
}

// A single bar gives no slope. Fit reports that by returning false, while a record with equal bars
// still loads and yields a tool that has no channel and draws nothing.
TEST_F(CVFixture, EqualBarsGiveNoChannel) {
  CRaffLine line(&view);
  line.SetAnchors(12, 12, 0, 0);
  EXPECT_FALSE(line.Fit());
  EXPECT_FALSE(line.HasChannel());
  std::string record = Hex(kRaffRecord);
  record.replace(10, 4, Hex("0A000000"));  // bar 2 = bar 1
  CArchive in(record);
  ASSERT_TRUE(line.Load(in));
  EXPECT_FALSE(line.HasChannel());
  RecordingDC rec;
  EXPECT_FALSE(line.PlaceAndDraw(rec, false));
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(CVFixture, AChannelDraggedOutRightToLeftKeepsItsBarsInOrderAndASingleBarIsRefused) {
  // The drag runs from bar 30 back to bar 10, and the tool must store the smaller bar first, with
  // the matching time.
  Make(4, {X(30), Y(120)}, {X(10), Y(120)}, kToolFamilyCVLines);
  ASSERT_EQ(Tools().size(), 1u);
  auto& line = dynamic_cast<CRaffLine&>(*Tools()[0]);
  EXPECT_EQ(line.Bar(0), 10);
  EXPECT_EQ(line.Bar(1), 30);
  EXPECT_EQ(line.Key(0), view.GetBarTime(10));
  // The closes rise by 1 a bar: slope 1, no distance beyond the high/low.
  EXPECT_NEAR(line.GetSlope(), 1.0, 1e-12);
  EXPECT_NEAR(line.GetDistance(), 1.0, 1e-12);
  // Press and release on bar 15 differ only in price, so there is nothing to fit and the list
  // keeps its one tool.
  Make(4, {X(15), Y(120)}, {X(15), Y(125)}, kToolFamilyCVLines);
  EXPECT_EQ(Tools().size(), 1u);
}

TEST_F(CVFixture, TheGannLineRisesAt45DegreesWhenPlaced) {
  Make(1, {X(10), Y(110)}, {X(12), Y(115)}, kToolFamilyCVLines);
  ASSERT_EQ(Tools().size(), 1u);
  auto& line = dynamic_cast<CGannLine&>(*Tools()[0]);
  // The box is an eighth of the visible bars, but at least 1, so a view of fewer than 8 bars still
  // gets a line with a run.
  EXPECT_EQ(line.GetBox(), std::max(1, (view.GetLastVisibleBar() - view.GetFirstVisibleBar() + 1) / 8));
  // The line starts where the button was released, at bar 12, and not at the press on bar 10.
  EXPECT_EQ(line.Bar(0), 12);
  EXPECT_EQ(line.Bar(1), 12 + line.GetBox());
  ASSERT_TRUE(line.Place());
  const int32_t run = line.P(1).x - line.P(0).x;
  const int32_t rise = line.P(0).y - line.P(1).y;
  EXPECT_GT(run, 0);
  // Both ends are rounded to whole pixels, which is why run and rise may differ by 2.
  EXPECT_NEAR(rise, run, 2) << "one box across is one box up on the screen";
}

TEST_F(CVFixture, GannGridsOfNoHeightDrawNothingAndDenseOnesStopAtTheCap) {
  const CChartRect plot{0, 0, 600, 400};
  CGannLine grid(&view, 3);
  grid.SetBox(0);  // 0 pixels across at creation
  EXPECT_TRUE(grid.CreationFigure(plot).empty());
  // Placed with a flat box: nothing.
  grid.SetAnchors(10, 10, 120, 120);
  // Placing succeeds even for equal bars and prices; it is the figure that comes back empty.
  ASSERT_TRUE(grid.Place());
  EXPECT_TRUE(grid.PlacedFigure(plot).empty());
  // One pixel apart over a huge plot: each family stops at the cap.
  CGannLine dense(&view, 3);
  dense.SetBox(1);
  dense.SetAnchors(10, 11, 120, 120.01);
  ASSERT_TRUE(dense.Place());
  const CChartRect huge{-100000, -100000, 100000, 100000};
  // A figure is a flat list of points in pairs, two for each line. The limit below is doubled
  // because a grid has two families of lines.
  const size_t lines = dense.PlacedFigure(huge).size() / 2;
  EXPECT_GT(lines, 0u);
  EXPECT_LE(lines, 2u * CGannLine::kMaxGridLines);
}

TEST_F(CVFixture, AGannGridStaysInsideItsPanesPlot) {
  // A grid low in the pane: its lines run up past the plot's top edge,
  // where the legend strip lies.
  Draw();
  // This has to be a copy, as the next Draw records into the same dc.
  const auto without = dc.calls;  // the chart's own drawing
  // Calls are matched by kind and points alone; their clip state plays no part in telling the
  // chart's drawing from the grid's.
  const auto isChartsOwn = [&](const charttest::RecordedCall& call) {
    for (const auto& own : without)
      if (own.kind == call.kind && own.points == call.points) return true;
    return false;
  };
  Make(3, {X(10), Y(95)}, {X(14), Y(100)}, kToolFamilyCVLines);
  ASSERT_EQ(Tools().size(), 1u);
  Draw();
  const CChartRect plot = view.GetPaneChart(0)->GetPlotRect();
  ASSERT_GT(plot.top, client.top) << "the pane keeps a strip above its plot";
  // Counts the grid calls that reach above the plot. Without the check that it ends above 0, a
  // grid that stayed low would pass with no clip looked at.
  int above = 0;
  for (const auto& call : dc.calls) {
    if (isChartsOwn(call)) continue;
    bool reaches = false;
    for (const CChartPoint& p : call.points) reaches = reaches || p.y < plot.top;
    if (!reaches) continue;
    ++above;
    ASSERT_TRUE(call.state.clip.has_value()) << "a line past the plot's top is drawn unclipped";
    EXPECT_GE(call.state.clip->top, plot.top);
    EXPECT_LE(call.state.clip->bottom, plot.bottom);
  }
  EXPECT_GT(above, 0) << "the grid was meant to reach past the plot";
  EXPECT_EQ(dc.saveDepth, 0);
  EXPECT_EQ(dc.unbalancedRestores, 0);
}

// Gann lines and grids placed again where nothing moved take the figure
// placed before; whatever moves (an anchor, the box, the direction, the
// scale), each draws and hits the figure it is placed at now, also two
// tools placed alike.
TEST_F(CVFixture, GannToolsDrawAndHitTheFigureTheyArePlacedAtNow) {
  struct Placing {
    const char* what;
    int32_t bar1, bar2;
    double price1, price2;
    int32_t box;
  };
  // The order matters, because the same tools go through all rows and could keep a figure from the
  // row before. Row two changes nothing, "another box" changes only the box from 4 to 3, "falling"
  // only swaps the prices, and the last row only turns the box from -4 to 4.
  const Placing placings[] = {
      {"placed", 10, 14, 110, 114, 4},
      {"drawn again", 10, 14, 110, 114, 4},
      {"moved", 12, 16, 112, 116, 4},
      {"another box", 12, 16, 112, 116, 3},
      {"falling", 12, 16, 116, 112, 3},
      {"back where it was", 10, 14, 110, 114, 4},
      {"a box to the left", 20, 16, 110, 114, -4},
      {"the box turned", 20, 16, 110, 114, 4},
  };
  auto* range = dynamic_cast<elemtest::RangeChart*>(view.GetPaneChart(0));
  ASSERT_NE(range, nullptr);
  for (const int kind : {1, 2, 3}) {
    Tools().clear();
    // Two tools with the same kind and anchors, so that a figure kept for one cannot stand in for
    // a drawing the other owes.
    for (int copy = 0; copy < 2; ++copy) {
      auto tool = std::make_unique<CGannLine>(&view, kind);
      tool->Init(0, 10);
      Tools().push_back(std::move(tool));
    }
    for (const bool rescaled : {false, true}) {
      // The second round repeats the same anchors on another scale, so equal prices land on other
      // pixel rows.
      range->hi[0] = rescaled ? 140 : 150;
      for (const Placing& at : placings) {
        for (const auto& tool : Tools()) {
          auto& gann = dynamic_cast<CGannLine&>(*tool);
          gann.SetAnchors(at.bar1, at.bar2, at.price1, at.price2);
          gann.SetBox(at.box);
        }
        Draw();
        const CChartRect plot = view.GetPanePlotRect(0);
        for (const auto& tool : Tools()) {
          auto& gann = dynamic_cast<CGannLine&>(*tool);
          const std::vector<CChartPoint> figure = gann.PlacedFigure(plot);
          ASSERT_FALSE(figure.empty()) << kind << " " << at.what;
          int drawn = 0;
          for (const auto& call : dc.calls)
            drawn += call.kind == charttest::ERecordedKind::kSegments && call.points == figure;
          // Both tools have the same figure, so each finds two matching calls, its own and its
          // twin's. The count needs Draw to start with an empty record: "drawn again" repeats a
          // figure and would otherwise count 4.
          EXPECT_EQ(drawn, 2) << "kind " << kind << ", " << at.what << (rescaled ? ", rescaled" : "");
          for (size_t i = 0; i + 1 < figure.size(); i += 2) {
            // A line cut to a corner of the plot has no band to hit.
            if (std::abs(figure[i].x - figure[i + 1].x) + std::abs(figure[i].y - figure[i + 1].y) < 4) continue;
            // Integer division can put the midpoint slightly off the line, which the hit band has
            // to absorb.
            const CChartPoint mid{(figure[i].x + figure[i + 1].x) / 2, (figure[i].y + figure[i + 1].y) / 2};
            EXPECT_TRUE(gann.HitTestRegion(mid)) << "kind " << kind << ", " << at.what << ", line " << i / 2;
          }
        }
      }
    }
  }
}

TEST_F(CVFixture, AGannToolHidesWhenAReloadLosesItsTimeAndComesBack) {
  Make(2, {X(10), Y(110)}, {X(10), Y(110)}, kToolFamilyCVLines);
  ASSERT_EQ(Tools().size(), 1u);
  // The reference is used across both reloads, so re-anchoring must hide the tool and keep the
  // object, not remove it from the list.
  CChartTool& fan = *Tools()[0];
  const CTimeKey first = dynamic_cast<CCVLine&>(fan).Key(0);
  // This series no longer holds the time of bar 10. The later one does, and the tool finds its bar
  // again by the stored time.
  Load(toolstest::Bars(40, 15));
  view.ReanchorObjects();
  EXPECT_TRUE(fan.IsHidden());
  Load(toolstest::Bars(45, 0));
  view.ReanchorObjects();
  EXPECT_FALSE(fan.IsHidden());
  EXPECT_EQ(view.GetBarTime(dynamic_cast<CCVLine&>(fan).Bar(0)), first);
}

}  // namespace CV_TEST_NS
