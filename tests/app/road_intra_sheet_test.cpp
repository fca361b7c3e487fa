// The chart's Intraday Data command: the detail sheet opens beside the chart
// and the loopback server's transactions and queue reach its pages.
#include <gtest/gtest.h>

#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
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
};

TEST_F(IntraSheetRoadTest, IntradayDataOpensTheSheetAndTheDaysTransactionsArrive) {
  StartServer("2025-03-14T10:30:00", {"--tick-ms", "0"});
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([&] { return GetServerClock().userTime.GetYear() == 2025; }));
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("03988"), 20);
  ASSERT_NE(wnd, nullptr);
  CChartIntraday& intraday = wnd->GetChart().Intraday();

  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Intraday Data")));
  auto* sheet = wnd->findChild<CIntraSheet*>();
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

}  // namespace CV_TEST_NS
