// One clock: the pages show, store and request exchange time (the server's
// once taken over), never the computer's date. The server's exchange clock
// runs on 14 March 2025, another day than the computer's. (The intraday
// page's road test runs the exchange clock ahead of the computer's; the
// limit minder's stamps its hits with the exchange clock.)
#include <gtest/gtest.h>

#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLineEdit>
#include <string>
#include <vector>

#include "chart/chart_intraday.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/ui/chart_general_page.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class OneClockRoadTest : public roadtest::ProgramTest {
 protected:
  // The server's exchange clock at 14 March 2025 10:30 (`extra` arguments
  // go to the server too), the program online and that clock taken over.
  bool OnlineOnTheExchangesDay(const std::vector<std::string>& extra = {}) {
    StartServer("2025-03-14T10:30:00", extra);
    Start(true);
    if (!WaitOnline()) return false;
    return Until([&] {
      const CTimeKey& t = GetServerClock().userTime;
      return t.GetYear() == 2025 && t.GetMonth() == 3 && t.GetDay() == 14;
    });
  }
};

TEST_F(OneClockRoadTest, TheNewChartSheetAsksUpToTheExchangeClock) {
  ASSERT_TRUE(OnlineOnTheExchangesDay());
  QAction* action = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("New Chart"));
  ASSERT_NE(action, nullptr);
  int year = 0, month = 0, day = 0;
  AnswerChartSheets sheet(QString(), [&](CChartPropertySheet& s) {
    year = s.General()->YearList()->currentData().toInt();
    month = s.General()->MonthList()->currentData().toInt();
    day = s.General()->DayList()->currentData().toInt();
    QLineEdit* edit = s.General()->SymbolEdit();
    edit->setText(QStringLiteral("00005"));
  });
  action->trigger();
  ASSERT_EQ(sheet.shown, 1);
  EXPECT_EQ(year, 2025);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 14);
}

TEST_F(OneClockRoadTest, TheChartsIntradaySheetListsTheDaysTradesOnItsIntradayTab) {
  ASSERT_TRUE(OnlineOnTheExchangesDay({"--tick-ms", "0"}));
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 20);
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Intraday Data")));
  auto* sheet = wnd->findChild<CIntraSheet*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->DatePicker()->date(), QDate(2025, 3, 14));
  const CIntraDetailList& data = sheet->DataPage()->Data();
  CCorvantiViewChart& chart = wnd->GetChart();
  // While the day's pages still come, what the page holds is what its list
  // shows, newest first.
  ASSERT_TRUE(Until([&] { return data.Count() > 200 && !chart.HasPendingRequests(); }, 20000)) << data.Count();
  ASSERT_TRUE(Until([&] { return sheet->DataPage()->List()->GetItemCount() == data.Count(); }))
      << sheet->DataPage()->List()->GetItemCount() << " of " << data.Count();
  const auto& entries = data.Store().Entries();
  EXPECT_EQ(entries.front().timeText.substr(0, 6), "14/03 ");
  for (size_t i = 1; i < entries.size(); ++i) ASSERT_GE(entries[i - 1].time, entries[i].time) << i;
}

}  // namespace CV_TEST_NS
