// The volume-family panes in the chart window, headless: a volume trend
// pane painted through the painter surface and grabbed to PNG.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>
#include <string>

#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_volume.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "shell/ui/view/view_registry.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using chartwnd::CountColour;

// Pure colours chosen by the test, so that counting exact pixel matches finds the histogram bars.
const QRgb kHistUp = qRgb(0, 160, 0);
const QRgb kHistDown = qRgb(230, 0, 0);

// Bars that alternate up and down, with bar volumes.
std::unique_ptr<CPriceSeries> AlternatingBars(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbol("0005");
  // Volume and turnover are present, open interest is not; the trend pane draws a series that
  // carries the volume flag.
  series->SetSymbolFlags(1, 1, 0);
  CTimeKey day(2010, 1, 4, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const bool up = i % 2 == 0;
    // Up bars go from 100 to 101 and down bars back again, all with the same high and low, so
    // direction is the one price difference.
    const double open = up ? 100 : 101;
    const double close = up ? 101 : 100;
    // Stays between 1000 and 1899: bar 25 gives 1000 + 925 % 900 = 1025. No bar is too short to be
    // seen. It is passed as the bar's own volume, with the running total left at zero.
    const double volume = 1000 + (i * 37) % 900;
    series->AddBar(std::make_unique<CPriceBar>(day, open, close, 102.0, 99.0, 0.0, 0.0, volume, 0.0, 0.0));
    day.AddDay();
  }
  return series;
}

TEST(ChartVolumeWnd, VolumeTrendPaneShowsUpAndDownBars) {
  // The histogram style is shared by the whole process, so a copy is kept and put back at the end.
  const auto saved = AppSettings().m_chartHistogram;
  // Red sits in the low byte and green in the next, so the up colour is 160 << 8 = 40960 and the
  // down colour, pure red, is 230. The two ones switch on the fill for both directions, which
  // makes solid bars to count.
  AppSettings().m_chartHistogram[kSchemeWhite] = {static_cast<uint32_t>(qRed(kHistUp) | (qGreen(kHistUp) << 8)),
                                                  static_cast<uint32_t>(qRed(kHistDown)), 1, 1};
  auto wnd = chartwnd::MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  chartwnd::ShowDailySeries(chart, AlternatingBars(80));
  chart.CreatePaneChart(0, kPaneLineBar);
  // The price pane exists already, so the command puts the volume trend into pane 1, where it is
  // measured below.
  ASSERT_TRUE(RunVolumeChartTypeCommand(chart, 10819));
  chart.SetVisibleRange(0, 79);
  chart.Scroller().SetBarsOnScreen(85);
  chart.Settings().horzGrid = 0;
  wnd->resize(800, 500);
  EXPECT_FALSE(testsupport::GrabToPng(*wnd, "chart_volume_trend").empty());
  const QImage& picture = wnd->GetPicture();
  ASSERT_FALSE(picture.isNull());
  const CChartRect pane = chart.GetPaneRect(1);
  ASSERT_FALSE(pane.IsEmpty());
  // Leaves out the top 16 pixels and the value axis on the right, so that bars alone are counted.
  const QRect plot(pane.left, pane.top + 16, pane.Width() - chart.GetAxisWidth(1), pane.Height() - 16);
  // Both colours, in about equal amounts: every other bar fell.
  const int up = CountColour(picture, plot, kHistUp);
  const int down = CountColour(picture, plot, kHistDown);
  EXPECT_GT(up, 200);
  EXPECT_GT(down, 200);
  // Neither colour may reach twice the other: 3000 against 2000 passes, 3000 against 1400 fails.
  EXPECT_LT(up, 2 * down);
  EXPECT_LT(down, 2 * up);
  // Nothing of them in the price pane.
  const CChartRect price = chart.GetPaneRect(0);
  const QRect priceArea(price.left, price.top, price.Width(), price.Height());
  EXPECT_EQ(CountColour(picture, priceArea, kHistUp), 0);
  AppSettings().m_chartHistogram = saved;
}

}  // namespace CV_TEST_NS
