// What a chart page gets from the program around it: its data windows
// stepping aside for the open-file popup and following the focus, and its
// document's title.
#include <gtest/gtest.h>

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "chart/ui/chart_data_wnd_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "road_fixture.h"
#include "shell/frame/frame_tabs.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/popup/open_file_wnd.h"

namespace CV_TEST_NS {

class ChartHooksRoadTest : public roadtest::ProgramTest {
 protected:
  void StartOnline() {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
  }
  static COpenFileWnd* ShownPopup() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wnd = qobject_cast<COpenFileWnd*>(top); wnd && wnd->isVisible()) return wnd;
    return nullptr;
  }
};

TEST_F(ChartHooksRoadTest, TheChartDataWindowsHideUnderTheOpenFilePopupAndComeBackWhenItCloses) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  // The data list from the chart bar, the data table from the chart's menu.
  QAction* dataList = ToolBarButton(CChartViewWnd::kCmdDataList);
  ASSERT_NE(dataList, nullptr);
  dataList->trigger();
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Data Table")));
  ASSERT_TRUE(Until([] {
    return GetChartDataWindow() && GetChartDataWindow()->isVisible() && GetChartDataListWindow() &&
           GetChartDataListWindow()->isVisible();
  }));

  // The portfolio button lists its files in the open-file popup.
  std::ofstream(home->Path() / "mine.pfl", std::ios::binary) << "x";
  QAction* portfolios = ToolBarButton(10539);
  ASSERT_NE(portfolios, nullptr);
  portfolios->trigger();
  COpenFileWnd* popup = ShownPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(GetChartDataWindow()->isVisible());
  EXPECT_FALSE(GetChartDataListWindow()->isVisible());

  // Escape closes it.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(popup, &escape);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_TRUE(GetChartDataWindow()->isVisible());
  EXPECT_TRUE(GetChartDataListWindow()->isVisible());
}

TEST_F(ChartHooksRoadTest, TheActiveChartTitlesItsDocumentWithTheWorkspaceAndItsCaption) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  ASSERT_EQ(ActiveView(), wnd);
  ASSERT_NE(wnd->GetDocument(), nullptr);
  wnd->EnsurePicture();
  const std::string caption = wnd->GetChart().GetCaption();
  ASSERT_FALSE(caption.empty());
  EXPECT_EQ(wnd->GetDocument()->GetTitle(), Child()->GetWorkspacePath() + "\\" + caption);
  // The symbol and the period's name.
  EXPECT_EQ(caption.rfind("00005: ", 0), 0u) << caption;
  EXPECT_EQ(caption.substr(caption.size() - 6), " Chart") << caption;
}

TEST_F(ChartHooksRoadTest, TheDataTableAndListFollowTheChartThatTakesTheFocus) {
  ASSERT_NO_FATAL_FAILURE(StartOnline());
  // Two charts side by side: a pane added right of the first, made active,
  // and a new chart put in it.
  CChartViewWnd* first = NewSettledChartFromFileMenu(QStringLiteral("00005"));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(first, QStringLiteral("Add Right")));
  ASSERT_TRUE(Child()->OnCommand(ID_NEXT_PANE));
  ASSERT_TRUE(Until([&] { return ActiveView() != nullptr && ActiveView() != first; }));
  CChartViewWnd* second = NewSettledChartFromFileMenu(QStringLiteral("00700"));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  ASSERT_TRUE(first->isVisible() && second->isVisible());

  // Both switch the data table and the data list on; the second did last.
  for (CChartViewWnd* chart : {first, second}) {
    ASSERT_TRUE(ChooseFromContextMenu(chart, QStringLiteral("Data Table")));
    ASSERT_TRUE(ChooseFromContextMenu(chart, QStringLiteral("Chart Data List")));
  }
  ASSERT_NE(GetChartDataWindow(), nullptr);
  ASSERT_NE(GetChartDataListWindow(), nullptr);
  EXPECT_EQ(GetChartDataWindow()->Logic().GetChart(), &second->GetChart());
  EXPECT_TRUE(GetChartDataWindow()->windowTitle().contains(QStringLiteral("0700")))
      << GetChartDataWindow()->windowTitle().toStdString();

  // The focus back on the first chart: both windows show it.
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(first, &focus);
  EXPECT_EQ(GetChartDataWindow()->Logic().GetChart(), &first->GetChart());
  EXPECT_EQ(GetChartDataListWindow()->Logic().GetChart(), &first->GetChart());
  EXPECT_TRUE(GetChartDataWindow()->windowTitle().contains(QStringLiteral("0005")))
      << GetChartDataWindow()->windowTitle().toStdString();
  EXPECT_EQ(GetChartDataWindow()->GridWidget().Core().RowCount(), first->GetChart().GetSeries(0)->GetBarCount());
  EXPECT_TRUE(GetChartDataListWindow()->isVisible());
}

TEST_F(ChartHooksRoadTest, AChartOfMarketThreeShowsAtMostThreeDecimals) {
  // The seed with a fund of market 3 quoted to four decimals.
  std::ifstream in(QS_SEED, std::ios::binary);
  std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  seed +=
      "\n[symbol 03989]\nalt = 3989.LS\nname = LOCAL FUND\nname_tc = LOCAL FUND\ntype = S\nflag = N\nmarket_id = 3\n"
      "market = LOCAL\nitem = 3191\nfields = 0123456EO\ndecimals = 4\nprice = 1.2345\nprev_close = 1.2300\n"
      "open = 1.2310\ntick = 0.0005\nlot = 1000\nvolume = 1000000\n";
  const std::filesystem::path seedFile = home->Path() / "seed.txt";
  std::ofstream(seedFile, std::ios::binary) << seed;
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00", {"--seed", seedFile.string()}));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = NewSettledChartFromFileMenu(QStringLiteral("03989"));
  ASSERT_NE(wnd, nullptr);
  ASSERT_EQ(wnd->GetChart().GetSeries(0)->GetDecimals(), 4);
  EXPECT_EQ(wnd->GetChart().GetLegendDecimals(0), 3);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Data Table")));
  ASSERT_NE(GetChartDataWindow(), nullptr);
  const CGridCore& grid = GetChartDataWindow()->GridWidget().Core();
  ASSERT_GT(grid.RowCount(), 0);
  for (int col = 1; col <= 4; ++col)
    EXPECT_TRUE(std::regex_match(grid.Value(1, col), std::regex(R"([0-9]+\.[0-9]{3})"))) << grid.Value(1, col);
}

}  // namespace CV_TEST_NS
