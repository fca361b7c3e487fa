// The chart's Intraday Data command: the detail sheet opens beside the chart
// and the loopback server's transactions and queue reach its pages, by tick
// lists or by blocks of per-tick bars.
#include <gtest/gtest.h>

#include <QtWidgets/QDateEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <ctime>
#include <set>
#include <string>

#include "chart/chart_intraday.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class IntraSheetRoadTest : public roadtest::ProgramTest {
 protected:
  static std::set<int> DaysOf(const CIntraDetailList& data) {
    std::set<int> days;
    for (const CIntraTickEntry& e : data.Store().Entries()) {
      std::tm parts{};
      localtime_r(&e.time, &parts);
      days.insert(parts.tm_mday);
    }
    return days;
  }

  // The server at 14 March 2025 10:30 with still prices, the program online
  // on its clock, and a chart of `code` (null when a step failed).
  CChartViewWnd* ChartOnTheServersDay(const QString& code) {
    StartServer("2025-03-14T10:30:00", {"--tick-ms", "0"});
    Start(true);
    if (!WaitOnline() || !Until([&] { return GetServerClock().userTime.GetYear() == 2025; })) return nullptr;
    return NewChartFromFileMenu(code, 20);
  }

  // Intraday Data from the chart's context menu: the chart's sheet (null
  // when none came).
  CIntraSheet* SheetFromMenu(CChartViewWnd* wnd) {
    if (!ChooseFromContextMenu(wnd, QStringLiteral("Intraday Data"))) return nullptr;
    return wnd->findChild<CIntraSheet*>();
  }
};

TEST_F(IntraSheetRoadTest, IntradayDataOpensTheSheetAndTheDaysTransactionsArrive) {
  CChartViewWnd* wnd = ChartOnTheServersDay(QStringLiteral("03988"));
  ASSERT_NE(wnd, nullptr);
  CChartIntraday& intraday = wnd->GetChart().Intraday();

  CIntraSheet* sheet = SheetFromMenu(wnd);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->DaySpin()->maximum(), 5);
  ASSERT_TRUE(Until([&] { return intraday.IsReceivedAll(); }, 20000));
  const CIntraDetailList& data = sheet->DataPage()->Data();
  ASSERT_GT(data.Count(), 0);
  EXPECT_EQ(DaysOf(data), (std::set<int>{14}));
  EXPECT_EQ(sheet->DataPage()->List()->GetItemCount(), data.Count());
  EXPECT_EQ(data.GetItemCode().substr(0, 5), "03988");
  // Latest first.
  for (size_t i = 1; i < data.Store().Entries().size(); ++i)
    ASSERT_GE(data.Store().Entries()[i - 1].time, data.Store().Entries()[i].time) << i;
  EXPECT_GT(sheet->DistPage()->Data().Rows().size(), 0u);
  // The queue fields the chart subscribed for the sheet reach its queue page.
  ASSERT_TRUE(Until([&] { return sheet->QueuePage()->Queue().Cell(0, 0) != "  "; }));
  testsupport::GrabToPng(*sheet, "road_intra_sheet_transactions");
  sheet->SetActivePage(CChartIntraSheet::kVolDistPage);
  testsupport::GrabToPng(*sheet, "road_intra_sheet_distribution");
  sheet->SetActivePage(CChartIntraSheet::kQueuePage);
  testsupport::GrabToPng(*sheet, "road_intra_sheet_queue");
  sheet->SetActivePage(CChartIntraSheet::kTransactionPage);

  // Three days through the sheet's own request: the chart asks back over
  // the trading days.
  sheet->DaySpin()->setValue(3);
  ASSERT_TRUE(sheet->RequestButton()->isEnabled());
  sheet->RequestButton()->click();
  ASSERT_TRUE(Until([&] { return intraday.IsReceivedAll() && DaysOf(data).size() == 3; }, 20000));
  EXPECT_EQ(DaysOf(data), (std::set<int>{12, 13, 14}));

  // Closing hides the sheet; the command shows it again.
  sheet->close();
  EXPECT_FALSE(sheet->isVisible());
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Intraday Data")));
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(wnd->findChildren<CIntraSheet*>().size(), 1);
}

// A symbol of another market comes as per-tick bars, the newest block
// first: the sheet pages back to the day's opening trade, every trade once
// with its own size (not the day's running volume).
TEST_F(IntraSheetRoadTest, PerTickBlocksGiveEachTradeOnceWithItsOwnSize) {
  CChartViewWnd* wnd = ChartOnTheServersDay(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CIntraSheet* sheet = SheetFromMenu(wnd);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->DatePicker()->date(), QDate(2025, 3, 14));
  const CChartIntraday& intraday = wnd->GetChart().Intraday();
  const std::time_t open = CTimeKey(2025, 3, 14, 9, 30, 0).GetTime(0);
  const std::time_t now = CTimeKey(2025, 3, 14, 10, 30, 0).GetTime(0);
  const auto reachedTheOpen = [&] {
    const CTickList* ticks = intraday.GetCollected();
    return ticks && ticks->GetCount() > 100 && ticks->PeekTick(0)->GetTime() < open + 60 &&
           sheet->DataPage()->List()->GetItemCount() == ticks->GetCount();
  };
  ASSERT_TRUE(Until(reachedTheOpen, 30000));
  const CTickList& ticks = *intraday.GetCollected();
  EXPECT_GE(ticks.PeekTick(0)->GetTime(), open);
  EXPECT_LE(ticks.PeekTick(ticks.GetCount() - 1)->GetTime(), now);
  double sizes = 0, largest = 0;
  for (int32_t i = 0; i < ticks.GetCount(); ++i) {
    ASSERT_GE(ticks.PeekTick(i)->GetVolume(), 1) << i;
    if (i == 0) continue;
    ASSERT_GT(ticks.PeekTick(i)->GetTime(), ticks.PeekTick(i - 1)->GetTime()) << i;
    sizes += ticks.PeekTick(i)->GetVolume();
    largest = std::max(largest, ticks.PeekTick(i)->GetVolume());
  }
  EXPECT_LT(largest * 20, sizes) << "a trade's size is the day's running volume";
  // The sheet's list shows them all, newest first.
  const auto& entries = sheet->DataPage()->Data().Store().Entries();
  ASSERT_EQ(static_cast<int32_t>(entries.size()), ticks.GetCount());
  EXPECT_EQ(entries.front().time, ticks.PeekTick(ticks.GetCount() - 1)->GetTime());
}

// The user picks an earlier day in the sheet's date box and presses
// Request: the sheet shows that day's transactions, and only them.
TEST_F(IntraSheetRoadTest, AnEarlierDayPickedAndRequestedShowsThatDaysTransactions) {
  CChartViewWnd* wnd = ChartOnTheServersDay(QStringLiteral("03988"));
  ASSERT_NE(wnd, nullptr);
  CChartIntraday& intraday = wnd->GetChart().Intraday();
  CIntraSheet* sheet = SheetFromMenu(wnd);
  ASSERT_NE(sheet, nullptr);
  const CIntraDetailList& data = sheet->DataPage()->Data();
  ASSERT_TRUE(Until([&] { return intraday.IsReceivedAll() && data.Count() > 0; }, 20000));
  EXPECT_EQ(DaysOf(data), (std::set<int>{14}));
  EXPECT_FALSE(sheet->RequestButton()->isEnabled());

  sheet->DatePicker()->setFocus();
  sheet->DatePicker()->setDate(QDate(2025, 3, 12));
  ASSERT_TRUE(sheet->RequestButton()->isEnabled());
  sheet->RequestButton()->click();
  EXPECT_FALSE(sheet->RequestButton()->isEnabled());
  ASSERT_TRUE(Until([&] { return intraday.IsReceivedAll() && DaysOf(data) == std::set<int>{12}; }, 20000))
      << ::testing::PrintToString(DaysOf(data));
  EXPECT_EQ(sheet->DataPage()->List()->GetItemCount(), data.Count());
  EXPECT_GT(sheet->DistPage()->Data().Rows().size(), 0u);
  testsupport::GrabToPng(*sheet, "road_intra_sheet_earlier_day");
}

}  // namespace CV_TEST_NS
