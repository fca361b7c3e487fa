// The volume of a one-minute chart as a user sees it: every history bar
// shows its own minute's volume (the server sends the day's running total),
// and the first live bar continues them with the quantity of its own
// minute, not the whole day's.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

class LiveVolumeRoadTest : public roadtest::ProgramTest {};

TEST_F(LiveVolumeRoadTest, TheFirstLiveBarOfAMinuteChartCarriesItsOwnMinutesVolume) {
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00", {"--tick-ms", "20"}));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 5);
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("1 Minute Chart")));
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until(
      [&] {
        return chart.GetBarPeriod().GetType() == kPeriod1Minute && chart.GetSeries(0) &&
               chart.GetSeries(0)->GetBarCount() > 40 && !chart.HasPendingRequests();
      },
      20000));
  CPriceSeries& series = *chart.GetSeries(0);
  // Live trades reach the newest bar.
  const double before = series.PeekBar(series.GetBarCount() - 1)->GetCumVolume();
  ASSERT_TRUE(Until([&] { return series.PeekBar(series.GetBarCount() - 1)->GetCumVolume() > before; }, 10000));
  const int32_t n = series.GetBarCount();
  double busiest = 0;
  int withVolume = 0;
  for (int32_t i = n - 41; i < n - 1; ++i) {
    const double volume = series.PeekBar(i)->GetVolume();
    busiest = std::max(busiest, volume);
    withVolume += volume > 0 ? 1 : 0;
  }
  EXPECT_GT(withVolume, 30) << "the history bars show no volume of their own";
  const double live = series.PeekBar(n - 1)->GetVolume();
  EXPECT_GT(live, 0);
  EXPECT_LT(live, 5 * busiest) << "the newest bar carries " << live << " against at most " << busiest
                               << " a minute before it";
  testsupport::GrabToPng(*wnd, "road_minute_chart_volume");
}

}  // namespace CV_TEST_NS
