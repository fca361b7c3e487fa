// Point-and-figure and renko panes in the chart window, headless: the
// columns and bricks painted through the painter surface (grabbed to PNG
// for a look).
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>
#include <string>

#include "chart/chart_pnf.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "shell/ui/view/view_registry.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using chartwnd::CountColour;
using chartwnd::MakeChartWindow;
using chartwnd::ShowDailySeries;
using chartwnd::ToQRgb;

// `count` daily bars swinging between about 80 and 120.
std::unique_ptr<CPriceSeries> Swings(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbol("0005");
  CTimeKey day(2010, 1, 4, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const int phase = i % 40;
    // A triangle wave of 40 bars with a small ripple. Bar 10 has phase 10 and i % 3 = 1, giving 80
    // + 20 + 0.3 = 100.3; bar 21 is on the way down, giving 80 + 19 * 2 + 0 = 118. The highest
    // close is 120.6, at bar 20.
    const double close = 80 + (phase < 20 ? phase : 40 - phase) * 2.0 + (i % 3) * 0.3;
    // Open equals close and the range is half a point either way, so the direction comes from one
    // bar to the next and not from within a bar.
    series->AddBar(std::make_unique<CPriceBar>(day, close, close, close + 0.5, close - 0.5, 0.0, 0.0, 0.0, 0.0, 0.0));
    day.AddDay();
  }
  return series;
}

TEST(ChartViewWndMoves, PointFigureAndRenkoPanesPaintTheirMarks) {
  auto wnd = MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  ShowDailySeries(chart, Swings(200));
  chart.Settings().horzGrid = 0;
  // Each leg of the wave covers about 40 points, or 20 boxes of 2, far beyond a reversal of 3. 200
  // bars hold five waves with ten legs, so more than five columns must come out.
  chart.SetPaneBoxSize(0, 2);
  chart.SetPaneReversal(0, 3);
  chart.CreatePaneChart(0, kPanePointFigure);
  // The cast gives null if the pane was made with another kind of element, which ends the test
  // before the pointer is used.
  auto* figure = dynamic_cast<CChartPointFigure*>(chart.GetPaneChart(0));
  ASSERT_NE(figure, nullptr);
  ASSERT_GT(figure->GetColumnCount(), 5);
  wnd->resize(900, 560);
  // The grab paints the window, so the display state, picture and plot rectangle are read after
  // it.
  EXPECT_FALSE(testsupport::GrabToPng(*wnd, "chart_view_point_figure").empty());
  EXPECT_FALSE(figure->CannotDisplay());
  const QImage& picture = wnd->GetPicture();
  ASSERT_FALSE(picture.isNull());
  const CChartRect plot = figure->GetPlotRect();
  // A floor of 100 pixels shows that marks of this colour were painted, without tying the test to
  // their exact shape.
  EXPECT_GT(CountColour(picture, plot, ToQRgb(figure->GetSeriesUpColour(0))), 100);
  EXPECT_GT(CountColour(picture, plot, ToQRgb(figure->GetSeriesDownColour(0))), 100);

  chart.SetBrickSize(2);
  // Pane 0 now holds another element, so the figure pointer is not used from here on.
  chart.CreatePaneChart(0, kPaneRenko);
  auto* renko = dynamic_cast<CChartRenco*>(chart.GetPaneChart(0));
  ASSERT_NE(renko, nullptr);
  // One leg of 40 points is about 20 bricks of 2, so the first swing alone passes this floor.
  ASSERT_GT(renko->GetBrickCount(), 10);
  // Positions across the chart now count bricks instead of columns, so the limit of the visible
  // range is reset before the redraw.
  chart.ResetVisibleLimit();
  chart.Redraw(1);
  EXPECT_FALSE(testsupport::GrabToPng(*wnd, "chart_view_renko").empty());
  const QImage& bricks = wnd->GetPicture();
  const CChartRect area = renko->GetPlotRect();
  EXPECT_GT(CountColour(bricks, area, ToQRgb(renko->GetUpColour())), 100);
  EXPECT_GT(CountColour(bricks, area, ToQRgb(renko->GetDownColour())), 100);
  // The view must take its position count from the bricks, not from the 200 bars of the series.
  EXPECT_EQ(chart.GetPositionCount(), renko->GetBrickCount());
}

}  // namespace CV_TEST_NS
