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
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart_column_line.h"
#include "chart/chart_drawing.h"
#include "chart/chart_price.h"
#include "chart/chart_scroller.h"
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
  chart.Scroller().SetBarsOnScreen(kChartAllBars);
  for (int pane = 0; pane < 2; ++pane)
    if (auto* element = dynamic_cast<CChartLine*>(chart.GetPaneChart(pane))) element->SetColumnMerge(merge);
  Picture out{QImage(width, 300, QImage::Format_RGB32), 0};
  QPainter painter(&out.image);
  CChartPainterDC dc(painter);
  chart.UpdateChartFont(dc);
  chart.Drawing().DrawChart(dc, {0, 0, width, 300}, 1);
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

// The reduction itself, on its own: a line of many points to a column,
// reduced to each column's entry, extremes and exit, sets the pixels the
// line through every point sets, through the painter and written into the
// picture directly. Random lines of one to forty points a column, rising,
// falling, jumping and standing still, some with a column left out, some
// running off the picture.
TEST(ChartColumnMerge, AReducedLineSetsThePixelsOfEveryPoint) {
  constexpr int kW = 48;
  constexpr int kH = 40;
  auto paint = [&](const std::vector<CChartPoint>& points, bool direct) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    dc.SetDirectLines(direct);
    dc.SetPen(ChartRgb(20, 40, 200));
    dc.Polyline(points.data(), points.size());
    dc.Flush();
    painter.end();
    return image;
  };
  std::mt19937 random(20261228);
  for (int round = 0; round < 6000; ++round) {
    std::vector<CChartPoint> every;
    CColumnPolyline reduced(0, kH - 1);
    const int perColumn = 1 + static_cast<int>(random() % 40);
    const int style = static_cast<int>(random() % 4);
    int32_t y = static_cast<int32_t>(random() % kH);
    for (int32_t x = 1 + static_cast<int32_t>(random() % 3); x < kW - 1; ++x) {
      if (random() % 23 == 0) continue;  // a column without a point
      const int n = 1 + static_cast<int>(random() % static_cast<unsigned>(perColumn));
      for (int i = 0; i < n; ++i) {
        switch (style) {
          case 0: y = static_cast<int32_t>(random() % kH); break;                                         // anywhere
          case 1: y = std::clamp<int32_t>(y + static_cast<int32_t>(random() % 5) - 2, 0, kH - 1); break;  // a walk
          case 2: y += static_cast<int32_t>(random() % 3) - 1; break;                // small steps, off the edges
          default: y = random() % 3 == 0 ? static_cast<int32_t>(random() % kH) : y;  // still, with jumps
        }
        every.push_back({x, y});
        reduced.Add(x, y);
      }
    }
    reduced.Flush();
    const std::vector<CChartPoint>& points = reduced.Points();
    const QImage truth = paint(every, false);
    EXPECT_TRUE(paint(points, false) == truth) << "round " << round << ":" << Differences(paint(points, false), truth);
    EXPECT_TRUE(paint(points, true) == truth)
        << "round " << round << " direct:" << Differences(paint(points, true), truth);
    // Within the picture's rows a column keeps at most six points.
    if (style != 2) {
      EXPECT_LE(points.size(), size_t{6} * kW) << "round " << round;
    }
    if (HasFailure()) return;
  }
}

}  // namespace CV_TEST_NS
