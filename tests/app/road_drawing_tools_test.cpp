// The drawing tools on a loopback chart: armed from the drawing tool bar,
// placed and dragged with the mouse, and still on their bars after the
// chart loads again.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <climits>

#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "charttools/cv_line.h"
#include "charttools/fibonacci.h"
#include "charttools/trend_line.h"
#include "charttools/ui/fibo_property.h"
#include "charttools/ui/line_tool_pages.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "settings/app_settings.h"
#include "settings/ui/settings_sheet.h"
#include "shell/controls/ui/style_combos.h"

namespace CV_TEST_NS {

// Tests that place drawing tools on a loaded chart and check the resulting objects. A tool is
// armed by triggering its tool bar action, then mouse events are sent at pixels worked out from
// bar numbers and pane heights, and the tool is read from the chart's list for its family in pane
// 0. Arming has to come before the mouse events of each placement. The picture is brought up to
// date before a tool's pixel points are read, since selecting and dragging aim at them. Property
// sheets are modal and are answered from a timer started before the command that opens them.
class DrawingToolsRoadTest : public roadtest::ProgramTest {
 protected:
  CChartViewWnd* OpenLoadedChart() {
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    return NewSettledChartFromFileMenu(QStringLiteral("00005"));
  }

  // Points of pane 0 over the bars visible when made: `back` thirtieths of
  // them back from the last one, `part` of the pane's height down.
  struct PanePoints {
    // Bar numbers and the pane rectangle are copied here, so later points keep to the same bars
    // and heights; the chart itself is held by reference and must outlive this object.
    explicit PanePoints(const CCorvantiViewChart& c)
        : chart(c), last(c.GetLastVisibleBar()), span(last - c.GetFirstVisibleBar()), pane(c.GetPaneRect(0)) {}
    QPoint operator()(int32_t back, double part) const {
      // The product is taken before the integer division: with last = 99 and span = 50, back = 7
      // gives 350 / 30 = 11 and so bar 88. Tests that predict a bar repeat this expression, so the
      // rounding must stay the same in both places.
      return chartwnd::BarPoint(chart, last - back * span / 30, pane.top + static_cast<int32_t>(pane.Height() * part));
    }
    const CCorvantiViewChart& chart;
    int32_t last;
    int32_t span;
    CChartRect pane;
  };

  static CChartToolList& Lines(CCorvantiViewChart& chart) { return chart.GetDrawingTools().trendLines[0]; }
  static CChartToolList& Fibos(CCorvantiViewChart& chart) { return chart.GetDrawingTools().fibonacci[0]; }
  // A point on a retracement's 50% line, between its two points.
  static QPoint HalfLevel(const CFibonacci& f) {
    // `b` becomes the height of the right-hand point and `a` that of the left-hand one, whichever
    // was placed first. With the right at 100 and the left at 300 the row is 100 + 200 / 2 = 200.
    const bool firstRight = f.P(1).x < f.P(0).x;
    const int32_t b = firstRight ? f.P(0).y : f.P(1).y;
    const int32_t a = firstRight ? f.P(1).y : f.P(0).y;
    return {(f.P(0).x + f.P(1).x) / 2, b + (a - b) / 2};
  }

  // Retransmission (10660) from the tool bar; true once the chart has
  // loaded again.
  bool Retransmit(CChartViewWnd& wnd) {
    CCorvantiViewChart& chart = wnd.GetChart();
    // Arm merely triggers a tool bar button, so it serves for this command too. The series is
    // tested for null before its bars are counted, as it may be absent while the chart loads.
    return Arm(10660) && Until(
                             [&] {
                               wnd.EnsurePicture();
                               return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20 &&
                                      !chart.HasPendingRequests();
                             },
                             20000);
  }
  bool Arm(int command) {
    // A missing button gives false, so the calling test stops at its ASSERT instead of sending
    // mouse events with no tool armed.
    QAction* button = ToolBarButton(command);
    if (!button) return false;
    button->trigger();
    return true;
  }
};

TEST_F(DrawingToolsRoadTest, ATrendLineFromTheDrawingBarIsDraggedAndStaysOnItsBarsAfterRetransmission) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int32_t last = chart.GetLastVisibleBar();
  // The line starts ten bars before the last one, so that bar must be among the visible ones for
  // the mouse to reach it.
  ASSERT_GE(last - chart.GetFirstVisibleBar(), 11);
  const CChartRect pane = chart.GetPaneRect(0);
  ASSERT_TRUE(Arm(10979));
  chartwnd::MouseDrag(*wnd, chartwnd::BarPoint(chart, last - 10, pane.top + 40),
                      chartwnd::BarPoint(chart, last - 5, pane.top + 90));
  ASSERT_EQ(Lines(chart).size(), 1u);
  // A cast to a reference throws on a wrong type, which fails the test. The reference is used
  // again after the reload, so the chart has to keep this same object.
  auto& line = dynamic_cast<CTrendLine&>(*Lines(chart)[0]);
  EXPECT_EQ(line.FirstBar(), last - 10);
  EXPECT_EQ(line.LastBar(), last - 5);

  // Selected by a click on its body, then dragged by it: it leaves the
  // line diagonally, then moves two bars on.
  wnd->EnsurePicture();
  // The midpoint lies on the line's body, well away from its two end points, so the whole line is
  // taken hold of and not one end.
  const QPoint body((line.P(0).x + line.P(1).x) / 2, (line.P(0).y + line.P(1).y) / 2);
  chartwnd::MouseClick(*wnd, body);
  ASSERT_EQ(chart.GetSelectedObject(), &line);
  wnd->EnsurePicture();
  const QPoint away = body + QPoint(12, 12);
  // The two-bar distance is added to `away` and not to the press point: the first 12 pixels just
  // get the drag going and are not part of the expected shift. With bars 8 pixels apart, the mouse
  // goes 12 and then 16 pixels to the right.
  const QPoint to =
      away + QPoint(chartwnd::BarPoint(chart, last - 8, 0).x() - chartwnd::BarPoint(chart, last - 10, 0).x(), 20);
  // Keeps the end of the drag at least 40 pixels clear of the pane's right edge.
  ASSERT_LT(to.x(), pane.right - 40);
  chartwnd::MousePress(*wnd, body);
  chartwnd::MouseMove(*wnd, away, Qt::LeftButton);
  // The drag has to be under way after the first move, before the move that carries the line to
  // its new bars.
  ASSERT_TRUE(line.IsDragging());
  chartwnd::MouseMove(*wnd, to, Qt::LeftButton);
  chartwnd::MouseRelease(*wnd, to);
  EXPECT_EQ(line.FirstBar(), last - 8);
  EXPECT_EQ(line.LastBar(), last - 3);
  // The times are noted because bar numbers may differ after a reload; the checks below turn the
  // new bar numbers back into times and compare those.
  const CTimeKey first = line.FirstKey();
  const CTimeKey second = line.LastKey();
  EXPECT_EQ(first, chart.GetBarTime(last - 8));
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_trend_line");

  // Retransmission loads the chart again: the line keeps its times.
  ASSERT_TRUE(Retransmit(*wnd));
  EXPECT_FALSE(line.IsHidden());
  EXPECT_EQ(chart.GetBarTime(line.FirstBar()), first);
  EXPECT_EQ(chart.GetBarTime(line.LastBar()), second);
}

TEST_F(DrawingToolsRoadTest, EveryLineToolOfTheDrawingBarIsPlaced) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // Made once, before anything is drawn, so that the eight tools share one layout and their points
  // can be spread over the pane.
  const PanePoints at(chart);
  ASSERT_TRUE(Arm(10979));
  chartwnd::MouseDrag(*wnd, at(28, 0.2), at(20, 0.35));
  // The trend line above has to be there first, as this tool takes its direction from it.
  ASSERT_TRUE(Arm(10980));  // parallel to it, centred lower
  chartwnd::MouseDrag(*wnd, at(24, 0.55), at(24, 0.6));
  ASSERT_TRUE(Arm(10981));
  // A drag that ends where it began: this tool and the next are placed by a single point.
  chartwnd::MouseDrag(*wnd, at(16, 0.5), at(16, 0.5));
  ASSERT_TRUE(Arm(10982));
  chartwnd::MouseDrag(*wnd, at(10, 0.15), at(10, 0.15));
  ASSERT_TRUE(Arm(10983));
  chartwnd::MouseDrag(*wnd, at(14, 0.25), at(8, 0.45));
  ASSERT_TRUE(Arm(10984));
  chartwnd::MouseDrag(*wnd, at(7, 0.5), at(2, 0.7));
  ASSERT_TRUE(Arm(10985));
  // Takes three separate clicks, one for each point, as does the tool after it.
  for (auto [back, part] : {std::pair{26, 0.7}, std::pair{22, 0.85}, std::pair{18, 0.75}})
    chartwnd::MouseClick(*wnd, at(back, part));
  ASSERT_TRUE(Arm(10986));
  for (auto [back, part] : {std::pair{14, 0.8}, std::pair{10, 0.6}, std::pair{9, 0.9}})
    chartwnd::MouseClick(*wnd, at(back, part));
  ASSERT_EQ(Lines(chart).size(), 8u);
  // The list keeps the order of placement, and the commands were given in rising order, so kind =
  // command - 10978: 10979 is kind 1 at index 0 and 10986 is kind 8 at index 7.
  for (int kind = 1; kind <= 8; ++kind) EXPECT_EQ(Lines(chart)[static_cast<size_t>(kind - 1)]->GetKind(), kind);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_line_tools");
}

TEST_F(DrawingToolsRoadTest, TheGannToolsAndTheRaffChannelArePlacedFromTheDrawingBar) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const PanePoints at(chart);
  // Placed out of order on purpose of the check below: kind = command - 10992, so 10996, 10993 and
  // 10994 must be listed as kinds 4, 1 and 2, by placement and not by number.
  ASSERT_TRUE(Arm(10996));
  chartwnd::MouseDrag(*wnd, at(25, 0.5), at(5, 0.5));
  ASSERT_TRUE(Arm(10993));
  chartwnd::MouseClick(*wnd, at(28, 0.8));
  ASSERT_TRUE(Arm(10994));
  chartwnd::MouseClick(*wnd, at(20, 0.9));
  // A reference to the chart's own list, so the tool added further down shows in its size without
  // fetching it again.
  CChartToolList& tools = chart.GetDrawingTools().cvLines[0];
  ASSERT_EQ(tools.size(), 3u);
  EXPECT_EQ(tools[0]->GetKind(), 4);
  EXPECT_EQ(tools[1]->GetKind(), 1);
  EXPECT_EQ(tools[2]->GetKind(), 2);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_gann_raff");
  ASSERT_TRUE(Arm(10995));
  chartwnd::MouseClick(*wnd, at(15, 0.3));
  ASSERT_EQ(tools.size(), 4u);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_gann_grid");
}

TEST_F(DrawingToolsRoadTest, EachFibonacciKindIsPlacedFromTheDrawingBarAndARetracementIsDraggedAndReloaded) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const PanePoints at(chart);
  const int32_t last = at.last;
  for (int kind = 1; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    // Clears the tool of the round before, so the list holds exactly one and index 0 is the tool
    // just placed.
    chart.DeleteAllTools();
    // Kinds 1 to 6 answer to commands 10987 to 10992.
    ASSERT_TRUE(Arm(10986 + kind));
    EXPECT_EQ(chart.GetDrawingTools().armedFamily, kToolFamilyFibonacci);
    if (kind == 3) {
      chartwnd::MouseClick(*wnd, at(24, 0.5));
    } else {
      chartwnd::MouseDrag(*wnd, at(22, 0.75), at(12, 0.45));
      // The projection's third point is a second press and drag.
      if (kind == 2) chartwnd::MouseDrag(*wnd, at(12, 0.45), at(8, 0.6));
    }
    ASSERT_EQ(Fibos(chart).size(), 1u);
    auto& f = dynamic_cast<CFibonacci&>(*Fibos(chart)[0]);
    EXPECT_EQ(f.GetKind(), kind);
    // Repeats the integer arithmetic of PanePoints. With last = 99 and span = 60, a click at 24
    // thirtieths gives bar 99 - 48 = 51, and a drag from 22 gives 99 - 44 = 55.
    EXPECT_EQ(f.Bar(0), kind == 3 ? last - 24 * at.span / 30 : last - 22 * at.span / 30);
    if (kind == 2) {
      EXPECT_EQ(f.Bar(2), last - 8 * at.span / 30);
    }
    wnd->EnsurePicture();
    EXPECT_FALSE(f.IsHidden());
    testsupport::GrabToPng(Frame(), "road_chart_fibonacci_kind" + std::to_string(kind));
  }

  // A retracement selected on its 50% line and dragged by it two bars on
  // and 30 pixels down.
  chart.DeleteAllTools();
  ASSERT_TRUE(Arm(10987));
  chartwnd::MouseDrag(*wnd, at(22, 0.75), at(12, 0.35));
  ASSERT_EQ(Fibos(chart).size(), 1u);
  auto& f = dynamic_cast<CFibonacci&>(*Fibos(chart)[0]);
  const int32_t bar1 = f.Bar(0);
  const int32_t bar2 = f.Bar(1);
  // HalfLevel works from the tool's pixel points, so the picture has to be current before it is
  // asked.
  wnd->EnsurePicture();
  const QPoint on = HalfLevel(f);
  chartwnd::MouseClick(*wnd, on);
  ASSERT_EQ(chart.GetSelectedObject(), &f);
  wnd->EnsurePicture();
  // The width of two bars in pixels, measured on the chart because it depends on the bar spacing.
  const int32_t step = chartwnd::BarPoint(chart, bar1 + 2, 0).x() - chartwnd::BarPoint(chart, bar1, 0).x();
  chartwnd::MousePress(*wnd, on);
  // The first move goes straight down, so the drag starts without any sideways shift and the next
  // move accounts for exactly two bars.
  chartwnd::MouseMove(*wnd, on + QPoint(0, 10), Qt::LeftButton);
  ASSERT_TRUE(f.IsDragging());
  chartwnd::MouseMove(*wnd, on + QPoint(step, 30), Qt::LeftButton);
  chartwnd::MouseRelease(*wnd, on + QPoint(step, 30));
  EXPECT_EQ(f.Bar(0), bar1 + 2);
  EXPECT_EQ(f.Bar(1), bar2 + 2);
  const CTimeKey first = f.Key(0);
  const CTimeKey second = f.Key(1);
  EXPECT_EQ(first, chart.GetBarTime(bar1 + 2));
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_fibonacci_dragged");

  // Retransmission loads the chart again: the tool keeps its times.
  ASSERT_TRUE(Retransmit(*wnd));
  EXPECT_FALSE(f.IsHidden());
  EXPECT_EQ(chart.GetBarTime(f.Bar(0)), first);
  EXPECT_EQ(chart.GetBarTime(f.Bar(1)), second);
}

TEST_F(DrawingToolsRoadTest, TheFibonacciParameterCommandOpensTheLevelsPageAndOkChangesTheLevelsDrawn) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const PanePoints at(chart);
  ASSERT_TRUE(Arm(10987));
  chartwnd::MouseDrag(*wnd, at(22, 0.8), at(12, 0.5));
  ASSERT_EQ(Fibos(chart).size(), 1u);
  auto& f = dynamic_cast<CFibonacci&>(*Fibos(chart)[0]);
  wnd->EnsurePicture();
  chartwnd::MouseClick(*wnd, HalfLevel(f));
  ASSERT_EQ(chart.GetSelectedObject(), &f);

  // The page: 61.8% becomes 70%, then OK.
  int sheets = 0;
  QTimer answer;
  // The command below does not return until its sheet is closed, so the answer runs from this
  // timer inside the sheet's event loop.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
    // Goes by the object name, so another modal window is left alone and not counted.
    if (!sheet || sheet->objectName() != QStringLiteral("FiboPropertySheet")) return;
    ++sheets;
    auto* page = qobject_cast<CFiboProperty*>(sheet->Page(0));
    if (page) {
      page->Edit(4)->setText(QStringLiteral("70"));
      testsupport::GrabToPng(*sheet, "road_fibonacci_levels_sheet");
    }
    // Pressed even if the page was not the expected one, so the command can return and the checks
    // below report the failure.
    sheet->Ok();
  });
  answer.start(20);
  // Dispatched as the window routes the tool menu's "&Parameter".
  EXPECT_TRUE(wnd->OnViewCommand(15200));
  answer.stop();
  EXPECT_EQ(sheets, 1);
  // The page takes per cent and the tool stores a ratio: 70 becomes 0.7 at the same index.
  EXPECT_DOUBLE_EQ(f.GetLevels()[4], 0.7);
  EXPECT_DOUBLE_EQ(AppSettings().m_dRetracementRatios[4], 0.7) << "the default of new retracements";
  // The 70% line is drawn where 70% of the way lies.
  wnd->EnsurePicture();
  const bool firstRight = f.P(1).x < f.P(0).x;
  const int32_t b = firstRight ? f.P(0).y : f.P(1).y;
  const int32_t a = firstRight ? f.P(1).y : f.P(0).y;
  // Counted from the right-hand point towards the left-hand one: with b = 100 and a = 300 the line
  // lies at row 100 + 140 = 240.
  const int32_t row = b + static_cast<int32_t>((a - b) * 0.7);
  EXPECT_TRUE(f.HitTestRegion({(f.P(0).x + f.P(1).x) / 2, row}));
  // Levels 0 and 5 are the two ends here: with prices of 80 and 90 the changed level must be at
  // 87.
  EXPECT_DOUBLE_EQ(f.GetLevelPrices()[4],
                   f.GetLevelPrices()[0] + (f.GetLevelPrices()[5] - f.GetLevelPrices()[0]) * 0.7);
  testsupport::GrabToPng(Frame(), "road_chart_fibonacci_levels_changed");

  // Extend right and adjust coordinate toggle on the selected tool.
  EXPECT_TRUE(f.GetExtendRight());
  EXPECT_TRUE(wnd->OnViewCommand(33425));
  EXPECT_FALSE(f.GetExtendRight());
  // The menu's check mark has to follow the selected tool, so it is tested along with the tool's
  // own state.
  EXPECT_FALSE(chart.IsChartCommandChecked(33425));
  // Takes the present state as its starting point, so the test holds whichever way the setting
  // stands by default.
  const bool adjust = f.GetAdjustCoordinate();
  EXPECT_TRUE(wnd->OnViewCommand(33485));
  EXPECT_NE(f.GetAdjustCoordinate(), adjust);
  EXPECT_EQ(chart.IsChartCommandChecked(33485), !adjust);
}

// The selected tool's commands as the chart window routes them: "&Color"
// (33365) on a trend line, "Property..." (33504) on a Gann fan, each sheet
// answered here, and "&Extend Right" (33425) toggled.
TEST_F(DrawingToolsRoadTest, TheSelectedToolsSheetsChangeItOnTheChartAndExtendRightToggles) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const PanePoints at(chart);
  ASSERT_TRUE(Arm(10979));
  chartwnd::MouseDrag(*wnd, at(25, 0.3), at(15, 0.6));
  ASSERT_EQ(Lines(chart).size(), 1u);
  auto& line = dynamic_cast<CTrendLine&>(*Lines(chart)[0]);
  wnd->EnsurePicture();
  chartwnd::MouseClick(*wnd, QPoint((line.P(0).x + line.P(1).x) / 2, (line.P(0).y + line.P(1).y) / 2));
  ASSERT_EQ(chart.GetSelectedObject(), &line);

  // Runs on over both sheets of this test: 1 after the line's sheet, 2 after the fan's. Any higher
  // count would mean that a sheet came up again.
  int sheets = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
    if (!sheet) return;
    ++sheets;
    if (sheet->objectName() == QStringLiteral("LineColorSheet")) {
      auto* colour = qobject_cast<CPropColorLine*>(sheet->Page(0));
      auto* values = qobject_cast<CLineParameters*>(sheet->Page(1));
      if (colour && values) {
        EXPECT_FALSE(colour->FillCheck()->isVisible());
        colour->ColorBox()->setCurrentIndex(2);
        // The width is the box's index plus one: index 3 gives the line width 4 below, and index 2
        // gives the fan width 3. The colour index is taken over as it is.
        colour->WidthBox()->setCurrentIndex(3);
        sheet->Tabs()->setCurrentIndex(1);
        values->ExtendCheck()->setChecked(true);
        testsupport::GrabToPng(*sheet, "road_line_colour_sheet");
      }
    } else if (sheet->objectName() == QStringLiteral("LinePropertySheet")) {
      auto* gann = qobject_cast<CLineGannParameter*>(sheet->Page(0));
      auto* colour = qobject_cast<CPropColorLine*>(sheet->Page(1));
      if (gann && colour) {
        // The number entered becomes the fan's box and also the distance in bars between its two
        // points, so both are checked below.
        gann->RunEdit()->setText(QStringLiteral("6"));
        sheet->Tabs()->setCurrentIndex(1);
        colour->WidthBox()->setCurrentIndex(2);
        testsupport::GrabToPng(*sheet, "road_gann_property_sheet");
      }
    }
    sheet->Ok();
  });
  answer.start(20);
  EXPECT_TRUE(wnd->OnCommand(33365));
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(line.GetColorIndex(), 2);
  EXPECT_EQ(line.GetWidth(), 4);
  EXPECT_TRUE(line.GetExtendRight());
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_trend_line_restyled");
  EXPECT_TRUE(chart.IsChartCommandChecked(33425));
  // The sheet has just switched the extension on, so one toggle must switch it off again, on the
  // tool and in the menu.
  EXPECT_TRUE(wnd->OnCommand(33425));
  EXPECT_FALSE(line.GetExtendRight());
  EXPECT_FALSE(chart.IsChartCommandChecked(33425));

  ASSERT_TRUE(Arm(10994));
  chartwnd::MouseClick(*wnd, at(20, 0.8));
  CChartToolList& tools = chart.GetDrawingTools().cvLines[0];
  ASSERT_EQ(tools.size(), 1u);
  auto& fan = dynamic_cast<CGannLine&>(*tools[0]);
  wnd->EnsurePicture();
  const CChartPoint anchor = fan.P(0);
  // Aims 2 pixels right of and 1 above the fan's anchor, read after drawing, so the click falls on
  // the tool close to where its lines meet.
  chartwnd::MouseClick(*wnd, QPoint(anchor.x + 2, anchor.y - 1));
  ASSERT_EQ(chart.GetSelectedObject(), &fan);
  EXPECT_TRUE(wnd->OnCommand(33504));
  answer.stop();
  EXPECT_EQ(sheets, 2);
  EXPECT_EQ(fan.GetBox(), 6);
  EXPECT_EQ(fan.Bar(1), fan.Bar(0) + 6);
  EXPECT_EQ(fan.GetWidth(), 3);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_gann_fan_reboxed");
}

}  // namespace CV_TEST_NS
