// The chart sheets on the user's road: File > New Chart opens the New Chart
// sheet and its OK shows a chart that follows live prices; the View bar's
// Property button opens a chart's Property sheet and its OK changes the
// chart.
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/spread_chart.h"
#include "charttools/spread_formula.h"
#include "charttools/ui/chart_general_page.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "shell/ui/bars/cv_tool_bar.h"

namespace CV_TEST_NS {

class ChartSheetRoadTest : public roadtest::ProgramTest {
 protected:
  // Connected to the loopback server, with a File > New Chart of 00005
  // holding bars; null when any step failed.
  CChartViewWnd* ConnectedChartOf00005() {
    StartServer();
    if (HasFatalFailure()) return nullptr;
    Start(true);
    if (HasFatalFailure() || !WaitOnline()) return nullptr;
    return NewChartFromFileMenu(QStringLiteral("00005"), 20);
  }
};

TEST_F(ChartSheetRoadTest, FileNewChartOpensTheSheetAndOkShowsALiveChart) {
  CChartViewWnd* wnd = ConnectedChartOf00005();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  EXPECT_EQ(chart.GetSymbol(), "00005");
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  testsupport::GrabToPng(Frame(), "road_new_chart_sheet_chart");

  EXPECT_TRUE(WaitForLiveUpdate(chart)) << "no live update reached the newest bar";
}

TEST_F(ChartSheetRoadTest, CancellingTheNewChartSheetTakesThePageBack) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(false));
  QAction* action = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("New Chart"));
  ASSERT_NE(action, nullptr);
  {
    AcceptDialogs cancel(false);
    action->trigger();
    EXPECT_EQ(cancel.accepted, 1);
  }
  EXPECT_EQ(qobject_cast<CChartViewWnd*>(ActiveView()), nullptr) << "no chart stays behind";
}

TEST_F(ChartSheetRoadTest, PropertyOnAChartOpensTheSheetAndOkApplies) {
  CChartViewWnd* wnd = ConnectedChartOf00005();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_EQ(chart.GetPaneKind(0), kPaneLine) << "the saved default type";
  QAction* property = ToolBarButton(11101);
  ASSERT_NE(property, nullptr);
  {
    AnswerChartSheets sheet(QString(), [](CChartPropertySheet& s) {
      s.General()->PeriodList()->setCurrentIndex(kPeriodWeekly);
      s.General()->TypeList()->setCurrentIndex(3);  // Candle Stick
      testsupport::GrabToPng(s, "road_property_sheet");
    });
    property->trigger();
    ASSERT_EQ(sheet.shown, 1);
    EXPECT_EQ(sheet.titles.front(), QStringLiteral("Property"));
  }
  // The settings apply at once, or once a load still running is done.
  EXPECT_TRUE(Until([&] { return chart.GetPaneKind(0) == kPaneCandle; }, 20000));
  EXPECT_EQ(chart.GetBarPeriod().GetType(), kPeriodWeekly);
  // The chart loads its weekly bars again.
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 5; }, 20000));
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  testsupport::GrabToPng(Frame(), "road_property_weekly_candles");
}

TEST_F(ChartSheetRoadTest, PropertyOnASpreadChartEditsItsNamedFormula) {
  CChartViewWnd* wnd = ConnectedChartOf00005();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  CSpreadFormula* spread = GetSpreadFormula(chart);
  ASSERT_NE(spread, nullptr);
  spread->SetName("Pair");
  spread->SetFormula("'00005'-'00700'");
  QAction* property = ToolBarButton(11101);
  ASSERT_NE(property, nullptr);
  bool spreadMode = false;
  QString shownName, shownFormula;
  {
    AnswerChartSheets sheet(QString(), [&](CChartPropertySheet& s) {
      spreadMode = s.General()->IsSpreadMode();
      shownName = s.General()->FormulaNameEdit()->text();
      shownFormula = s.General()->FormulaEdit()->text();
      s.General()->FormulaEdit()->setText(QStringLiteral("('00005'-'00700')/2+'00001'"));
      testsupport::GrabToPng(s, "road_property_sheet_spread");
    });
    property->trigger();
    ASSERT_EQ(sheet.shown, 1);
  }
  EXPECT_TRUE(spreadMode) << "a chart with a named formula opens its sheet in spread mode";
  EXPECT_EQ(shownName, QStringLiteral("Pair"));
  EXPECT_EQ(shownFormula, QStringLiteral("'00005'-'00700'"));
  EXPECT_EQ(spread->GetFormula(), "('00005'-'00700')/2+'00001'");
  EXPECT_EQ(spread->GetName(), "Pair");
  EXPECT_EQ(Prompts().messages.size(), 0u) << "the formula checks well";
}

}  // namespace CV_TEST_NS
