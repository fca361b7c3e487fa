// A monitor page's Intraday Data: the detail sheet of the current row opens
// beside the page, in tick mode for a market-3 stock and in bar mode (the
// server's per-tick bars) for another market's, and the queue reaches it.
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

  // Another market's stock: the per-tick bars of the day as transactions.
  grid.SetCurrentCell(2, 1);
  ASSERT_TRUE(ChooseFromContextMenuAt(grid.viewport(), grid.CellRect(2, 1).center(), QStringLiteral("Intraday Data")));
  // The server's day is long: its blocks keep coming while the page shows
  // what arrived.
  ASSERT_TRUE(Until(
      [&] {
        return detail.GetCode().substr(0, 5) == "00005" && detail.GetDetailTicks() &&
               detail.GetDetailTicks()->GetCount() >= 300;
      },
      20000));
  EXPECT_TRUE(detail.IsBarMode());
  ASSERT_NE(detail.GetDetailTicks(), nullptr);
  EXPECT_GT(detail.GetDetailTicks()->GetCount(), 0);
  EXPECT_GE(detail.GetHistoryRequests(), 2);
  EXPECT_GT(sheet->DataPage()->Data().Count(), 0);
  for (int32_t i = 0; i < detail.GetDetailTicks()->GetCount(); ++i)
    ASSERT_GE(detail.GetDetailTicks()->PeekTick(i)->GetVolume(), 1) << i;
  EXPECT_EQ(monitor->findChildren<CIntraSheet*>().size(), 1);
  testsupport::GrabToPng(*sheet, "road_monitor_detail_bars");
}

}  // namespace CV_TEST_NS
