// The racing road: a win/place code typed into the symbol box opens a tab of
// one per-tick odds chart per horse, each with its horse's bars from the
// server; another code re-points the same charts, and a quinella code
// charts the other thirteen horses of its pair.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

class RacingRoadTest : public roadtest::ProgramTest {
 protected:
  // The charts of the active tab in pane order: column by column, top to
  // bottom, through the nested splitters of its four columns.
  std::vector<CChartViewWnd*> TabCharts() {
    std::vector<CChartViewWnd*> charts;
    CSplitExWnd* outer = Child() ? Child()->GetCurrentTree() : nullptr;
    if (!outer || outer->RowCount() != 1 || outer->ColumnCount() != 4) return charts;
    for (int column = 0; column < 4; ++column) {
      auto* nested = qobject_cast<CSplitExWnd*>(outer->GetPane(0, column));
      for (int row = 0; nested && row < nested->RowCount(); ++row)
        if (auto* chart = qobject_cast<CChartViewWnd*>(nested->GetPane(row, 0))) charts.push_back(chart);
    }
    return charts;
  }
  std::vector<int> ColumnRows() {
    std::vector<int> rows;
    CSplitExWnd* outer = Child() ? Child()->GetCurrentTree() : nullptr;
    for (int column = 0; outer && column < outer->ColumnCount(); ++column)
      if (auto* nested = qobject_cast<CSplitExWnd*>(outer->GetPane(0, column))) rows.push_back(nested->RowCount());
    return rows;
  }
  static std::vector<std::string> Names(const std::string& code, const std::vector<int>& horses) {
    std::vector<std::string> out;
    for (int h : horses) out.push_back(code + "." + std::to_string(h));
    return out;
  }
  // The symbols the charts show.
  static std::vector<std::string> Symbols(const std::vector<CChartViewWnd*>& charts) {
    std::vector<std::string> out;
    for (CChartViewWnd* chart : charts) out.push_back(chart->GetChart().GetSymbol());
    return out;
  }
  // Every chart holds bars of its own series, drawn on its picture.
  static bool AllShowBars(const std::vector<CChartViewWnd*>& charts) {
    for (CChartViewWnd* wnd : charts) {
      const CCorvantiViewChart& chart = wnd->GetChart();
      const CPriceSeries* series = chart.GetSeries(0);
      if (!series || series->GetSymbol() != chart.GetSymbol() || series->GetBarCount() == 0) return false;
      wnd->EnsurePicture();
      if (chart.GetLastVisibleBar() < 0 || wnd->GetPictureRenderCount() == 0) return false;
    }
    return true;
  }
  // The newest close of every chart: the horses' odds differ.
  static std::set<double> LastCloses(const std::vector<CChartViewWnd*>& charts) {
    std::set<double> closes;
    for (CChartViewWnd* wnd : charts) {
      const CPriceSeries* series = wnd->GetChart().GetSeries(0);
      if (series && series->GetBarCount() > 0) closes.insert(series->PeekBar(series->GetBarCount() - 1)->GetClose());
    }
    return closes;
  }
  void Connect() {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
  }
};

TEST_F(RacingRoadTest, AWinPlaceCodeOpensFourteenOddsChartsAndASecondCodeRepointsThem) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  const int tabs = Child()->GetTabCount();
  TypeIntoSymbolBox(QStringLiteral(" r3w "));
  ASSERT_TRUE(Until([&] { return TabCharts().size() == 14; })) << TabCharts().size() << " charts";
  EXPECT_EQ(Child()->GetTabName(Child()->GetCurrentTab()), "R3W");
  EXPECT_EQ(ColumnRows(), (std::vector<int>{3, 3, 4, 4}));
  const std::vector<CChartViewWnd*> charts = TabCharts();
  EXPECT_EQ(Symbols(charts), Names("R3W", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  for (CChartViewWnd* chart : charts) {
    EXPECT_EQ(chart->GetChart().GetBarPeriod().GetType(), kPeriodPerTick);
    EXPECT_TRUE(chart->GetChart().IsAutoUpdate());
  }
  ASSERT_TRUE(Until([&] { return AllShowBars(charts); }, 30000));
  EXPECT_GT(LastCloses(charts).size(), 7u) << "the charts show one horse's odds over and over";
  testsupport::GrabToPng(Frame(), "road_racing_win_place");

  // Another win/place code: the same tab and charts follow its horses.
  const int tabsWithLayout = Child()->GetTabCount();
  EXPECT_LE(tabsWithLayout, tabs + 1);
  TypeIntoSymbolBox(QStringLiteral("R4P"));
  ASSERT_TRUE(Until([&] {
    return Symbols(TabCharts()) == Names("R4P", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  })) << ::testing::PrintToString(Symbols(TabCharts()));
  EXPECT_EQ(TabCharts(), charts);
  EXPECT_EQ(Child()->GetTabCount(), tabsWithLayout);
  EXPECT_EQ(Child()->GetTabName(Child()->GetCurrentTab()), "R4P");
  ASSERT_TRUE(Until([&] { return AllShowBars(charts); }, 30000));
}

TEST_F(RacingRoadTest, AQuinellaCodeChartsTheOtherThirteenHorsesOfItsPair) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  TypeIntoSymbolBox(QStringLiteral("R2Q5"));
  ASSERT_TRUE(Until([&] { return TabCharts().size() == 13; })) << TabCharts().size() << " charts";
  EXPECT_EQ(ColumnRows(), (std::vector<int>{3, 3, 3, 4}));
  EXPECT_EQ(Child()->GetTabName(Child()->GetCurrentTab()), "R2Q5");
  const std::vector<CChartViewWnd*> charts = TabCharts();
  EXPECT_EQ(Symbols(charts), Names("R2Q5", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  ASSERT_TRUE(Until([&] { return AllShowBars(charts); }, 30000));
  EXPECT_GT(LastCloses(charts).size(), 6u);
  testsupport::GrabToPng(Frame(), "road_racing_quinella");
}

// A racing tab is a tab like any other: the workspace brings it back, and
// the next code of its family re-points its charts instead of building
// another tab. (A chart whose load is still running takes the new code as
// its pending symbol when that load ends.)
TEST_F(RacingRoadTest, ARacingTabComesBackWithTheWorkspaceAndTakesTheNextCode) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  TypeIntoSymbolBox(QStringLiteral("R1W"));
  ASSERT_TRUE(Until([&] { return TabCharts().size() == 14; }));
  ASSERT_TRUE(Until([&] { return AllShowBars(TabCharts()); }, 30000));
  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(true));
  ASSERT_TRUE(WaitOnline());
  int tab = -1;
  for (int i = 0; i < Child()->GetTabCount(); ++i)
    if (Child()->GetTabName(i) == "R1W") tab = i;
  ASSERT_GE(tab, 0) << "the racing tab did not come back";
  Child()->SelectTab(tab);
  ASSERT_TRUE(Until([&] { return TabCharts().size() == 14; }));
  EXPECT_EQ(ColumnRows(), (std::vector<int>{3, 3, 4, 4}));
  const std::vector<CChartViewWnd*> charts = TabCharts();
  EXPECT_EQ(Symbols(charts), Names("R1W", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

  const int tabs = Child()->GetTabCount();
  TypeIntoSymbolBox(QStringLiteral("R2W"));
  EXPECT_EQ(TabCharts(), charts);
  EXPECT_EQ(Child()->GetTabCount(), tabs);
  EXPECT_EQ(Child()->GetTabName(Child()->GetCurrentTab()), "R2W");
  std::vector<std::string> taken;
  for (CChartViewWnd* wnd : charts) {
    const CCorvantiViewChart& chart = wnd->GetChart();
    taken.push_back(chart.GetPendingSymbol().empty() ? chart.GetSymbol() : chart.GetPendingSymbol());
  }
  EXPECT_EQ(taken, Names("R2W", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

}  // namespace CV_TEST_NS
