// A monitor page's Intraday Data: the detail sheet of the current row opens
// beside the page, in tick mode for a market-3 stock and in bar mode (the
// server's per-tick bars) for another market's, and the queue reaches it.
#include <algorithm>

#include <gtest/gtest.h>

#include <QtWidgets/QSpinBox>

#include "pages/intraday/ui/intra_sheet.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "road_fixture.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class MonitorDetailRoadTest : public roadtest::ProgramTest {};

TEST_F(MonitorDetailRoadTest, IntradayDataLoadsTheCurrentRowInTickModeAndInBarMode) {
  StartServer("2025-03-14T10:30:00", {"--tick-ms", "0"});
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([&] { return GetServerClock().userTime.GetYear() == 2025; }));
  CCorvantiViewMonitor* monitor = NewMonitorFromPaneMenu();
  ASSERT_NE(monitor, nullptr);
  monitor->LoadSymbolList({"03988", "00005"});
  CMonitorGrid& grid = monitor->Grid();
  const int lastTrade = ColumnOf(*monitor, 133);
  ASSERT_GT(lastTrade, 0);
  ASSERT_TRUE(Until([&] { return !grid.GetValue(2, lastTrade).empty(); }, 10000));
  const CMonitorDetailTicks& detail = monitor->Detail();

  // A market-3 stock: the day's tick list.
  grid.SetCurrentCell(1, 1);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), grid.CellRect(1, 1).center(), QStringLiteral("Intraday Data")));
  auto* sheet = monitor->findChild<CIntraSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->DaySpin()->maximum(), 5);
  ASSERT_TRUE(Until([&] { return detail.IsDone(); }, 20000));
  EXPECT_FALSE(detail.IsBarMode());
  EXPECT_EQ(detail.GetCode().substr(0, 5), "03988");
  ASSERT_NE(detail.GetDetailTicks(), nullptr);
  const CIntraDetailList& data = sheet->DataPage()->Data();
  ASSERT_GT(data.Count(), 0);
  EXPECT_EQ(data.Count(), detail.GetDetailTicks()->GetCount());
  EXPECT_GT(sheet->DistPage()->Data().Rows().size(), 0u);
  ASSERT_TRUE(Until([&] { return sheet->QueuePage()->Queue().Cell(0, 0) != "  "; }));
  testsupport::GrabToPng(*sheet, "road_monitor_detail_ticks");

  // Another market's stock: the per-tick bars of the day as transactions,
  // paged back a block at a time to the session's start.
  grid.SetCurrentCell(2, 1);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), grid.CellRect(2, 1).center(), QStringLiteral("Intraday Data")));
  ASSERT_TRUE(Until([&] { return detail.GetCode().substr(0, 5) == "00005" && detail.IsDone(); }, 30000));
  EXPECT_TRUE(detail.IsBarMode());
  ASSERT_NE(detail.GetDetailTicks(), nullptr);
  const CTickList& ticks = *detail.GetDetailTicks();
  // The morning from 09:30 to the server's 10:30 is more than one block.
  EXPECT_GE(detail.GetHistoryRequests(), 2);
  ASSERT_GT(ticks.GetCount(), 100);
  const std::time_t open = CTimeKey(2025, 3, 14, 9, 30, 0).GetTime(0);
  const std::time_t now = CTimeKey(2025, 3, 14, 10, 30, 0).GetTime(0);
  EXPECT_GE(ticks.PeekTick(0)->GetTime(), open);
  EXPECT_LT(ticks.PeekTick(0)->GetTime(), open + 60);
  EXPECT_LE(ticks.PeekTick(ticks.GetCount() - 1)->GetTime(), now);
  EXPECT_GT(ticks.PeekTick(ticks.GetCount() - 1)->GetTime(), now - 60);
  // Every trade once, in time order, with a volume of its own: the bars'
  // running day volume only grows, a trade's own size does not.
  // The sizes of all trades but the first add up to the day's growth, which
  // the first trade and the day's total bound from above.
  double sizes = 0;
  for (int32_t i = 0; i < ticks.GetCount(); ++i) {
    ASSERT_GE(ticks.PeekTick(i)->GetVolume(), 1) << i;
    if (i > 0) {
      ASSERT_GT(ticks.PeekTick(i)->GetTime(), ticks.PeekTick(i - 1)->GetTime()) << i;
      sizes += ticks.PeekTick(i)->GetVolume();
    }
  }
  double largest = 0;
  for (int32_t i = 1; i < ticks.GetCount(); ++i) largest = std::max(largest, ticks.PeekTick(i)->GetVolume());
  EXPECT_LT(largest * 20, sizes) << "a trade's size is the day's running volume";
  ASSERT_TRUE(Until([&] { return sheet->DataPage()->Data().Count() == ticks.GetCount(); }));
  EXPECT_EQ(monitor->findChildren<CIntraSheet*>().size(), 1);
  testsupport::GrabToPng(*sheet, "road_monitor_detail_bars");
}

}  // namespace CV_TEST_NS
