// The restart road of a tab of several charts: the workspace brings the tab
// back with the bars it saved, and at login every chart of it, not only the
// active one, loads the server's bars again and stops loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "shell/frame/frame_tabs.h"

namespace CV_TEST_NS {

class RestoredChartsRoadTest : public roadtest::ProgramTest {
 protected:
  void Connect() {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
  }
  // The charts of the current tab, nested splitters included.
  std::vector<CChartViewWnd*> TabCharts() {
    std::vector<CChartViewWnd*> charts;
    if (!Child() || !Child()->GetCurrentTree()) return charts;
    std::vector<CCorvantiView*> views;
    CCorvantiFrame::CollectViews(Child()->GetCurrentTree(), views);
    for (CCorvantiView* view : views)
      if (auto* wnd = qobject_cast<CChartViewWnd*>(view)) charts.push_back(wnd);
    return charts;
  }
  // The tab named `name`, made current; false when there is none.
  bool SelectTab(const std::string& name) {
    for (int i = 0; i < Child()->GetTabCount(); ++i) {
      if (Child()->GetTabName(i) != name) continue;
      Child()->SelectTab(i);
      return true;
    }
    return false;
  }
  // What a chart shows of its first series: symbol, bar count, newest bar.
  struct Shown {
    std::string symbol;
    int32_t bars = 0;
    CTimeKey last;
  };
  static Shown ShownBy(const CChartViewWnd& wnd) {
    Shown shown;
    const CPriceSeries* series = wnd.GetChart().GetSeries(0);
    if (!series) return shown;
    shown.symbol = series->GetSymbol();
    shown.bars = series->GetBarCount();
    if (shown.bars > 0) shown.last = series->PeekBar(shown.bars - 1)->GetTime();
    return shown;
  }
  // The chart took the server's bars again: not loading any more, its
  // series fresh (no longer the one the workspace brought back), its bars
  // of its symbol, drawn.
  bool Reloaded(CChartViewWnd& wnd) {
    CCorvantiViewChart& chart = wnd.GetChart();
    const Shown shown = ShownBy(wnd);
    if (chart.HasPendingRequests() || chart.IsSeriesStale(0) || shown.bars == 0 || shown.symbol != chart.GetSymbol())
      return false;
    if (Frame().LoadingCharts().Position(&wnd) != 0) return false;
    wnd.EnsurePicture();
    return chart.GetLastVisibleBar() >= 0;
  }
  // Every chart of the current tab reloaded within a normal wait (well
  // under the 60-second load timeout); the ones that did not, listed.
  std::string NotReloaded(int limitMs = 20000) {
    Until(
        [&] {
          for (CChartViewWnd* wnd : TabCharts())
            if (!Reloaded(*wnd)) return false;
          return true;
        },
        limitMs);
    std::string late;
    for (CChartViewWnd* wnd : TabCharts())
      if (!Reloaded(*wnd))
        late += wnd->GetChart().GetSymbol() + (wnd->GetChart().HasPendingRequests() ? " (loading) " : " (stale) ");
    return late;
  }
};

// The quick bar's racing tab: fourteen per-tick odds charts, of which one is
// active after the restart.
TEST_F(RestoredChartsRoadTest, EveryChartOfARestoredRacingTabLoadsTheServersBarsAgain) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  TypeIntoSymbolBox(QStringLiteral("R1W"));
  ASSERT_TRUE(Until([&] { return TabCharts().size() == 14; }));
  ASSERT_TRUE(Until([&] { return NotReloaded().empty(); }, 30000)) << NotReloaded();
  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(SelectTab("R1W")) << "the racing tab did not come back";
  ASSERT_EQ(TabCharts().size(), 14u);
  std::vector<Shown> restored;
  for (CChartViewWnd* wnd : TabCharts()) restored.push_back(ShownBy(*wnd));

  EXPECT_EQ(NotReloaded(), "");
  // The odds moved on while the program was away: each chart's newest bar
  // is the server's, newer than the one the workspace kept.
  const std::vector<CChartViewWnd*> charts = TabCharts();
  for (size_t i = 0; i < charts.size(); ++i) {
    const Shown now = ShownBy(*charts[i]);
    EXPECT_EQ(now.symbol, restored[i].symbol);
    EXPECT_GT(now.last, restored[i].last) << now.symbol;
  }
  testsupport::GrabToPng(Frame(), "road_restored_racing_tab");

  // A code typed now re-points the charts at once: no load is running.
  TypeIntoSymbolBox(QStringLiteral("R2W"));
  for (CChartViewWnd* wnd : charts) {
    EXPECT_EQ(wnd->GetChart().GetPendingSymbol(), "") << wnd->GetChart().GetSymbol();
    EXPECT_EQ(wnd->GetChart().GetSymbol().rfind("R2W.", 0), 0u) << wnd->GetChart().GetSymbol();
  }
  EXPECT_EQ(NotReloaded(), "");
}

// A plain tab of three daily charts side by side, of three codes.
TEST_F(RestoredChartsRoadTest, EveryDailyChartOfARestoredSplitTabLoadsAgain) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  const std::vector<QString> codes = {QStringLiteral("00005"), QStringLiteral("00700"), QStringLiteral("00001")};
  std::vector<CChartViewWnd*> made;
  for (const QString& code : codes) {
    if (!made.empty()) {
      ASSERT_TRUE(ChooseFromContextMenu(made.back(), QStringLiteral("Add Right")));
      ASSERT_TRUE(Child()->OnCommand(ID_NEXT_PANE));
      ASSERT_TRUE(Until([&] { return ActiveView() != nullptr && ActiveView() != made.back(); }));
    }
    CChartViewWnd* wnd = NewSettledChartFromFileMenu(code);
    ASSERT_NE(wnd, nullptr) << code.toStdString();
    made.push_back(wnd);
  }
  ASSERT_EQ(TabCharts().size(), 3u);
  const std::string tab = Child()->GetTabName(Child()->GetCurrentTab());
  std::vector<Shown> saved;
  for (CChartViewWnd* wnd : TabCharts()) saved.push_back(ShownBy(*wnd));

  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(SelectTab(tab));
  ASSERT_EQ(TabCharts().size(), 3u);
  EXPECT_EQ(NotReloaded(), "");
  // The same days as the server gave before the restart, today's bar
  // included (a restored chart that never reloads has lost it).
  const std::vector<CChartViewWnd*> charts = TabCharts();
  for (size_t i = 0; i < charts.size(); ++i) {
    const Shown now = ShownBy(*charts[i]);
    EXPECT_EQ(TrimUpper(now.symbol), TrimUpper(saved[i].symbol));
    EXPECT_EQ(now.bars, saved[i].bars) << now.symbol;
    const auto day = [](const CTimeKey& k) { return std::vector<int>{k.GetYear(), k.GetMonth(), k.GetDay()}; };
    EXPECT_EQ(day(now.last), day(saved[i].last)) << now.symbol;
  }
}

}  // namespace CV_TEST_NS
