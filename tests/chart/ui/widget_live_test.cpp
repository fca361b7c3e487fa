// The chart window's live road, headless: the watcher's in-place updates
// and new bars reach the model, a burst of in-place updates paints the
// newest bar once per 400 ms tick without redrawing the picture, and new
// bars are folded into one picture per 500 ms tick.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <memory>
#include <string>

#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "shell/ui/view/view_registry.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// 120 daily bars around 100 in a candle pane with a volume pane.
void Load(CCorvantiViewChart& chart) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  CTimeKey day(2025, 1, 2, 0, 0, 0);
  for (int i = 0; i < 120; ++i) {
    const double close = 100 + (i * 7 % 11) * 0.5;
    series->AddBar(std::make_unique<CPriceBar>(day, close - 0.5, close, close + 1, close - 1.5, 1000.0 * (i + 1), 0.0,
                                               1000.0, 0.0, 0.0));
    day.AddDay();
  }
  chartwnd::ShowDailySeries(chart, std::move(series));
  chart.CreatePaneChart(0, kPaneCandle);
  chart.AddPaneSeries(1, 0);
  chart.CreatePaneChart(1, kPaneVolumeBars);
  chart.SetVisibleRange(0, 119);
  chart.SetRightMargin(5);
  chart.Settings().horzGrid = 0;
}

TEST(ChartLiveWnd, WatcherDeliveriesReachTheModelAndRepaintsCoalesce) {
  auto wnd = chartwnd::MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  Load(chart);
  wnd->resize(800, 500);
  wnd->show();
  wnd->EnsurePicture();
  const int renders = wnd->GetPictureRenderCount();

  // Thirty trades on the newest bar, inside its range.
  CPriceBar marker;
  marker.SetOpen(kLiveNoValueMark);
  for (int i = 0; i < 30; ++i) {
    CPriceBar state = *chart.GetSeries(0)->PeekBar(119);
    state.SetClose(state.GetLow() + 0.1 * (i % 20));
    state.SetCumVolume(state.GetCumVolume() + 10);
    wnd->OnCacheDone(0, 0, &state);
    wnd->OnHistoryBars(0, 0, &marker, 0, 0);
  }
  EXPECT_DOUBLE_EQ(chart.GetSeries(0)->PeekBar(119)->GetCumVolume(), 120000.0 + 300);
  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return wnd->GetLiveBarPaintCount() >= 1; }, 3000));
  testsupport::RunEventsUntil([] { return false; }, 500);
  EXPECT_EQ(wnd->GetLiveBarPaintCount(), 1);
  EXPECT_EQ(wnd->GetPictureRenderCount(), renders);

  // Three new days: one picture at the next 500 ms tick.
  CTimeKey day = chart.GetSeries(0)->PeekBar(119)->GetTime();
  for (int i = 0; i < 3; ++i) {
    // Weekdays: a weekend bar would be stored under the Monday.
    do day.AddDay();
    while (day.DayOfWeek() == 0 || day.DayOfWeek() == 6);
    CPriceBar bar(day, 103, 104, 105, 102, 1000, 0, 0);
    wnd->OnHistoryBars(0, 0, &bar, 0, 0);
  }
  EXPECT_EQ(chart.GetSeries(0)->GetBarCount(), 123);
  EXPECT_EQ(chart.GetTimeAxis().size(), 123u);
  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return wnd->GetPictureRenderCount() > renders; }, 3000));
  testsupport::RunEventsUntil([] { return false; }, 700);
  EXPECT_EQ(wnd->GetPictureRenderCount(), renders + 1);
  EXPECT_FALSE(chart.IsRepaintPending());
  testsupport::GrabToPng(*wnd, "chart_live_new_bars");

  // Quote fields come through the same window.
  wnd->OnItemUpdate(0, 0, "0005", kChartFieldAsk, 2, " 104.05");
  EXPECT_EQ(chart.GetAskText(), "104.05");
}

}  // namespace CV_TEST_NS
