// The chart road: connect, a chart pane from a pane's context menu, a code
// typed into the symbol box, its bars arriving and a live update moving the
// newest bar.
#include <gtest/gtest.h>

#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include "app/ui/demo_chart.h"
#include "app/ui/demo_monitor.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "studies/framework/study_commands.h"

namespace CV_TEST_NS {

using roadtest::ProgramTest;

TEST_F(ProgramTest, ConnectsWhenTheStartQuestionIsAnsweredYes) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_FALSE(Prompts().questions.empty()) << "the start asks before it connects";
  ASSERT_TRUE(WaitOnline()) << "not online";
  EXPECT_EQ(Frame().QuickBarImage(), 19);
}

TEST_F(ProgramTest, AChartPaneFromTheContextMenuTakesATypedCodeAndFollowsLiveUpdates) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiView* pane = ActiveView();
  ASSERT_NE(pane, nullptr);
  // The New Chart sheet takes the code.
  AnswerChartSheets sheet(QStringLiteral("00005"));
  ASSERT_TRUE(ChooseFromContextMenu(pane, QStringLiteral("New Chart")));
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
  CCorvantiViewChart& chart = wnd->GetChart();
  EXPECT_EQ(sheet.shown, 1);
  ASSERT_TRUE(Until([&] { return chart.GetSymbol() == "00005"; })) << chart.GetSymbol();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20; }, 20000));
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  testsupport::GrabToPng(Frame(), "road_chart_loaded");

  EXPECT_TRUE(WaitForLiveUpdate(chart)) << "no live update reached the newest bar";
}

// A chart with bars of 00005, made through the pane's context menu and the
// symbol box.
class ChartRoadTest : public roadtest::ProgramTest {
 protected:
  CChartViewWnd* OpenLoadedChart() {
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    {
      AnswerChartSheets sheet(QStringLiteral("00005"));
      if (!ChooseFromContextMenu(ActiveView(), QStringLiteral("New Chart"))) return nullptr;
    }
    if (!Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; })) return nullptr;
    auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
    CCorvantiViewChart& chart = wnd->GetChart();
    if (!Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20; }, 20000)) return nullptr;
    return wnd;
  }
};

TEST_F(ChartRoadTest, AStudyIsAddedThroughTheChartMenu) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // The insert-study sheet is a modal dialog: OK is pressed as it opens.
  AcceptDialogs ok;
  std::vector<std::pair<int, std::string>> studies = GetStudyMenuCommands();
  ASSERT_FALSE(studies.empty());
  const auto ma = std::find_if(studies.begin(), studies.end(), [](const auto& s) { return s.first == 10830; });
  ASSERT_NE(ma, studies.end()) << "the moving average is not offered";
  size_t before = 0;
  for (int pane = 0; pane < kChartPanes; ++pane) before += chart.GetPaneStudies(pane).size();
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QString::fromStdString(ma->second)));
  size_t after = 0;
  ASSERT_TRUE(Until([&] {
    after = 0;
    for (int pane = 0; pane < kChartPanes; ++pane) after += chart.GetPaneStudies(pane).size();
    return after == before + 1;
  })) << after;
  auto* made = dynamic_cast<CStudy*>(chart.GetPaneStudies(0).back().get());
  ASSERT_NE(made, nullptr) << "the moving average goes over the prices";
  EXPECT_EQ(made->GetCommandId(), 10830);
  EXPECT_EQ(ok.accepted, 1) << "the insert-study sheet was shown once";
  testsupport::GrabToPng(Frame(), "road_chart_study");
}

using roadtest::ProgramTest;

// As the demo starts: the chart opens while the connection is under way,
// then the monitor page opens in a tab of its own in front of it. Once
// online, the chart loads when its tab is brought forward.
TEST_F(ProgramTest, TheDemoChartBehindTheMonitorLoadsWhenItsTabIsChosen) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  CChartViewWnd* wnd = OpenDemoChart(Frame(), "00005");
  ASSERT_NE(wnd, nullptr);
  ASSERT_NE(OpenDemoMonitor(Frame(), {"00005", "00700"}), nullptr);
  ASSERT_TRUE(WaitOnline());
  QTabBar* tabs = Child()->TabWindow()->tabBar();
  testsupport::SendClick(tabs, tabs->tabRect(0).center(), Qt::LeftButton);
  CCorvantiViewChart& chart = wnd->GetChart();
  EXPECT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 0; }, 20000));
}

TEST_F(ProgramTest, TheDemoChartShowsPricesVolumeAndAMovingAverage) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  EXPECT_EQ(DemoChartCode({"--demo-chart", "00700"}), std::optional<std::string>("00700"));
  EXPECT_EQ(DemoChartCode({"--demo-chart"}), std::nullopt);
  CChartViewWnd* wnd = OpenDemoChart(Frame(), "00700");
  ASSERT_NE(wnd, nullptr);
  // The chart opens while the connection is under way: it does not ask
  // again whether to connect.
  EXPECT_EQ(Prompts().questions.size(), 1u) << Prompts().questions.back().toStdString();
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetLoadQueue().empty(); }, 20000));
  ASSERT_TRUE(Until([&] { return !chart.GetPaneStudies(0).empty(); }));
  // Pane 0 keeps its price element under the moving average.
  EXPECT_TRUE(chart.GetPaneChart(0) != nullptr);
  EXPECT_NE(chart.GetPaneKind(0), kPanePlain);
  // The volume pane holds the interval volume as a study of its own.
  EXPECT_NE(chart.GetPaneChart(1), nullptr);
  EXPECT_EQ(chart.GetPaneStudies(1).size(), 1u);
  // The moving average goes over the prices.
  ASSERT_EQ(chart.GetPaneStudies(0).size(), 1u);
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  testsupport::GrabToPng(Frame(), "road_demo_chart");
}

using roadtest::ProgramTest;

TEST_F(ProgramTest, TheFunctionBarsChartButtonOpensAChartThatTakesACode) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  QAction* button = nullptr;
  for (QAction* a : Frame().Band(CMainFrame::kBandFunction)->actions())
    if (a->property(CCVToolBar::kCommandProperty).toInt() == 10532) button = a;
  ASSERT_NE(button, nullptr);
  // No chart file in the program folder: the button makes a new chart,
  // whose New Chart sheet takes the code.
  AnswerChartSheets sheet(QStringLiteral("00001"));
  button->trigger();
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
  EXPECT_EQ(sheet.shown, 1);
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 0; }, 20000))
      << chart.GetSymbol();
  EXPECT_EQ(chart.GetSymbol(), "00001");
}

}  // namespace CV_TEST_NS
