// The volume-family panes in the chart window, headless: a volume trend
// pane painted through the painter surface and grabbed to PNG.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>
#include <string>

#include "chart/chart_view.h"
#include "chart/chart_volume.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "shell/ui/view/view_registry.h"
#include "support/widget_test.h"

namespace {

const QRgb kHistUp = qRgb(0, 160, 0);
const QRgb kHistDown = qRgb(230, 0, 0);

// Bars that alternate up and down, with bar volumes.
std::unique_ptr<CPriceSeries> AlternatingBars(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbol("0005");
  series->SetSymbolFlags(1, 1, 0);
  CTimeKey day(2010, 1, 4, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const bool up = i % 2 == 0;
    const double open = up ? 100 : 101;
    const double close = up ? 101 : 100;
    const double volume = 1000 + (i * 37) % 900;
    series->AddBar(std::make_unique<CPriceBar>(day, open, close, 102.0, 99.0, 0.0, 0.0, volume, 0.0, 0.0));
    day.AddDay();
  }
  return series;
}

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST(ChartVolumeWnd, VolumeTrendPaneShowsUpAndDownBars) {
  const auto saved = AppSettings().m_chartHistogram;
  AppSettings().m_chartHistogram[kSchemeWhite] = {static_cast<uint32_t>(qRed(kHistUp) | (qGreen(kHistUp) << 8)),
                                                  static_cast<uint32_t>(qRed(kHistDown)), 1, 1};
  RegisterChartViewClass(CViewClassRegistry::Instance());
  std::string error;
  CCorvantiView* made = CViewClassRegistry::Instance().Create("CCorvantiViewChart", nullptr, &error);
  auto* raw = dynamic_cast<CChartViewWnd*>(made);
  ASSERT_NE(raw, nullptr) << error;
  std::unique_ptr<CChartViewWnd> wnd(raw);
  CCorvantiViewChart& chart = wnd->GetChart();
  chart.SetBarPeriod(CBarPeriod(kPeriodDaily));
  chart.SetSeries(0, AlternatingBars(80));
  chart.SetSeriesSymbol(0, "0005");
  chart.AddSeriesToTimeAxis(0);
  chart.AddPaneSeries(0, 0);
  chart.CreatePaneChart(0, kPaneLineBar);
  ASSERT_TRUE(RunVolumeChartTypeCommand(chart, 10819));
  chart.SetVisibleRange(0, 79);
  chart.SetBarsOnScreen(85);
  chart.m_horzGrid = 0;
  wnd->resize(800, 500);
  EXPECT_FALSE(testsupport::GrabToPng(*wnd, "chart_volume_trend").empty());
  const QImage& picture = wnd->GetPicture();
  ASSERT_FALSE(picture.isNull());
  const CChartRect pane = chart.GetPaneRect(1);
  ASSERT_FALSE(pane.IsEmpty());
  const QRect plot(pane.left, pane.top + 16, pane.Width() - chart.GetAxisWidth(1), pane.Height() - 16);
  // Both colours, in about equal amounts: every other bar fell.
  const int up = CountColour(picture, plot, kHistUp);
  const int down = CountColour(picture, plot, kHistDown);
  EXPECT_GT(up, 200);
  EXPECT_GT(down, 200);
  EXPECT_LT(up, 2 * down);
  EXPECT_LT(down, 2 * up);
  // Nothing of them in the price pane.
  const CChartRect price = chart.GetPaneRect(0);
  const QRect priceArea(price.left, price.top, price.Width(), price.Height());
  EXPECT_EQ(CountColour(picture, priceArea, kHistUp), 0);
  AppSettings().m_chartHistogram = saved;
}

}  // namespace
