// One clock: the New Chart sheet asks up to the exchange's now (the
// server's once taken over), never the computer's, which is on another day
// than the server's 14 March 2025. (The intraday page's road test runs the
// exchange clock ahead of the computer's; the limit minder's, the large-trade
// page's and the intraday sheet's tests check their own days and stamps.)
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>

#include "charttools/ui/chart_general_page.h"
#include "road_fixture.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

class OneClockRoadTest : public roadtest::ProgramTest {
 protected:
  // The server's exchange clock at 14 March 2025 10:30, the program online
  // and that clock taken over.
  bool OnlineOnTheExchangesDay() {
    StartServer("2025-03-14T10:30:00");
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

}  // namespace CV_TEST_NS
