// The line tools on a chart view without a window: placing each kind with
// the view's mouse handlers, the handles, the price magnets, dragging,
// the pitchfork's geometry and re-anchoring after a reload.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_format.h"
#include "charttools/trend_line.h"
#include "tool_fixture.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordingDC;

struct LineFixture : toolstest::ToolFixture {
  CTrendLine& Line(size_t i) { return dynamic_cast<CTrendLine&>(*Lines().at(i)); }
};

TEST_F(LineFixture, AnUnknownKindDoesNotArmAndAClickOutsideThePanesPlacesNothing) {
  EXPECT_FALSE(view.ArmDrawingTool(kToolFamilyFibonacci, 7));
  EXPECT_FALSE(view.ArmDrawingTool(kToolFamilyLines, 9));
  ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyLines, 1));
  Click({5, 399});
  EXPECT_TRUE(Lines().empty());
}

// Each two-point kind dragged from bar 10 at 140 to bar 20 at 100: where its
// anchors land, where Place puts its pixels, and its handles.
TEST_F(LineFixture, PlaceAndHandlesOfEveryDraggedKind) {
  struct Case {
    int kind;
    int32_t firstBar, lastBar;
    CChartPoint p1, p2;                // after Place
    std::vector<CChartPoint> handles;  // hit test order
  };
  const int32_t top = view.GetPaneRect(0).top;
  const int32_t bottom = view.GetPaneRect(0).bottom;
  const CChart* chart = view.GetPaneChart(0);
  const int32_t xl = X(10);
  const int32_t xr = X(20);
  const std::vector<Case> cases = {
      {1, 10, 20, {xl, Y(140)}, {xr, Y(100)}, {{xl, Y(140)}, {xr, Y(100)}}},
      {3, 20, 0, {xr, top}, {xr, bottom}, {}},
      {4, 10, 0, {chart->GetFirstBarX(), Y(100)}, {chart->GetPlotRect().right, Y(100)}, {}},
      // The box is normalised: P1 top-left; handle 1 is (x2, y1).
      {5, 10, 20, {xl, Y(140)}, {xr, Y(100)}, {{xl, Y(140)}, {xr, Y(140)}, {xr, Y(100)}, {xl, Y(100)}}},
      {6, 10, 20, {xl, Y(140)}, {xr, Y(100)}, {{xl, Y(140)}, {xr, Y(140)}, {xr, Y(100)}, {xl, Y(100)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Lines().clear();
    Make(c.kind, {X(10), Y(140)}, {X(20), Y(100)});
    ASSERT_EQ(Lines().size(), 1u);
    CTrendLine& line = Line(0);
    EXPECT_EQ(line.FirstBar(), c.firstBar);
    if (c.kind != 3 && c.kind != 4) {
      EXPECT_EQ(line.LastBar(), c.lastBar);
    }
    EXPECT_EQ(line.FirstKey(), view.GetBarTime(c.firstBar));
    ASSERT_TRUE(line.Place());
    EXPECT_EQ(line.P(0), c.p1);
    EXPECT_EQ(line.P(1), c.p2);
    view.SetSelectedObject(&line);
    Draw();
    for (size_t h = 0; h < c.handles.size(); ++h) EXPECT_EQ(line.HitTestHandles(c.handles[h]), static_cast<int>(h));
    if (c.handles.empty()) {
      EXPECT_EQ(line.HitTestHandles(line.P(0)), -1);
    }
  }
  // Drawn, the rectangle's marks go (x1, y1), (x2, y2), (x2, y1), (x1, y2).
  std::vector<CChartPoint> marks;
  for (const auto& call : dc.calls)
    if (call.kind == ERecordedKind::kInvertRect) marks.push_back({call.rect.left + 3, call.rect.top + 3});
  const std::vector<CChartPoint> drawn = {{xl, Y(140)}, {xr, Y(100)}, {xr, Y(140)}, {xl, Y(100)}};
  EXPECT_EQ(marks, drawn);
}

TEST_F(LineFixture, ATrendLineDrawnRightToLeftIsStoredLeftToRightAndHitAlongItsBody) {
  Make(1, {X(30), Y(100)}, {X(12), Y(140)});
  ASSERT_EQ(Lines().size(), 1u);
  CTrendLine& line = Line(0);
  EXPECT_EQ(line.FirstBar(), 12);
  EXPECT_EQ(line.LastBar(), 30);
  double pointer = 0;
  view.YToValue(Y(140), 0, pointer);
  EXPECT_DOUBLE_EQ(line.Price(0), pointer);
  Draw();
  const void* hit = nullptr;
  const CChartPoint middle{(line.P(0).x + line.P(1).x) / 2, (line.P(0).y + line.P(1).y) / 2};
  EXPECT_EQ(view.HitTestObjects(middle, &hit), kHitTrendLine);
  EXPECT_EQ(hit, &line);
  EXPECT_EQ(view.HitTestTools({middle.x, middle.y + 30}, &hit), 0);
}

TEST_F(LineFixture, SmallTrendLinesAreDiscardedAndAVerticalTenPixelOneIsKept) {
  // Slots 9 pixels apart: a 9 x 9 line lies within one bar's reach.
  ASSERT_TRUE(view.SetBarSpacing(9.0));
  const CChartPoint a{X(10), Y(145)};
  Make(1, a, {X(11), a.y + 9});
  EXPECT_TRUE(Lines().empty()) << "9 x 9";
  Make(1, a, {a.x, a.y + 10});
  EXPECT_EQ(Lines().size(), 1u) << "0 x 10";
  Make(1, a, a);
  EXPECT_EQ(Lines().size(), 1u) << "a click";
}

// The magnets: a level takes a high under 5 pixels; two points and one
// point take it at 5 pixels too; at 6 they keep the pointer's price.
TEST_F(LineFixture, PriceMagnetsOfLevelsTwoPointsAndOnePoint) {
  const double high = 100 + 20 + 1;  // bar 20
  struct Case {
    int kind;
    int32_t offset;
    bool snaps;
  };
  const std::vector<Case> cases = {{4, 3, true},  {4, 5, false}, {1, 5, true},
                                   {1, 6, false}, {7, 5, true},  {7, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.offset);
    Lines().clear();
    const CChartPoint near{X(20), Y(high) - c.offset};
    double price = 0;
    if (c.kind == 4) {
      Make(4, near, near);
      ASSERT_EQ(Lines().size(), 1u);
      price = Line(0).Price(0);
    } else if (c.kind == 1) {
      Make(1, {X(10), Y(95)}, near);
      ASSERT_EQ(Lines().size(), 1u);
      price = Line(0).Price(1);
    } else {
      ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyLines, 7));
      Click({X(5), Y(140)});
      Click({X(12), Y(95)});
      Click(near);
      ASSERT_EQ(Lines().size(), 1u);
      EXPECT_TRUE(Line(0).IsTriangleComplete());
      price = Line(0).Price(2);
    }
    double pointer = 0;
    view.YToValue(near.y, 0, pointer);
    EXPECT_DOUBLE_EQ(price, c.snaps ? high : pointer);
    if (c.kind == 4 && c.snaps) {
      ASSERT_TRUE(Line(0).Place());
      EXPECT_EQ(Line(0).P(0).y, Y(high)) << "the line lies on the high";
    }
  }
}

TEST_F(LineFixture, DraggingHandleZeroSwapsTheEndsAndTheBodyMovesTheWholeLine) {
  Make(1, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_EQ(Lines().size(), 1u);
  CTrendLine& line = Line(0);
  const double price2 = line.Price(1);
  Draw();
  const CChartPoint middle{(line.P(0).x + line.P(1).x) / 2, (line.P(0).y + line.P(1).y) / 2};
  Click(middle);
  ASSERT_EQ(view.GetSelectedObject(), &line);
  Draw();
  // Under 5 pixels from the press point nothing moves.
  view.OnLButtonDown(0, line.P(0));
  view.OnMouseMove(0, {line.P(0).x, line.P(0).y + 3});
  EXPECT_FALSE(line.IsDragging());
  view.OnMouseMove(0, {X(25), Y(130)});
  view.OnLButtonUp(0, {X(25), Y(130)});
  EXPECT_EQ(line.FirstBar(), 20) << "the fixed end became point 1";
  EXPECT_EQ(line.LastBar(), 25);
  EXPECT_DOUBLE_EQ(line.Price(0), price2);

  // By its body: the drag starts once the pointer leaves the line, and the
  // line then follows it three bars on.
  Draw();
  const CChartPoint body{(line.P(0).x + line.P(1).x) / 2, (line.P(0).y + line.P(1).y) / 2};
  view.OnLButtonDown(0, body);
  view.OnMouseMove(0, {body.x + 10, body.y});
  EXPECT_TRUE(line.IsDragging());
  view.OnMouseMove(0, {body.x + 10 + X(23) - X(20), body.y + 40});
  view.OnLButtonUp(0, {body.x + 10 + X(23) - X(20), body.y + 40});
  EXPECT_EQ(line.FirstBar(), 23);
  EXPECT_EQ(line.LastBar(), 28);
  EXPECT_EQ(line.FirstKey(), view.GetBarTime(23));
}

TEST_F(LineFixture, TrianglesSortTheirPointsAndPitchforksKeepTheClickOrder) {
  for (int kind : {7, 8}) {
    SCOPED_TRACE(kind);
    Lines().clear();
    ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyLines, kind));
    Click({X(30), Y(140)});
    Click({X(20), Y(100)});
    EXPECT_TRUE(Lines().empty()) << "two clicks make no figure yet";
    Click({X(10), Y(130)});
    ASSERT_EQ(Lines().size(), 1u);
    const CTrendLine& line = Line(0);
    EXPECT_EQ(line.FirstBar(), kind == 7 ? 10 : 30);
    EXPECT_EQ(line.MiddleBar(), 20);
    EXPECT_EQ(line.LastBar(), kind == 7 ? 30 : 10);
  }
}

// The pitchfork's three lines run parallel to the median, to the plot's
// right edge (left when the median points left), clamped at the top and
// bottom; a vertical median sends them to the bottom or the top.
TEST_F(LineFixture, PitchforkEndColumnsAndClamping) {
  const CChartRect plot{10, 20, 410, 320};
  struct Case {
    std::array<CChartPoint, 3> p;
    std::array<CChartPoint, 3> ends;
  };
  const std::vector<Case> cases = {
      // Median from (100, 200) to (200, 200): flat lines to the right edge.
      {{{{100, 200}, {200, 150}, {200, 249}}}, {{{410, 200}, {410, 150}, {410, 249}}}},
      // Median pointing left: to the left edge.
      {{{{300, 200}, {200, 150}, {200, 249}}}, {{{10, 200}, {10, 150}, {10, 249}}}},
      // Slope -1: the lines leave through the top, x from their equations.
      {{{{100, 200}, {150, 100}, {150, 200}}}, {{{280, 20}, {230, 20}, {330, 20}}}},
      // Vertical median, downwards: to the bottom.
      {{{{100, 100}, {90, 200}, {109, 200}}}, {{{100, 320}, {90, 320}, {109, 320}}}},
  };
  for (const Case& c : cases) {
    CTrendLine fork(&view);
    fork.SetKind(8);
    for (int i = 0; i < 3; ++i) fork.SetP(i, c.p[static_cast<size_t>(i)]);
    RecordingDC rec;
    fork.DrawPitchfork(rec, plot);
    ASSERT_EQ(rec.calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(rec.calls[i].points[0], c.p[i]);
      EXPECT_EQ(rec.calls[i].points[1], c.ends[i]) << "line " << i;
    }
  }
}

TEST_F(LineFixture, AToolHidesWhenAReloadNoLongerReachesItsTimeAndShowsWhenOneDoes) {
  Make(1, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_TRUE(view.ArmDrawingTool(kToolFamilyLines, 8));
  Click({X(12), Y(140)});
  Click({X(18), Y(100)});
  Click({X(19), Y(130)});
  ASSERT_EQ(Lines().size(), 2u);
  CTrendLine& line = Line(0);
  CTrendLine& fork = Line(1);
  const CTimeKey first = line.FirstKey();

  // The data now start at the fifteenth day.
  Load(toolstest::Bars(40, 15));
  view.ReanchorObjects();
  EXPECT_TRUE(line.IsHidden());
  EXPECT_TRUE(fork.IsHidden());
  EXPECT_EQ(view.HitTestTools({X(15), Y(120)}, nullptr), 0);

  // Five days earlier than at first: the tools come back five bars on.
  Load(toolstest::Bars(45, 0));
  view.ReanchorObjects();
  EXPECT_FALSE(line.IsHidden());
  EXPECT_EQ(line.FirstKey(), first);
  EXPECT_EQ(view.GetBarTime(line.FirstBar()), first);
  EXPECT_EQ(fork.FirstBar(), 12);
  EXPECT_EQ(fork.MiddleBar(), 18);
  EXPECT_EQ(fork.LastBar(), 19);
}

TEST_F(LineFixture, AStoredColourOutsideThePaletteIsRepairedAndWrittenBack) {
  AppSettings().m_drawingTools[kToolTrend].dwColor = 30;
  AppSettings().m_drawingTools[kToolRectangle].dwColor = 31;
  Make(1, {X(10), Y(140)}, {X(20), Y(100)});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Line(0).GetColorIndex(), 23);
  EXPECT_EQ(AppSettings().m_drawingTools[kToolTrend].dwColor, 23u);
  EXPECT_EQ(AppSettings().m_drawingTools[kToolRectangle].dwColor, 31u) << "left as it was";
}

TEST_F(LineFixture, DeletingTheSelectedToolAndDeleteAll) {
  Make(6, {X(10), Y(140)}, {X(20), Y(100)});
  Make(4, {X(10), Y(120)}, {X(10), Y(120)});
  ASSERT_EQ(Lines().size(), 2u);
  view.SetSelectedObject(Lines()[0].get());
  view.DeleteSelectedObject();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Line(0).GetKind(), 4);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  // "Delete all lines" (11001) takes the tools too.
  ASSERT_TRUE(view.IsChartCommandEnabled(11001));
  view.OnChartCommand(11001);
  EXPECT_FALSE(view.HasDrawingTools());
}

TEST_F(LineFixture, TheTipNamesTheKindWithItsTimesAndPrices) {
  CTrendLine line(&view);
  line.SetAnchor(0, 10, view.GetBarTime(10), 12.5);
  line.SetAnchor(1, 20, view.GetBarTime(20), 13);
  const std::string first = FormatBarTime(view.GetBarTime(10), view.GetBarPeriod().GetType(), false);
  const std::string last = FormatBarTime(view.GetBarTime(20), view.GetBarPeriod().GetType(), false);
  EXPECT_EQ(line.GetDescription(), "Trend Line(" + first + ", 12.5000- " + last + ", 13.0000)");
  line.SetKind(4);
  EXPECT_EQ(line.GetDescription(), "Horizontal Line(12.5000)");
  line.SetKind(3);
  EXPECT_EQ(line.GetDescription(), "Vertical Line(" + first + ")");
  line.SetKind(8);
  EXPECT_EQ(line.GetDescription(), "Andrew's Pitchfork");
}

// Removing a pane deletes its tools; the tools of the panes below move up
// with their panes, so none is drawn in another pane.
TEST_F(LineFixture, RemovingAPaneTakesItsToolsAndMovesTheLowerPanesToolsUp) {
  CChartToolArrays& tools = view.GetDrawingTools();
  auto place = [&](int16_t pane) {
    std::unique_ptr<CChartTool> tool = DrawingToolMaker().Make(view, kToolFamilyLines, 1, pane);
    CChartTool* raw = tool.get();
    tools.ListOf(kToolFamilyLines, pane).push_back(std::move(tool));
    return raw;
  };
  CChartTool* inTwo = place(2);
  CChartTool* inThree = place(3);
  CChartTool* inOne = place(1);
  view.SetSelectedObject(inTwo);
  view.RemovePane(2);
  EXPECT_EQ(view.GetSelectedObject(), nullptr) << "the selected tool went with its pane";
  ASSERT_EQ(tools.ListOf(kToolFamilyLines, 1).size(), 1u);
  EXPECT_EQ(tools.ListOf(kToolFamilyLines, 1)[0].get(), inOne);
  ASSERT_EQ(tools.ListOf(kToolFamilyLines, 2).size(), 1u);
  EXPECT_EQ(tools.ListOf(kToolFamilyLines, 2)[0].get(), inThree);
  EXPECT_EQ(inThree->GetChartIndex(), 2);
  EXPECT_TRUE(tools.ListOf(kToolFamilyLines, 3).empty());
}
}  // namespace CV_TEST_NS
