// The chart page and the mouse, headless: a zoom rectangle dragged with
// the mouse, a pane border dragged, marks placed and dragged, and the value
// cursor switched by a double click. Each grabs what it shows.
#include <gtest/gtest.h>

#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using chartwnd::BarPoint;
using chartwnd::MakeChartWindow;
using chartwnd::MouseClick;
using chartwnd::MouseDoubleClick;
using chartwnd::MouseMove;
using chartwnd::MousePress;
using chartwnd::MouseRelease;
using chartwnd::ShowDailySeries;
using chartwnd::VaryingVolume;
using chartwnd::WanderingBars;

// Prices and volume of 120 bars, all on screen.
std::unique_ptr<CChartViewWnd> LoadedWindow() {
  // The tests read pane rectangles and bar positions as soon as this returns, so the window is
  // sized, shown and painted here first.
  auto wnd = MakeChartWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  ShowDailySeries(chart, WanderingBars(120, VaryingVolume));
  chart.CreatePaneChart(0, kPaneCandle);
  chart.AddPaneSeries(1, 0);
  chart.CreatePaneChart(1, kPaneVolumeBars);
  chart.SetVisibleRange(0, 119);
  // 125 places for 120 bars leave five empty ones beside the newest bar.
  chart.Scroller().SetBarsOnScreen(125);
  wnd->resize(800, 500);
  wnd->show();
  wnd->EnsurePicture();
  return wnd;
}

// The drag runs from right to left, from bar 90 back to bar 60, to show that the range comes out
// in ascending order whichever corner was pressed first.
TEST(ChartMouse, AZoomRectangleDraggedWithTheMouseShowsItsBars) {
  auto wnd = LoadedWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  // The command comes before the press, because the drag that follows it is the one expected to
  // open the zoom box.
  ASSERT_TRUE(wnd->OnViewCommand(10969));
  const int32_t y = chart.GetPaneRect(0).top + 40;
  MousePress(*wnd, BarPoint(chart, 90, y));
  MouseMove(*wnd, BarPoint(chart, 60, y + 100));
  // Checked while the button is still down; the release then turns the box into the visible range.
  EXPECT_TRUE(chart.Interaction().dragOverlay.zoomBox);
  testsupport::GrabToPng(*wnd, "chart_mouse_zoom_rectangle");
  MouseRelease(*wnd, BarPoint(chart, 60, y + 100));
  EXPECT_EQ(chart.GetFirstVisibleBar(), 60);
  EXPECT_EQ(chart.GetLastVisibleBar(), 90);
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_mouse_zoomed");
}

TEST(ChartMouse, ThePaneBorderFollowsTheMouseAndStaysInsideItsPanes) {
  auto wnd = LoadedWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  const auto border = chart.GetPaneBorder(0);
  // The height before the drag is the base against which the move is measured at the end.
  const int32_t price = chart.GetPaneRect(0).Height();
  const QPoint on(border.first - 100, border.second);
  // The border must report the hover before it is pressed, so the mouse moves onto it first, 100
  // pixels left of the point the chart gives.
  MouseMove(*wnd, on);
  ASSERT_TRUE(chart.Interaction().border.hover);
  EXPECT_EQ(wnd->cursor().shape(), Qt::SizeVerCursor);
  MousePress(*wnd, on);
  // Far below the volume pane: held 30 pixels above its bottom.
  const QPoint far(on.x(), chart.GetPaneRect(1).bottom + 200);
  MouseMove(*wnd, far);
  // With bottom as the row just past the pane, its last row is bottom - 1, and 30 pixels above
  // that is bottom - 31.
  EXPECT_EQ(chart.Interaction().dragOverlay.borderY, chart.GetPaneRect(1).bottom - 31);
  testsupport::GrabToPng(*wnd, "chart_mouse_border_drag");
  // Copied before the release, because the drop changes the pane's rectangle.
  const CChartRect volume = chart.GetPaneRect(1);
  MouseRelease(*wnd, far);
  // What the price pane gains the volume pane loses. A border gripped at 300 over a volume pane
  // ending at 480 stops at 449: the upper pane grows by 149 and the lower one shrinks by 149.
  const int32_t moved = volume.bottom - 31 - on.y();
  EXPECT_EQ(chart.GetPaneRect(0).Height(), price + moved);
  EXPECT_EQ(chart.GetPaneRect(1).Height(), volume.Height() - moved);
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_mouse_border_dropped");
}

TEST(ChartMouse, MarksArePlacedAndDraggedAndTheValueCursorFollowsADoubleClick) {
  auto wnd = LoadedWindow();
  CCorvantiViewChart& chart = wnd->GetChart();
  const int32_t y = chart.GetPaneRect(0).top + 120;
  // Each mark gets its own command and click, and the list keeps them in the order placed, so
  // index 0 is the mark at bar 30.
  ASSERT_TRUE(wnd->OnViewCommand(33879));
  MouseClick(*wnd, BarPoint(chart, 30, y));
  ASSERT_TRUE(wnd->OnViewCommand(33880));
  MouseClick(*wnd, BarPoint(chart, 50, y));
  ASSERT_EQ(chart.GetMarks().size(), 2u);
  EXPECT_EQ(chart.GetMarks()[0].kind, 1);
  EXPECT_EQ(chart.GetMarks()[1].kind, 2);
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_mouse_marks");

  // The up mark dragged by its tail to bar 40.
  const QPoint grip = BarPoint(chart, 30, y + 8);
  MousePress(*wnd, grip);
  // The move stays at the height of the grip, so the bar alone should change.
  MouseMove(*wnd, BarPoint(chart, 40, y + 8));
  MouseRelease(*wnd, BarPoint(chart, 40, y + 8));
  EXPECT_EQ(chart.GetMarks()[0].bar, 40);

  // A double click where nothing lies (the time labels): the cross-hair.
  const QPoint empty = BarPoint(chart, 100, chart.GetTimeAxisRect().top + 4);
  MouseDoubleClick(*wnd, empty);
  ASSERT_TRUE(chart.Interaction().valueCursor.on);
  MouseMove(*wnd, BarPoint(chart, 80, y));
  // The visible range starts at bar 0, and the cursor reports the index of the bar under the
  // mouse.
  EXPECT_EQ(chart.Interaction().valueCursor.position, 80);
  wnd->EnsurePicture();
  testsupport::GrabToPng(*wnd, "chart_mouse_value_cursor");
}

}  // namespace CV_TEST_NS
