// A chart zoomed out so far that many bars share a pixel column draws each
// column as what it shows instead of every bar. The picture must be the
// one every bar drawn by itself gives: both roads are painted into images
// and compared pixel by pixel, for every chart type at several zooms.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "chart/chart_price.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_painter_dc.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"

namespace CV_TEST_NS {

// Minute bars wandering with jumps: now and then a bar opens far from the
// last close, so the bars of one column need not touch, and a run of bars
// sits still (one pixel high).
std::unique_ptr<CPriceSeries> JumpyBars(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriod1Minute));
  CTimeKey t(2020, 1, 2, 9, 30, 0);
  uint32_t seed = 99;
  double close = 100;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int r = static_cast<int>(seed >> 16 & 0x7FFF);
    double open = close;
    if (r % 37 == 0) open += (r % 2 ? 6 : -6);  // a gap
    close = open + (r % 21 - 10) * 0.15;
    if (i % 500 >= 480) close = open;  // a quiet run
    close = std::clamp(close, 20.0, 180.0);
    const double spread = (r % 5) * 0.1;
    series->AddBar(std::make_unique<CPriceBar>(t, open, close, std::max(open, close) + spread,
                                               std::min(open, close) - spread, 0.0, 0.0, 100.0 + r % 900, 0.0, 0.0));
    t.AddSeconds(60);
  }
  return series;
}

struct Picture {
  QImage image;
  int32_t plotWidth = 0;
};

// The whole chart picture of `bars` bars in a pane of the kind, every bar
// visible, with the columns merged or every bar drawn.
Picture Paint(int16_t kind, int bars, bool merge, int width) {
  CCorvantiViewChart chart;
  chart.SetBarPeriod(CBarPeriod(kPeriod1Minute));
  chart.SetSeries(0, JumpyBars(bars));
  chart.AddSeriesToTimeAxis(0);
  chart.AddPaneSeries(0, 0);
  chart.CreatePaneChart(0, kind);
  chart.AddPaneSeries(1, 0);
  chart.CreatePaneChart(1, kPaneVolumeBars);
  chart.SetVisibleRange(0, bars - 1);
  chart.SetRightMargin(0);
  chart.SetBarsOnScreen(kChartAllBars);
  for (int pane = 0; pane < 2; ++pane)
    if (auto* element = dynamic_cast<CChartLine*>(chart.GetPaneChart(pane))) element->SetColumnMerge(merge);
  Picture out{QImage(width, 300, QImage::Format_RGB32), 0};
  QPainter painter(&out.image);
  CChartPainterDC dc(painter);
  chart.UpdateChartFont(dc);
  chart.DrawChart(dc, {0, 0, width, 300}, 1);
  dc.Flush();
  out.plotWidth = chart.GetPaneChart(0)->GetPlotRect().Width();
  return out;
}

// Where the pictures differ, for the failure message.
std::string Differences(const QImage& a, const QImage& b) {
  std::ostringstream s;
  int shown = 0;
  int total = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++total;
        if (shown++ < 12)
          s << " (" << x << "," << y << ") " << std::hex << a.pixel(x, y) << "/" << b.pixel(x, y) << std::dec;
      }
  s << " - " << total << " pixels differ";
  return s.str();
}

TEST(ChartColumnMerge, EveryChartTypeDrawsThePictureOfEveryBar) {
  constexpr int kWidth = 160;
  // The plot's width in columns, for the bars per column wanted.
  const int32_t columns = Paint(kPaneLine, 100, true, kWidth).plotWidth;
  ASSERT_GT(columns, 20);
  for (const int16_t kind : {kPaneLine, kPaneRelative, kPaneLineBar, kPaneCandle, kPaneHeikinAshi}) {
    for (const int perColumn : {1, 2, 7, 100, 10000}) {
      const int bars = columns * perColumn + perColumn / 3;
      const Picture merged = Paint(kind, bars, true, kWidth);
      const Picture every = Paint(kind, bars, false, kWidth);
      ASSERT_EQ(merged.plotWidth, columns);
      EXPECT_TRUE(merged.image == every.image)
          << "kind " << kind << ", " << perColumn << " bars a column:" << Differences(merged.image, every.image);
    }
  }
}

}  // namespace CV_TEST_NS
