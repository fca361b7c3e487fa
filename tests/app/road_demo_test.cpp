// The demo as scripts/run starts it: "--demo-chart 00005",
// "--demo-monitor <codes>" and "--demo-page overview.fpg" at every start,
// the workspace saved as the program ends and restored at the next start.
// The pages come once.
#include <gtest/gtest.h>

#include <algorithm>

#include <QtWidgets/QTabBar>

#include "app/ui/demo_pages.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

class DemoRoadTest : public roadtest::ProgramTest {
 protected:
  const std::vector<std::string> kArguments = {"--demo-chart", "00005", "--demo-monitor",
                                               "00005,00700,00001,HSI,HSIZ5,21001,21002"};
  const std::vector<std::string> kCodes = {"00005", "00700", "00001", "HSI", "HSIZ5", "21001", "21002"};

  // A start as scripts/run makes it: the program, at once the demo's pages
  // (as main() opens them, before the connection is up), then online.
  void StartDemo(const std::vector<std::string>& arguments) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    OpenDemoPages(Frame(), arguments);
    ASSERT_TRUE(WaitOnline());
    ASSERT_TRUE(Until([&] { return !Monitors().empty() && Monitors().front()->Page().IsGridReady(); }));
  }

  void StartDemo() { StartDemo(kArguments); }

  std::vector<CCorvantiViewFullpage*> PagesOf(const std::string& name) {
    std::vector<CCorvantiViewFullpage*> pages;
    for (CCorvantiViewFullpage* page : Frame().findChildren<CCorvantiViewFullpage*>())
      if (page->GetPageFileName() == name) pages.push_back(page);
    return pages;
  }

  std::vector<CChartViewWnd*> ChartsOf(const std::string& code) {
    std::vector<CChartViewWnd*> charts;
    for (CChartViewWnd* wnd : Frame().findChildren<CChartViewWnd*>())
      if (TrimRight(wnd->GetChart().GetSymbol()) == code) charts.push_back(wnd);
    return charts;
  }
  std::vector<CCorvantiViewMonitor*> Monitors() {
    std::vector<CCorvantiViewMonitor*> monitors;
    for (CCorvantiViewMonitor* view : Frame().findChildren<CCorvantiViewMonitor*>()) monitors.push_back(view);
    return monitors;
  }
  // The codes the page's rows show, in row order (empty rows left out).
  static std::vector<std::string> RowCodes(CCorvantiViewMonitor& monitor) {
    std::vector<std::string> codes;
    for (int row = 1; row <= monitor.Page().GetRowCount(); ++row) {
      std::string code(TrimRight(monitor.Grid().GetValue(row, 0)));
      if (!code.empty()) codes.push_back(code);
    }
    return codes;
  }
  static std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }
};

TEST_F(DemoRoadTest, EveryStartShowsOneDemoChartAndOneMonitorOfTheSevenCodes) {
  StartServer("2025-03-14T10:30:00");
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  ASSERT_EQ(ChartsOf("00005").size(), 1u);
  ASSERT_EQ(Monitors().size(), 1u);
  EXPECT_EQ(RowCodes(*Monitors().front()), kCodes);

  // Ended as File > Exit ends it (the workspace is saved), then started
  // again twice with the same arguments.
  for (int start = 2; start <= 3; ++start) {
    Close();
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    EXPECT_EQ(ChartsOf("00005").size(), 1u) << "start " << start;
    ASSERT_EQ(Monitors().size(), 1u) << "start " << start;
    EXPECT_EQ(RowCodes(*Monitors().front()), kCodes) << "start " << start;
  }
}

// A first run that ends before anyone looked at the chart behind the monitor
// saves it unloaded, without its moving average; the chart still gets it once
// it is shown at a later start, and only once.
TEST_F(DemoRoadTest, TheChartNeverShownInTheFirstRunGetsItsMovingAverageWhenShownLater) {
  StartServer("2025-03-14T10:30:00");
  ASSERT_NO_FATAL_FAILURE(StartDemo());
  ASSERT_EQ(ChartsOf("00005").size(), 1u);
  EXPECT_TRUE(ChartsOf("00005").front()->GetChart().GetPaneStudies(0).empty());

  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE(start);
    Close();
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    const std::vector<CChartViewWnd*> charts = ChartsOf("00005");
    ASSERT_EQ(charts.size(), 1u);
    QTabBar* tabs = Child()->TabWindow()->tabBar();
    int chartTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i).contains(QStringLiteral("00005"))) chartTab = i;
    ASSERT_GE(chartTab, 0);
    testsupport::SendClick(tabs, tabs->tabRect(chartTab).center(), Qt::LeftButton);
    CCorvantiViewChart& chart = charts.front()->GetChart();
    ASSERT_TRUE(
        Until([&] { return chart.GetSeries(0) && chart.GetLoadQueue().empty() && chart.GetPaneChart(0); }, 20000));
    EXPECT_TRUE(Until([&] { return !chart.GetPaneStudies(0).empty(); }, 5000));
    // The one it got at the start before comes back with the workspace.
    Until([] { return false; }, 500);
    EXPECT_EQ(chart.GetPaneStudies(0).size(), 1u);
  }
}

// The served full page arrives with the login's downloads and opens in a
// tab of its own, its values live; the workspace keeps it, so later starts
// show it once.
TEST_F(DemoRoadTest, TheServedFullPageOpensInATabOfItsOwnOnceWithLiveValues) {
  std::vector<std::string> arguments = kArguments;
  arguments.insert(arguments.end(), {"--demo-page", "overview.fpg"});
  StartServer("2025-03-14T10:30:00");
  ASSERT_NO_FATAL_FAILURE(StartDemo(arguments));
  ASSERT_TRUE(Until([&] { return PagesOf("overview.fpg").size() == 1; }, 20000)) << "the demo opened no full page";
  CCorvantiViewFullpage* page = PagesOf("overview.fpg").front();
  std::vector<CCorvantiView*> views;
  for (int tab = 0; tab < Child()->GetTabCount(); ++tab) {
    std::vector<CCorvantiView*> held;
    CCorvantiFrame::CollectViews(Child()->GetTabTree(tab), held);
    if (std::find(held.begin(), held.end(), page) != held.end()) views = held;
  }
  EXPECT_EQ(views.size(), 1u) << "the page shares its tab";
  EXPECT_EQ(Monitors().size(), 1u);
  EXPECT_EQ(ChartsOf("00005").size(), 1u);

  // Row 1's last price, live.
  CGadgetProperties* last = nullptr;
  for (auto& gadget : page->Page().gadgets[0])
    if (gadget->GetProperty("ControllingSymbol") == "R1" && gadget->GetProperty("UnifiedType") == "L133")
      last = gadget.get();
  ASSERT_NE(last, nullptr);
  ASSERT_TRUE(Until([&] { return !last->GetProperty("Value").empty(); }, 20000)) << "no price";
  const std::string first = last->GetProperty("Value");
  EXPECT_TRUE(Until([&] { return last->GetProperty("Value") != first; }, 30000)) << "not live: " << first;
  testsupport::GrabToPng(Frame(), "road_demo_full_page");

  for (int start = 2; start <= 3; ++start) {
    Close();
    ASSERT_NO_FATAL_FAILURE(StartDemo(arguments));
    // Time for a second copy to come, were the demo to open one.
    EXPECT_FALSE(Until([&] { return PagesOf("overview.fpg").size() != 1; }, 1500)) << "start " << start;
    EXPECT_EQ(PagesOf("overview.fpg").size(), 1u) << "start " << start;
    EXPECT_EQ(Monitors().size(), 1u) << "start " << start;
  }
}

}  // namespace CV_TEST_NS
