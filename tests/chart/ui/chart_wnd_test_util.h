// The chart page window for widget tests: made by class name as the page
// registry makes it, a daily series put in its first pane, and pixel counts
// of its cached picture.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "chart/chart_dc.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "shell/ui/view/view_registry.h"

namespace chartwnd {

// Null, with a failure recorded, when the class does not make a chart window.
inline std::unique_ptr<CChartViewWnd> MakeChartWindow() {
  RegisterChartViewClass(CViewClassRegistry::Instance());
  std::string error;
  CCorvantiView* view = CViewClassRegistry::Instance().Create("CCorvantiViewChart", nullptr, &error);
  EXPECT_NE(view, nullptr) << error;
  auto* chart = dynamic_cast<CChartViewWnd*>(view);
  EXPECT_NE(chart, nullptr);
  if (!chart) delete view;
  return std::unique_ptr<CChartViewWnd>(chart);
}

// Series 0 of "0005" on a daily time axis, its bars in pane 0 (the pane's
// chart is the caller's to make).
inline void ShowDailySeries(CCorvantiViewChart& chart, std::unique_ptr<CPriceSeries> series, bool quiet = false) {
  chart.SetBarPeriod(CBarPeriod(kPeriodDaily));
  chart.SetSeries(0, std::move(series));
  chart.SetSeriesSymbol(0, "0005", quiet);
  chart.AddSeriesToTimeAxis(0);
  chart.AddPaneSeries(0, 0);
}

// `count` daily bars of `symbol` from 4 January 2010 wandering around 100;
// `swing`, when given, adds to each close's step.
inline std::unique_ptr<CPriceSeries> WanderingBars(int count, const std::function<double(int)>& volume,
                                                   const std::function<double(int)>& swing = {},
                                                   const std::string& symbol = "0005") {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbol(symbol);
  CTimeKey day(2010, 1, 4, 0, 0, 0);
  double close = 100;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close = open + ((i * 7919) % 13 - 6) * 0.4;
    if (swing) close += swing(i);
    const double high = std::max(open, close) + 0.6 + (i % 3) * 0.3;
    const double low = std::min(open, close) - 0.6 - (i % 4) * 0.2;
    series->AddBar(std::make_unique<CPriceBar>(day, open, close, high, low, 0.0, 0.0, volume(i), 0.0, 0.0));
    day.AddDay();
  }
  return series;
}

// The volumes most chart pictures use: between 1000 and 1900.
inline double VaryingVolume(int i) { return 1000 + (i * 37) % 900; }

// Pixels of `colour` (alpha ignored) inside `area` of `image`.
inline int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

inline int CountColour(const QImage& image, const CChartRect& area, QRgb colour) {
  return CountColour(image, QRect(area.left, area.top, area.Width(), area.Height()), colour);
}

inline QRgb ToQRgb(ChartColor c) { return qRgb(ChartRed(c), ChartGreen(c), ChartBlue(c)); }

// A point the view reads as `bar` of pane 0: the middle of the pixels
// XToBar gives that bar, searched around the bar's drawn x.
inline QPoint BarPoint(const CCorvantiViewChart& chart, int32_t bar, int32_t y) {
  int32_t x = 0;
  chart.BarToX(0, bar, x);
  int32_t lo = INT32_MAX;
  int32_t hi = INT32_MIN;
  for (int32_t probe = x - 80; probe <= x + 80; ++probe) {
    int32_t position = -1;
    chart.XToBar(probe, position);
    if (position != bar) continue;
    lo = std::min(lo, probe);
    hi = std::max(hi, probe);
  }
  return {lo <= hi ? (lo + hi) / 2 : x, y};
}

// A mouse event sent straight to the widget: a press, release or double
// click of `button`, or a move with `held` down.
inline void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}
inline void MouseMove(QWidget& widget, const QPoint& at, Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}
inline void MousePress(QWidget& widget, const QPoint& at) {
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void MouseRelease(QWidget& widget, const QPoint& at) {
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void MouseClick(QWidget& widget, const QPoint& at) {
  MousePress(widget, at);
  MouseRelease(widget, at);
}
// Press, release, then the double click and its release, as a window
// receives a double click.
inline void MouseDoubleClick(QWidget& widget, const QPoint& at) {
  MouseClick(widget, at);
  SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  MouseRelease(widget, at);
}
// Pressed at `from`, moved half way and to `to` with the button held, and
// released there.
inline void MouseDrag(QWidget& widget, const QPoint& from, const QPoint& to) {
  MousePress(widget, from);
  MouseMove(widget, (from + to) / 2, Qt::LeftButton);
  MouseMove(widget, to, Qt::LeftButton);
  MouseRelease(widget, to);
}

}  // namespace chartwnd
